// Compile: translation road, code generation and the top-level evaluation.
//
// The pending-argument closures below are one small class per pending count and argument
// count. Each converts the argument functions it will apply when it is built, and reads a
// global's slot only when its last pending argument arrives (a copy of the value: the slot
// array may grow or the slot be rewritten while the function runs).
#include "Vm/compile.hpp"

#include <sys/resource.h>

#include "Common/channel.hpp"
#include "Common/global.hpp"
#include "Common/printer.hpp"
#include "Vm/combinatorise.hpp"
#include "Vm/environnement.hpp"
#include "Vm/printer_term.hpp"
#include "Vm/kombinator.hpp"
#include "Vm/optimise_combinateur.hpp"

namespace zel::Compile {

namespace {

using F = Ref<Fn>;
using Environnement::value_array;

// --- Function conversion -----------------------------------------------------------------------

F pf(const char* context, const zel_value& v) { return Printer::pf(context, v); }

// Applies f to x, f converted at `context`.
inline zel_value app(const char* context, const zel_value& f, const zel_value& x) {
  // Fast path: a function value applies itself.
  if (f.kind() == Kind::Funct) return static_cast<Fn*>(f.cell())->apply(x);
  return pf(context, f)->apply(x);
}

// Applies a computed intermediate value that must be a function (the bad-type error).
inline zel_value app_typed(const zel_value& f, const zel_value& x) {
  return Valeur::to_funct(f)->apply(x);
}

std::vector<F> convert_all(const std::vector<zel_value>& vs, const char* context) {
  std::vector<F> out;
  out.reserve(vs.size());
  for (const auto& v : vs) out.push_back(pf(context, v));
  return out;
}

// The entry of every call of a generated function: deep recursion and the interrupt.
inline void on_call() {
  Global::guard_depth();
  Global::poll_interrupt();
}

// --- Reading a global ---------------------------------------------------------------------------

// The slot's value when the argument arrives.
struct VarRead1 final : Fn {
  int slot;
  explicit VarRead1(int s) : slot(s) {}
  zel_value apply(const zel_value&) override { return value_array[slot]; }
};
// Ignores one argument and answers the function of the remaining ones.
struct Drop final : Fn {
  zel_value next;
  explicit Drop(zel_value n) : next(std::move(n)) {}
  zel_value apply(const zel_value&) override { return next; }
};

zel_value make_read(int slot, int n) {
  if (n == 0) return value_array[slot];
  zel_value f(new VarRead1(slot));
  for (int i = 1; i < n; ++i) f = zel_value(new Drop(f));  // the inner function is built once
  return f;
}

// --- Applying a global ------------------------------------------------------------------------

// The global's current value applied to the argument values.
zel_value apply_slot(int slot, const std::vector<zel_value>& a) {
  zel_value fv = value_array[slot];
  switch (a.size()) {
    case 1: return app("gcode:apply:2", fv, a[0]);
    case 2: {
      if (fv.kind() == Kind::Funct && static_cast<Fn*>(fv.cell())->is_binary())
        return static_cast<Fn*>(fv.cell())->apply2(a[0], a[1]);  // fast path
      zel_value r = app("gcode:apply:1", fv, a[0]);
      return app("gcode:apply:3", r, a[1]);
    }
    default: {
      F f = pf("gcode:apply:4", fv);
      zel_value r = f->apply(a[0]);
      for (size_t i = 1; i < a.size(); ++i) r = app("iterapp", r, a[i]);
      return r;
    }
  }
}

zel_value make_var_app(int slot, int n, const std::vector<zel_value>& args);

// One pending argument, one argument function: F (a1 x).
struct VarApp1_1 final : Fn {
  int slot;
  F a1;
  VarApp1_1(int s, F a) : slot(s), a1(std::move(a)) {}
  zel_value apply(const zel_value& x) override {
    on_call();
    zel_value v1 = a1->apply(x);
    zel_value fv = value_array[slot];
    return app("gcode:apply:5", fv, v1);
  }
};

// One pending argument, two argument functions: F (a1 x) (a2 x).
struct VarApp1_2 final : Fn {
  int slot;
  F a1, a2;
  VarApp1_2(int s, F a, F b) : slot(s), a1(std::move(a)), a2(std::move(b)) {}
  zel_value apply(const zel_value& x) override {
    on_call();
    zel_value v1 = a1->apply(x);
    zel_value fv = value_array[slot];
    if (fv.kind() == Kind::Funct && static_cast<Fn*>(fv.cell())->is_binary()) {
      zel_value v2 = a2->apply(x);  // fast path: fv v1 only records v1
      return static_cast<Fn*>(fv.cell())->apply2(v1, v2);
    }
    zel_value r = app("gcode:apply:7", fv, v1);
    zel_value v2 = a2->apply(x);
    return app("gcode:apply:10", r, v2);
  }
};

// One pending argument, three or more argument functions.
struct VarApp1_N final : Fn {
  int slot;
  std::vector<F> a;
  VarApp1_N(int s, std::vector<F> xs) : slot(s), a(std::move(xs)) {}
  zel_value apply(const zel_value& x) override {
    on_call();
    std::vector<zel_value> vals;
    vals.reserve(a.size());
    for (const F& f : a) vals.push_back(f->apply(x));
    return apply_slot(slot, vals);
  }
};

// Two or more pending arguments: the argument functions take x, and the application waits
// for the remaining arguments over their results.
struct VarAppN final : Fn {
  int slot, n;
  std::vector<F> a;
  VarAppN(int s, int k, std::vector<F> xs) : slot(s), n(k), a(std::move(xs)) {}
  zel_value apply(const zel_value& x) override {
    Global::guard_depth();
    std::vector<zel_value> vals(a.size());
    if (a.size() == 2) {  // the second first
      vals[1] = a[1]->apply(x);
      vals[0] = a[0]->apply(x);
    } else {
      for (size_t i = 0; i < a.size(); ++i) vals[i] = a[i]->apply(x);
    }
    return make_var_app(slot, n - 1, vals);
  }
};

zel_value make_var_app(int slot, int n, const std::vector<zel_value>& args) {
  if (args.empty()) return make_read(slot, n);
  if (n == 0) return apply_slot(slot, args);
  if (n == 1) {
    switch (args.size()) {
      case 1: return zel_value(new VarApp1_1(slot, pf("gcode:apply:6", args[0])));
      case 2:
        return zel_value(
            new VarApp1_2(slot, pf("gcode:apply:8", args[0]), pf("gcode:apply:9", args[1])));
      default: return zel_value(new VarApp1_N(slot, convert_all(args, "apply")));
    }
  }
  std::vector<F> fs;
  switch (args.size()) {
    case 1: fs.push_back(pf("gcode:apply:11", args[0])); break;
    case 2:
      fs.push_back(pf("gcode:apply:12", args[0]));
      fs.push_back(pf("gcode:apply:13", args[1]));
      break;
    default: fs = convert_all(args, "apply");
  }
  return zel_value(new VarAppN(slot, n, std::move(fs)));
}

// --- Assigning a global -----------------------------------------------------------------------

zel_value make_set(int slot, int n, const zel_value& v);

// v x, stored when no argument is pending any more.
struct SetN final : Fn {
  int slot, n;
  F v;
  SetN(int s, int k, F f) : slot(s), n(k), v(std::move(f)) {}
  zel_value apply(const zel_value& x) override {
    on_call();
    zel_value r = v->apply(x);
    if (n == 1) {
      value_array[slot] = r;
      return r;
    }
    return make_set(slot, n - 1, r);
  }
};

zel_value make_set(int slot, int n, const zel_value& v) {
  if (n == 0) {
    value_array[slot] = v;
    return v;
  }
  return zel_value(new SetN(slot, n, pf("gcode:set: ", v)));
}

// --- Conditionals -----------------------------------------------------------------------------

struct If1 final : Fn {
  F c, t, e;
  If1(F a, F b, F d) : c(std::move(a)), t(std::move(b)), e(std::move(d)) {}
  zel_value apply(const zel_value& x) override {
    on_call();
    return Kombinator::truth(c->apply(x)) ? t->apply(x) : e->apply(x);
  }
};

// Two or more pending arguments: they are collected in arrival order; then the test and the
// chosen branch are applied to all of them.
struct IfN final : Fn {
  F c, t, e;
  int n;
  std::vector<zel_value> got;
  IfN(F a, F b, F d, int k, std::vector<zel_value> g)
      : c(std::move(a)), t(std::move(b)), e(std::move(d)), n(k), got(std::move(g)) {}

