// Def_gab: version registration of the unit family of gabs.
#include "Gab/def_gab.hpp"

#include "Common/global.hpp"

namespace zel::Def_gab {
void entry() {
  Global::register_version("$RCSfile: def_gab.cpp,v $", "$Revision: 1.1 $", "$Date: 2006-04-23 05:22:18 $");
}
}  // namespace zel::Def_gab
