// Def_prox: version registration of the unit family of proximity graphs.
#pragma once

namespace zel::Def_prox {
void entry();
}  // namespace zel::Def_prox