  zel_value apply(const zel_value& x) override {
    if (static_cast<int>(got.size()) + 1 < n) {
      std::vector<zel_value> more = got;
      more.push_back(x);
      return zel_value(new IfN(c, t, e, n, std::move(more)));
    }
    on_call();
    if (Kombinator::truth(run(c, x, "gcode_if_aux:aaa"))) return run(t, x, "gcode_if_aux:bbb");
    return run(e, x, "gcode_if_aux:ccc");
  }

  // f applied to the collected arguments and then to the last one.
  zel_value run(const F& f, const zel_value& last, const char* context) const {
    zel_value r = f->apply(got[0]);
    for (size_t i = 1; i <= got.size(); ++i) {
      const zel_value& a = i < got.size() ? got[i] : last;
      r = n == 2 ? app(context, r, a) : app_typed(r, a);
    }
    return r;
  }
};

// --- Sequences --------------------------------------------------------------------------------

zel_value make_fby(int n, const std::vector<zel_value>& steps);

struct Fby1 final : Fn {
  std::vector<F> steps;
  explicit Fby1(std::vector<F> s) : steps(std::move(s)) {}
  zel_value apply(const zel_value& x) override {
    on_call();
    const size_t last = steps.size() - 1;
    for (size_t i = 0; i < last; ++i) steps[i]->apply(x);
    return steps[last]->apply(x);
  }
};

struct FbyN final : Fn {
  int n;
  std::vector<F> steps;
  FbyN(int k, std::vector<F> s) : n(k), steps(std::move(s)) {}
  zel_value apply(const zel_value& x) override {
    Global::guard_depth();
    std::vector<zel_value> vals;
    vals.reserve(steps.size());
    for (const F& s : steps) vals.push_back(s->apply(x));
    return make_fby(n - 1, vals);
  }
};

[[noreturn]] void empty_sequence() { throw Failure("internal error: miter: liste vide"); }

zel_value make_fby(int n, const std::vector<zel_value>& steps) {
  if (steps.empty()) empty_sequence();
  if (n == 1) {
    std::vector<F> fs;
    fs.reserve(steps.size());
    for (size_t i = 0; i + 1 < steps.size(); ++i) fs.push_back(pf("gcode:riter:2", steps[i]));
    fs.push_back(pf("gcode:riter:1", steps.back()));
    return zel_value(new Fby1(std::move(fs)));
  }
  return zel_value(new FbyN(n, convert_all(steps, "gcode_fby:a")));
}

// --- Generation ---------------------------------------------------------------------------------

[[noreturn]] void untranslated(const combinator_code& c) {
  Channel::out().write("Erreur in Gcode: byte-code incorrect non traduit\n");
  Byte_code::error_c(c);
  throw Global::Erreur("Gcode: internal error: byte-code non traduit");
}

std::vector<zel_value> gcode_all(const std::vector<combinator_code>& cs) {
  std::vector<zel_value> out;
  out.reserve(cs.size());
  for (const auto& c : cs) out.push_back(gcode(c));
  return out;
}

zel_value gcode_cupl(const combinator_code& c) {
  const int n = c->pending;
  const auto& xs = c->args;
  switch (c->op.tag) {
    case cupl_tag::If: {
      if (xs.size() != 3) untranslated(c);
      if (n == 0) {  // the branch not taken is never generated
        if (Kombinator::truth(gcode(xs[0]))) return gcode(xs[1]);
        return gcode(xs[2]);
      }
      zel_value cv = gcode(xs[0]);
      zel_value tv = gcode(xs[1]);
      zel_value ev = gcode(xs[2]);
      F cf = pf("gcode_if_aux:a", cv);
      F tf = pf("gcode_if_aux:b", tv);
      F ef = pf("gcode_if_aux:c", ev);
      if (n == 1) return zel_value(new If1(std::move(cf), std::move(tf), std::move(ef)));
      return zel_value(new IfN(std::move(cf), std::move(tf), std::move(ef), n, {}));
    }
    case cupl_tag::Fby: {
      if (n == 0) {
        if (xs.empty()) empty_sequence();
        zel_value r;
        for (const auto& s : xs) r = gcode(s);
        return r;
      }
      return make_fby(n, gcode_all(xs));
    }
    case cupl_tag::Set:
      if (xs.size() != 1) untranslated(c);
      return make_set(c->op.slot, n, gcode(xs[0]));
    case cupl_tag::Var: return make_var_app(c->op.slot, n, gcode_all(xs));
  }
  untranslated(c);
}

// --- Top level --------------------------------------------------------------------------------

double user_seconds() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec) + static_cast<double>(ru.ru_utime.tv_usec) / 1e6;
}

}  // namespace

