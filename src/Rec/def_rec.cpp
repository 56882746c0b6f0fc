// Def_rec: version registration of the unit family of records.
#include "Rec/def_rec.hpp"

#include "Common/global.hpp"

namespace zel::Def_rec {
void entry() {
  Global::register_version("$RCSfile: def_rec.cpp,v $", "$Revision: 1.2 $", "$Date: 2004-08-16 20:52:45 $");
}
}  // namespace zel::Def_rec
