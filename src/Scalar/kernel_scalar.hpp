// Kernel_scalar: binds the user names of the scalar builtins, the operators, the combinators,
// the numeric constants and the random-number builtins.
#pragma once

namespace zel::Kernel_scalar {

// Binds the 117 names of the SCALAR line, then the 6 of the QUASI RANDOM line.
void entry();

}  // namespace zel::Kernel_scalar
