// Optimise_combinateur: fixpoint rewriting of combinator code.
#include "Vm/optimise_combinateur.hpp"

#include "Common/channel.hpp"
#include "Common/global.hpp"

namespace zel::Optimise_combinateur {

using namespace Byte_code;

namespace {

void trace(const char* line) {
  if (Global::trace_opt) Channel::out().write(line);
}

// c is `t p` (t applied to one code); binds p.
bool app1(const combinator_code& c, code_tag t, combinator_code& p) {
  if (!is_app_of(c, t)) return false;
  p = c->arg;
  return true;
}
// c is `t p q`; binds p and q.
bool app2(const combinator_code& c, code_tag t, combinator_code& p, combinator_code& q) {
  if (c->tag != code_tag::App || !is_app_of(c->fn, t)) return false;
  p = c->fn->arg;
  q = c->arg;
  return true;
}

combinator_code app(const combinator_code& f, const combinator_code& a) { return mk_app(f, a); }
combinator_code app(code_tag t, const combinator_code& a) { return mk_app(comb(t), a); }
combinator_code app(code_tag t, const combinator_code& a, const combinator_code& b) {
  return mk_app(mk_app(comb(t), a), b);
}

// The rewriting rules of an application, first match wins.
combinator_code optimise_app(const combinator_code& c) {
  const combinator_code& f = c->fn;
  const combinator_code& a = c->arg;
  combinator_code p, q, r, x, y;

  // B K == B_K
  if (is(f, code_tag::B) && is(a, code_tag::K)) return mk_name("B_K");
  // B p I == p
  if (app1(f, code_tag::B, p) && is(a, code_tag::I)) {
    trace("--- opt6:  B p I  ==  p\n");
    return optimise(p);
  }
  // B p (K q) == K (p q)
  if (app1(f, code_tag::B, p) && app1(a, code_tag::K, q)) {
    trace("--- opt4:  B p (K q)  ==  K (p q)\n");
    return optimise(app(code_tag::K, app(p, q)));
  }
  // C op q == op q, for the commutative operators
  if (app1(f, code_tag::C, p) && is(p, code_tag::Name) && (p->name == "plus" || p->name == "equal")) {
    if (Global::trace_opt)
      Channel::out().write("--- opt7:  commutativite " + p->name + ": C op a  ==  op p\n");
    return app(p, a);
  }
  // C (K p) q == K (p q)
  if (app1(f, code_tag::C, x) && app1(x, code_tag::K, p)) {
    trace("--- opt5:  C (K p) q  ==  K (p q)\n");
    return optimise(app(code_tag::K, app(p, a)));
  }
  if (app1(f, code_tag::S, x)) {
    // S (K p) (K q) == K (p q)
    if (app1(x, code_tag::K, p) && app1(a, code_tag::K, q)) {
      trace("--- opt1: S (K p) (K q)  =  K (p q)\n");
      return optimise(app(code_tag::K, app(p, q)));
    }
    // S (K p) q == B p q
    if (app1(x, code_tag::K, p)) {
      trace("--- opt2: S (K p) q == B p q\n");
      return optimise(app(code_tag::B, p, a));
    }
    // S (B p q) r == S4 p q r
    if (app2(x, code_tag::B, p, q)) {
      trace("--- opt8: S (B p q) r == S4 p q r\n");
      return optimise(app(app(code_tag::S4, p, q), a));
    }
    // S p (K q) == C p q
    if (app1(a, code_tag::K, q)) {
      trace("--- opt3: S p (K q) == C p q\n");
      return optimise(app(code_tag::C, x, q));
    }
  }
  // S4 S p q == S4_S p q
  if (app2(f, code_tag::S4, y, p) && is(y, code_tag::S))
    return app(app(mk_name("S4_S"), p), a);
  // Default: both sides, the argument first.
  combinator_code a2 = optimise(a);
  combinator_code f2 = optimise(f);
  if (f2.get() == f.get() && a2.get() == a.get()) return c;  // unchanged: keep the node
  return app(f2, a2);
}

bool is_fby(const combinator_code& c, int n) {
  return c->tag == code_tag::Cupl && c->op.tag == cupl_tag::Fby && c->pending == n;
}

}  // namespace

void entry() {
  Global::register_version("$RCSfile: optimise_combinateur.cpp,v $", "$Revision: 1.6 $",
                           "$Date: 2005-03-14 18:27:09 $");
}

combinator_code optimise_pass(const combinator_code& c) {
  Global::guard_depth();
  switch (c->tag) {
    case code_tag::App: return optimise_app(c);
    case code_tag::Cupl: {
      const int n = c->pending;
      if (c->op.tag == cupl_tag::Fby) {
        bool nested = false;
        for (const auto& s : c->args) nested = nested || is_fby(s, n);
        if (nested) {
          // Splice one level of nested sequences of the same pending count, in place.
          trace("--- opt9:  flatify fby\n");
          std::vector<combinator_code> steps;
          for (const auto& s : c->args) {
            if (is_fby(s, n)) steps.insert(steps.end(), s->args.begin(), s->args.end());
            else steps.push_back(s);
          }
          return mk_cupl(c->op, n, std::move(steps));
        }
      }
      std::vector<combinator_code> xs;
      xs.reserve(c->args.size());
      bool same = true;
      for (const auto& x : c->args) {
        xs.push_back(optimise(x));
        same = same && xs.back().get() == x.get();
      }
      if (same) return c;
      return mk_cupl(c->op, n, std::move(xs));
    }
    default: return c;
  }
}

combinator_code optimise(const combinator_code& c) {
  combinator_code cur = c;
  for (;;) {
    combinator_code next = optimise_pass(cur);
    if (equal_code(next, cur)) return cur;
    cur = next;
  }
}

}  // namespace zel::Optimise_combinateur
