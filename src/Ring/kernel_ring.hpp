// Kernel_ring: binds the user name of the ring builtin.
#pragma once

namespace zel::Kernel_ring {

// Binds 'ringify (impure) between its two start-up texts.
void entry();

}  // namespace zel::Kernel_ring
