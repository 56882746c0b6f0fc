// Kernel_prox: the start-up line of the proximity graphs (their builtins have no names of their own).
#pragma once

namespace zel::Kernel_prox {

// Writes its two start-up texts; binds nothing.
void entry();

}  // namespace zel::Kernel_prox
