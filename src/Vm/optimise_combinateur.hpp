// Optimise_combinateur: the rewriting of combinator code to a fixpoint (B, C, S4 forms, K
// collapses, eta-like shortcuts and the flattening of nested sequences).
#pragma once

#include "Vm/byte_code.hpp"

namespace zel::Optimise_combinateur {

void entry();

// Rewrites c until a pass changes nothing.
combinator_code optimise(const combinator_code& c);
// One rewriting pass.
combinator_code optimise_pass(const combinator_code& c);

}  // namespace zel::Optimise_combinateur
