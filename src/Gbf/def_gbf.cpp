// Def_gbf: version registration of the unit family of group-based fields.
#include "Gbf/def_gbf.hpp"

#include "Common/global.hpp"

namespace zel::Def_gbf {
void entry() {
  Global::register_version("$RCSfile: def_gbf.cpp,v $", "$Revision: 1.2 $", "$Date: 2004-12-14 14:57:27 $");
}
}  // namespace zel::Def_gbf
