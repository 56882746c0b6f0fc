// Def_ring: version registration of the unit family of rings.
#include "Ring/def_ring.hpp"

#include "Common/global.hpp"

namespace zel::Def_ring {
void entry() {
  Global::register_version("$RCSfile: def_ring.cpp,v $", "$Revision: 1.2 $", "$Date: 2005-06-30 15:39:11 $");
}
}  // namespace zel::Def_ring
