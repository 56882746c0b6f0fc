// Def_bag: version registration of the unit family of bags.
#include "Bag/def_bag.hpp"

#include "Common/global.hpp"

namespace zel::Def_bag {
void entry() {
  Global::register_version("$RCSfile: def_bag.cpp,v $", "$Revision: 1.1 $", "$Date: 2004-08-04 10:46:20 $");
}
}  // namespace zel::Def_bag
