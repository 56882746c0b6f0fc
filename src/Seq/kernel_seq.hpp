// Kernel_seq: binds the user names of the sequence builtins.
#pragma once

namespace zel::Kernel_seq {

// Binds the 17 sequence names (all impure) between its two start-up texts.
void entry();

}  // namespace zel::Kernel_seq
