// Byte_code: combinator code builders, the no-abstraction check, equality and text.
#include "Vm/byte_code.hpp"

#include <cassert>

#include "Common/channel.hpp"
#include "Common/global.hpp"
#include "Vm/environnement.hpp"
#include "Vm/printer_code.hpp"

namespace zel::Byte_code {

namespace {

// The table is indexed by the numeric value of code_tag, so its order must follow the enumerators
// I, K, B, C, S, S4: C has value 3 and finds the fourth entry. It is built on the first call and
// then shared, so two uses of comb with one tag give the same node and equal_code settles them by
// address.
combinator_code* shared_combinators() {
  static combinator_code table[6] = {
      combinator_code(new code_node(code_tag::I)),  combinator_code(new code_node(code_tag::K)),
      combinator_code(new code_node(code_tag::B)),  combinator_code(new code_node(code_tag::C)),
      combinator_code(new code_node(code_tag::S)),  combinator_code(new code_node(code_tag::S4)),
  };
  return table;
}

}  // namespace

// Touching the table here builds it now, not at the first use of comb.
void entry() {
  Global::register_version("$RCSfile: byte_code.cpp,v $", "$Revision: 1.3 $",
                           "$Date: 2004-11-22 14:05:37 $");
  (void)shared_combinators();
}

// The tag must be one of the first six: App has value 6, one past the last index. The reference
// stays valid between calls because the table is static.
const combinator_code& comb(code_tag t) {
  assert(static_cast<int>(t) <= static_cast<int>(code_tag::S4));  // constant tags only
  return shared_combinators()[static_cast<int>(t)];
}

combinator_code mk_app(const combinator_code& f, const combinator_code& a) {
  auto* n = new code_node(code_tag::App);
  n->fn = f;
  n->arg = a;
  return combinator_code(n);
}

// The body goes into fn, the field that body() reads; arg is left unset.
combinator_code mk_abs(const std::string& param, const combinator_code& body) {
  auto* n = new code_node(code_tag::Abs);
  n->name = param;
  n->fn = body;
  return combinator_code(n);
}

combinator_code mk_param(const std::string& name) {
  auto* n = new code_node(code_tag::Param);
  n->name = name;
  return combinator_code(n);
}

combinator_code mk_name(const std::string& name) {
  auto* n = new code_node(code_tag::Name);
  n->name = name;
  return combinator_code(n);
}

combinator_code mk_value(const zel_value& v) {
  auto* n = new code_node(code_tag::Value);
  n->value = v;
  return combinator_code(n);
}

combinator_code mk_cupl(cupl_op op, int pending, std::vector<combinator_code> args) {
  auto* n = new code_node(code_tag::Cupl);
  n->op = op;
  n->pending = pending;
  n->args = std::move(args);
  return combinator_code(n);
}

// The walk stops at the first Abs or Param it meets. A Cupl without argument codes, such as the
// plain read of a global, passes.
bool check_byte_code(const combinator_code& c) {
  switch (c->tag) {
    case code_tag::Abs:
    case code_tag::Param: return false;
    case code_tag::App: return check_byte_code(c->fn) && check_byte_code(c->arg);
    case code_tag::Cupl:
      for (const auto& x : c->args)
        if (!check_byte_code(x)) return false;
      return true;
    default: return true;
  }
}

// Parameter names are compared as written, so \x.x and \y.y are unequal although they denote the
// same function.
bool equal_code(const combinator_code& a, const combinator_code& b) {
  if (a.get() == b.get()) return true;
  if (a->tag != b->tag) return false;
  switch (a->tag) {
    case code_tag::App: return equal_code(a->fn, b->fn) && equal_code(a->arg, b->arg);
    case code_tag::Abs: return a->name == b->name && equal_code(a->body(), b->body());
    case code_tag::Param:
    case code_tag::Name: return a->name == b->name;
    case code_tag::Value: return a->value.same_object(b->value);
    case code_tag::Cupl:
      // The sizes must agree before the loop, which indexes b->args up to the length of a->args.
      // Comparing op includes the slot, so reads of slots 3 and 4 differ.
      if (!(a->op == b->op) || a->pending != b->pending || a->args.size() != b->args.size())
        return false;
      for (size_t i = 0; i < a->args.size(); ++i)
        if (!equal_code(a->args[i], b->args[i])) return false;
      return true;
    default: return true;  // the constant combinators
  }
}

std::string string_of_code(const combinator_code& c) { return Printer_code::string_of_code(c); }

void error_c(const combinator_code& c) { Printer_code::error_c(c); }

}  // namespace zel::Byte_code
