// Kernel_set: binds the user name of the set builtin.
#pragma once

namespace zel::Kernel_set {

// Binds 'setify (impure) between its two start-up texts.
void entry();

}  // namespace zel::Kernel_set
