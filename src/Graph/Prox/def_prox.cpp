// Def_prox: version registration of the unit family of proximity graphs.
#include "Graph/Prox/def_prox.hpp"

#include "Common/global.hpp"

namespace zel::Def_prox {
void entry() {
  Global::register_version("$RCSfile: def_prox.cpp,v $", "$Revision: 1.1 $", "$Date: 2005-03-07 17:24:53 $");
}
}  // namespace zel::Def_prox
