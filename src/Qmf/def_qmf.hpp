// Def_qmf: version registration of the unit family of quasi-manifolds.
#pragma once

namespace zel::Def_qmf {
void entry();
}  // namespace zel::Def_qmf
