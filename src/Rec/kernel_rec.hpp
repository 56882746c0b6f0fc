// Kernel_rec: binds the user names of the record builtins.
#pragma once

namespace zel::Kernel_rec {

// Binds 'set_field and 'remove_field (impure) between its two start-up texts.
void entry();

}  // namespace zel::Kernel_rec