void entry() {
  Global::register_version("$RCSfile: compile.cpp,v $", "$Revision: 1.21 $",
                           "$Date: 2006-02-27 09:58:14 $");
}

combinator_code traduit(const term& t) {
  combinator_code c = Combinatorise::term2bytecode(t);
  if (!Byte_code::check_byte_code(c)) {
    Byte_code::error_c(c);
    throw Global::Erreur("internal error: bad byte-code");
  }
  return Optimise_combinateur::optimise(c);
}

zel_value gcode(const combinator_code& c) {
  Global::guard_depth();
  switch (c->tag) {
    case code_tag::I:
    case code_tag::K:
    case code_tag::B:
    case code_tag::C:
    case code_tag::S:
    case code_tag::S4: return Kombinator::of_tag(c->tag);
    case code_tag::App: {
      zel_value f = gcode(c->fn);
      zel_value a = gcode(c->arg);
      return app("gcode:App", f, a);
    }
    case code_tag::Name: {
      int slot = Environnement::index_cte(c->name);
      return value_array[slot];
    }
    case code_tag::Value: return c->value;
    case code_tag::Cupl: return gcode_cupl(c);
    case code_tag::Abs:
    case code_tag::Param: break;
  }
  untranslated(c);
}

zel_value eval(const term& t) { return gcode(traduit(t)); }

zel_value traduit_evalue(const term& t) {
  Channel& out = Channel::out();
  if (Global::trace_input) {
    out.write("\ninput> " + Printer_term::string_of_term(t) + "\n");
  }
  combinator_code c = traduit(t);
  if (Global::trace_input) {
    out.write("\ncombinator form> " + Byte_code::string_of_code(c) + "\n");
    out.flush();
  }
  double start = user_seconds();
  zel_value v = gcode(c);
  double d = user_seconds() - start;
  out.write(Global::trace_input ? "\nreturn> " : "\n");
  Printer::pfvalue(v);
  out.write("\n");
  if (d > 0.5) out.printf("\n\nTime used : %f seconds", d);
  out.flush();
  return v;
}

evaluator rhs_evaluator() { return Global::trace_input ? traduit_evalue : eval; }

slot_restorer::slot_restorer(std::initializer_list<int> slots) {
  saved_.reserve(slots.size());
  for (int s : slots) saved_.emplace_back(s, value_array[s]);
}

slot_restorer::~slot_restorer() {
  for (auto& [s, v] : saved_) value_array[s] = std::move(v);
}

}  // namespace zel::Compile
