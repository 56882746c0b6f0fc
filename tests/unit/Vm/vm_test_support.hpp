// Shared set-up of the evaluator tests: the evaluator units, a few global names, term
// builders and printed forms of codes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support.hpp"
#include "Common/global.hpp"
#include "Common/printer.hpp"
#include "Common/valeur.hpp"
#include "Vm/byte_code.hpp"
#include "Vm/combinatorise.hpp"
#include "Vm/compile.hpp"
#include "Vm/environnement.hpp"
#include "Vm/kombinator.hpp"
#include "Vm/optimise_combinateur.hpp"
#include "Vm/terme.hpp"
#include "dispatch.hpp"
#include "dispatch_sig.hpp"

namespace zel::vmtest {

using Valeur::mk_int;
using Valeur::to_int;

// Binds name (creating or overwriting it) in the given mode.
inline int bind(const std::string& name, Environnement::var_mode mode, const zel_value& v) {
  if (Environnement::is_exactly_defined_var(name)) {
    int s = Environnement::index_var(name);
    Environnement::set_varidx(s, v);
    return s;
  }
  return Environnement::addenv_unique(name, mode, v);
}
inline int bind_pure(const std::string& name, const zel_value& v) {
  return bind(name, Environnement::var_mode::Pur, v);
}
inline int bind_impure(const std::string& name, const zel_value& v) {
  return bind(name, Environnement::var_mode::Impur, v);
}

inline zel_value int_fn2(int (*op)(int, int)) {
  return Valeur::fun_2([op](const zel_value& a, const zel_value& b) {
    return mk_int(op(to_int(a), to_int(b)));
  });
}

// Every unit the evaluator needs, once per process, whatever the start-up already runs.
inline void ensure_vm() {
  test::init_units();
  static bool done = false;
  if (done) return;
  done = true;
  test::capture([] {
    if (!Environnement::is_exactly_defined_var("'$delay")) {
      Terme::entry();
      Byte_code::entry();
      Combinatorise::entry();
      Optimise_combinateur::entry();
    }
    if (Dispatch_sig::slot_val2bool != &Dispatch::__val2bool) Dispatch::entry();
    if (Kombinator::I_comb.empty()) {
      Kombinator::entry();
      Compile::entry();
    }
  });
  // The printing layer's value text, as its initialiser installs it.
  if (Valeur::value_text(mk_int(1)) != "1") Valeur::prsvalue_hook = Printer::uprstring;
  if (!Environnement::is_defined_var("'B_K")) bind_pure("'B_K", Kombinator::B_K_comb);
  if (!Environnement::is_defined_var("'S4_S")) bind_pure("'S4_S", Kombinator::S4_S_comb);
  // Pure names: two operators the optimiser knows, a plain operator and a constant.
  bind_pure("plus", int_fn2([](int a, int b) { return a + b; }));
  bind_pure("equal", Valeur::fun_2([](const zel_value& a, const zel_value& b) {
              return Valeur::mk_bool(to_int(a) == to_int(b));
            }));
  bind_pure("minus", int_fn2([](int a, int b) { return a - b; }));
  bind_pure("dbl", Valeur::fun_1([](const zel_value& a) { return mk_int(to_int(a) * 2); }));
  bind_pure("inc", Valeur::fun_1([](const zel_value& a) { return mk_int(to_int(a) + 1); }));
  bind_pure("ten", Valeur::fun_1([](const zel_value& a) { return mk_int(to_int(a) * 10); }));
  bind_pure("py", mk_int(42));
  // Impure names.
  bind_impure("vs", mk_int(7));
}

// Restores the interpreter parameters a test changes.
struct params_guard {
  bool trace_opt = Global::trace_opt, trace_input = Global::trace_input,
       abort_on_error = Global::abort_on_error, silent_error = Global::silent_error;
  zel_value handler = Valeur::current_error_handler;
  ~params_guard() {
    Global::trace_opt = trace_opt;
    Global::trace_input = trace_input;
    Global::abort_on_error = abort_on_error;
    Global::silent_error = silent_error;
    Valeur::current_error_handler = handler;
  }
};

// --- Term builders ------------------------------------------------------------------------------
inline term Id(const std::string& x) { return Terme::mk_id(x); }
inline term Cte(int n) { return Terme::mk_cte(mk_int(n)); }
inline term Cte(const zel_value& v) { return Terme::mk_cte(v); }
inline term True() { return Terme::mk_cte(Valeur::v_true); }
inline term False() { return Terme::mk_cte(Valeur::v_false); }
inline term App(const term& f, std::vector<term> args) { return Terme::mk_app(f, std::move(args)); }
inline term Ap(const std::string& f, std::vector<term> args) { return App(Id(f), std::move(args)); }
// Nested abstractions, the first name outermost.
inline term Abs(const std::vector<std::string>& xs, const term& body) {
  term t = body;
  for (size_t i = xs.size(); i-- > 0;) t = Terme::mk_abs(xs[i], t);
  return t;
}
inline term Cond(const term& c, const term& a, const term& b) { return Terme::mk_cond(c, a, b); }
inline term Fby(const term& a, const term& b) { return Terme::mk_fby(a, b); }
inline term Set(const std::string& x, const term& v) { return Terme::mk_update(x, v); }

// The optimised code of a term, printed.
inline std::string code_of(const term& t) { return Byte_code::string_of_code(Compile::traduit(t)); }

// Applies a function value to the arguments in turn.
inline zel_value call(zel_value f, const std::vector<zel_value>& args) {
  for (const auto& a : args) f = Valeur::to_funct(f)->apply(a);
  return f;
}

using test::error_of;

}  // namespace zel::vmtest
