// Kombinator: the combinators as curried function values, and the truth test of conditionals.
#pragma once

#include "Common/valeur.hpp"
#include "Vm/byte_code.hpp"

namespace zel::Kombinator {

void entry();

// The combinator values, created once by `entry`.
extern zel_value I_comb, K_comb, B_comb, C_comb, S_comb, S4_comb, IF_comb, S4_S_comb, B_K_comb;

// The combinator value of a constant code node (I, K, B, C, S, S4).
const zel_value& of_tag(code_tag t);

// The truth of a value: the builtin val2bool's answer is the bool true.
bool truth(const zel_value& v);

}  // namespace zel::Kombinator
