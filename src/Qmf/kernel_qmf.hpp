// Kernel_qmf: binds the user names of the generalized-map and quasi-manifold builtins.
#pragma once

namespace zel::Kernel_qmf {

// Binds the 27 names (all impure) between its two start-up texts.
void entry();

}  // namespace zel::Kernel_qmf
