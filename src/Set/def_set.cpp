// Def_set: version registration of the unit family of sets.
#include "Set/def_set.hpp"

#include "Common/global.hpp"

namespace zel::Def_set {
void entry() {
  Global::register_version("$RCSfile: def_set.cpp,v $", "$Revision: 1.1 $", "$Date: 2004-08-04 10:46:20 $");
}
}  // namespace zel::Def_set
