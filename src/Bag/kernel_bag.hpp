// Kernel_bag: binds the user name of the bag builtin.
#pragma once

namespace zel::Kernel_bag {

// Binds 'bagify (impure) between its two start-up texts.
void entry();

}  // namespace zel::Kernel_bag
