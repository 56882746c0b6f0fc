// Kernel_achain: binds the user names of the abstract cell and chain builtins.
#pragma once

namespace zel::Kernel_achain {

// Binds the 43 names (all impure) between its two start-up texts.
void entry();

}  // namespace zel::Kernel_achain
