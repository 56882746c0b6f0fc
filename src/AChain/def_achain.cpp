// Def_achain: version registration of the unit family of abstract chains.
#include "AChain/def_achain.hpp"

#include "Common/global.hpp"

namespace zel::Def_achain {
void entry() {
  Global::register_version("$RCSfile: def_achain.cpp,v $", "$Revision: 1.2 $", "$Date: 2004-09-27 16:15:56 $");
}
}  // namespace zel::Def_achain
