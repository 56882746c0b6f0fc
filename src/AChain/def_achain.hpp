// Def_achain: version registration of the unit family of abstract chains.
#pragma once

namespace zel::Def_achain {
void entry();
}  // namespace zel::Def_achain
