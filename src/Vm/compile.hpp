// Compile: the road from a term to a value (translate, check, optimise, generate), the
// code generator, and the top-level evaluation with its echo and timing.
//
// Code outside any abstraction is evaluated while it is generated; a Cupl node with pending
// count n becomes a function value that performs its action when its n-th argument arrives.
// Impure globals are read and written through their slot at that moment, so redefining a
// global is seen by every function that uses it.
#pragma once

#include <initializer_list>
#include <vector>

#include "Common/valeur.hpp"
#include "Vm/byte_code.hpp"
#include "Vm/terme.hpp"

namespace zel::Compile {

void entry();

// Translation, check and optimisation.
combinator_code traduit(const term& t);
// The value of a code.
zel_value gcode(const combinator_code& c);
// The value of a term.
zel_value eval(const term& t);
// The top-level evaluation: optional echo, evaluation, the printed value, the time line.
zel_value traduit_evalue(const term& t);

// The evaluator the right-hand sides of rules are compiled with: traduit_evalue when the
// parameter trace_input is on, eval otherwise.
using evaluator = zel_value (*)(const term&);
evaluator rhs_evaluator();

// Puts the saved values of some global slots back when the scope ends, normally or by an
// exception: the iterated and strategy-wrapped applications keep 'iteration, 'strategy and
// 'tau consistent after any error with it.
class slot_restorer {
 public:
  explicit slot_restorer(std::initializer_list<int> slots);
  ~slot_restorer();
  slot_restorer(const slot_restorer&) = delete;
  slot_restorer& operator=(const slot_restorer&) = delete;

 private:
  std::vector<std::pair<int, zel_value>> saved_;
};

}  // namespace zel::Compile
