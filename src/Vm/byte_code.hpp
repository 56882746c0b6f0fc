// Byte_code: the combinator code that terms are translated into, its builders, the check that
// no abstraction is left, structural equality, and the text of a code.
//
// A code is an immutable node shared by reference count. `Abs` and `Param` exist only between
// translation and bracket abstraction; a checked code holds neither. A `Cupl` node with
// pending count n denotes a function of n arguments (a plain action when n is 0), and so does
// each of its argument codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Common/rc.hpp"
#include "Common/valeur.hpp"

namespace zel {

enum class code_tag : uint8_t { I, K, B, C, S, S4, App, Abs, Param, Name, Value, Cupl };

// The operator of a Cupl node: If (test, then, else), Fby (the steps), Var slot (no argument
// code: read the global; some: apply its value to them), Set slot (one code: the value).
enum class cupl_tag : uint8_t { If, Fby, Var, Set };
struct cupl_op {
  cupl_tag tag = cupl_tag::If;
  int slot = -1;  // Var and Set: the global's slot in the environment's value array
  bool operator==(const cupl_op& o) const { return tag == o.tag && slot == o.slot; }
};

struct code_node;
using combinator_code = Ref<const code_node>;

// By tag: App: fn, arg; Abs: name (parameter), fn (body); Param, Name: name; Value: value;
// Cupl: op, pending, args.
struct code_node final : RcObj {
  code_tag tag;
  combinator_code fn, arg;
  std::string name;
  zel_value value;
  cupl_op op;
  int pending = 0;
  std::vector<combinator_code> args;

  explicit code_node(code_tag t) : tag(t) {}
  const combinator_code& body() const { return fn; }  // Abs
};

namespace Byte_code {

void entry();

// --- Builders ---------------------------------------------------------------------------------
// The shared node of a constant combinator (I, K, B, C, S, S4).
const combinator_code& comb(code_tag t);
combinator_code mk_app(const combinator_code& f, const combinator_code& a);
combinator_code mk_abs(const std::string& param, const combinator_code& body);
combinator_code mk_param(const std::string& name);
combinator_code mk_name(const std::string& name);
combinator_code mk_value(const zel_value& v);
combinator_code mk_cupl(cupl_op op, int pending, std::vector<combinator_code> args);
inline cupl_op op_if() { return {cupl_tag::If, -1}; }
inline cupl_op op_fby() { return {cupl_tag::Fby, -1}; }
inline cupl_op op_var(int slot) { return {cupl_tag::Var, slot}; }
inline cupl_op op_set(int slot) { return {cupl_tag::Set, slot}; }

inline bool is(const combinator_code& c, code_tag t) { return c->tag == t; }
// c is App (f, a) with f of tag t: the shape of one applied combinator.
inline bool is_app_of(const combinator_code& c, code_tag t) {
  return c->tag == code_tag::App && c->fn->tag == t;
}

// --- Check and equality -----------------------------------------------------------------------
// True when no Abs and no Param node is left.
bool check_byte_code(const combinator_code& c);
// Structural equality; constant values are equal when they are the same value object (the
// rewriting shares them and never copies one, and a NaN is then equal to itself).
bool equal_code(const combinator_code& a, const combinator_code& b);

// --- Text -------------------------------------------------------------------------------------
// The text of a code, for traces and internal-error reports.
std::string string_of_code(const combinator_code& c);
// Writes "\nError: ", the code's text and "\n" on standard output.
void error_c(const combinator_code& c);

}  // namespace Byte_code
}  // namespace zel
