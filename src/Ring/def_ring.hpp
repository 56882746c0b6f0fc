// Def_ring: version registration of the unit family of rings.
#pragma once

namespace zel::Def_ring {
void entry();
}  // namespace zel::Def_ring
