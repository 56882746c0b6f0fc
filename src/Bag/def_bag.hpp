// Def_bag: version registration of the unit family of bags.
#pragma once

namespace zel::Def_bag {
void entry();
}  // namespace zel::Def_bag
