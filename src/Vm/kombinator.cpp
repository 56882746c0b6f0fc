// Kombinator: I, K, B, C, S, S4, IF, S4_S and B_K as function values.
//
// Each combinator is a chain of small function objects, one per argument received. An
// argument that the combinator will apply is converted to its host function on arrival, so a
// non-function fails at once with the bad-type error.
#include "Vm/kombinator.hpp"

#include "Common/global.hpp"
#include "dispatch_sig.hpp"

namespace zel::Kombinator {

zel_value I_comb, K_comb, B_comb, C_comb, S_comb, S4_comb, IF_comb, S4_S_comb, B_K_comb;

namespace {

using F = Ref<Fn>;

// The host function of an argument the combinator applies (the bad-type error otherwise).
F conv(const zel_value& v) { return F(Valeur::to_funct(v)); }

struct I0 final : Fn {
  zel_value apply(const zel_value& x) override { return x; }
};

struct K1 final : Fn {
  zel_value x;
  explicit K1(zel_value v) : x(std::move(v)) {}
  zel_value apply(const zel_value&) override { return x; }
};
struct K0 final : Fn {
  zel_value apply(const zel_value& x) override { return zel_value(new K1(x)); }
};

// B p q x = p (q x)
struct B2 final : Fn {
  F p, q;
  B2(F a, F b) : p(std::move(a)), q(std::move(b)) {}
  zel_value apply(const zel_value& x) override {
    Global::guard_depth();
    return p->apply(q->apply(x));
  }
  // B p q x y = p (q x) y: p's own two-argument path, if it has one.
  zel_value apply2(const zel_value& x, const zel_value& y) override {
    Global::guard_depth();
    return p->apply2(q->apply(x), y);
  }
};
struct B1 final : Fn {
  F p;
  explicit B1(F a) : p(std::move(a)) {}
  zel_value apply(const zel_value& q) override { return zel_value(new B2(p, conv(q))); }
};
struct B0 final : Fn {
  zel_value apply(const zel_value& p) override { return zel_value(new B1(conv(p))); }
};

// C p q x = (p x) q
struct C2 final : Fn {
  F p;
  zel_value q;
  C2(F a, zel_value b) : p(std::move(a)), q(std::move(b)) {}
  zel_value apply(const zel_value& x) override {
    Global::guard_depth();
    return p->apply2(x, q);  // (p x) q, without the intermediate closure when p allows

  }
};
struct C1 final : Fn {
  F p;
  explicit C1(F a) : p(std::move(a)) {}
  zel_value apply(const zel_value& q) override { return zel_value(new C2(p, q)); }
};
struct C0 final : Fn {
  zel_value apply(const zel_value& p) override { return zel_value(new C1(conv(p))); }
};

// S p q x = (p x) (q x), p x first
struct S2 final : Fn {
  F p, q;
  S2(F a, F b) : p(std::move(a)), q(std::move(b)) {}
  zel_value apply(const zel_value& x) override {
    Global::guard_depth();
    if (p->is_binary()) {  // fast path: p x only records x
      zel_value qx = q->apply(x);
      return p->apply2(x, qx);
    }
    F px = conv(p->apply(x));
    zel_value qx = q->apply(x);
    return px->apply(qx);
  }
};
struct S1 final : Fn {
  F p;
  explicit S1(F a) : p(std::move(a)) {}
  zel_value apply(const zel_value& q) override { return zel_value(new S2(p, conv(q))); }
};
struct S0 final : Fn {
  zel_value apply(const zel_value& p) override { return zel_value(new S1(conv(p))); }
};

// S4 p q r x = (p (q x)) (r x)
struct S4_3 final : Fn {
  F p, q, r;
  S4_3(F a, F b, F c) : p(std::move(a)), q(std::move(b)), r(std::move(c)) {}
  zel_value apply(const zel_value& x) override {
    Global::guard_depth();
    zel_value qx = q->apply(x);
    if (p->is_binary()) {  // fast path: p (q x) only records q x
      zel_value rx = r->apply(x);
      return p->apply2(qx, rx);
    }
    F pqx = conv(p->apply(qx));
    zel_value rx = r->apply(x);
    return pqx->apply(rx);
  }
};
struct S4_2 final : Fn {
  F p, q;
  S4_2(F a, F b) : p(std::move(a)), q(std::move(b)) {}
  zel_value apply(const zel_value& r) override { return zel_value(new S4_3(p, q, conv(r))); }
};
struct S4_1 final : Fn {
  F p;
  explicit S4_1(F a) : p(std::move(a)) {}
  zel_value apply(const zel_value& q) override { return zel_value(new S4_2(p, conv(q))); }
};
struct S4_0 final : Fn {
  zel_value apply(const zel_value& p) override { return zel_value(new S4_1(conv(p))); }
};

// IF c a b x = if truth (c x) then a x else b x
struct IF3 final : Fn {
  F c, a, b;
  IF3(F x, F y, F z) : c(std::move(x)), a(std::move(y)), b(std::move(z)) {}
  zel_value apply(const zel_value& x) override {
    Global::guard_depth();
    return truth(c->apply(x)) ? a->apply(x) : b->apply(x);
  }
};
struct IF2 final : Fn {
  F c, a;
  IF2(F x, F y) : c(std::move(x)), a(std::move(y)) {}
  zel_value apply(const zel_value& b) override { return zel_value(new IF3(c, a, conv(b))); }
};
struct IF1 final : Fn {
  F c;
  explicit IF1(F x) : c(std::move(x)) {}
  zel_value apply(const zel_value& a) override { return zel_value(new IF2(c, conv(a))); }
};
struct IF0 final : Fn {
  zel_value apply(const zel_value& c) override { return zel_value(new IF1(conv(c))); }
};

// S4_S p q x y = ((p x) y) ((q x) y); p x and q x when x arrives
struct S4_S3 final : Fn {
  F px, qx;
  S4_S3(F a, F b) : px(std::move(a)), qx(std::move(b)) {}
  zel_value apply(const zel_value& y) override {
    Global::guard_depth();
    if (px->is_binary()) {  // fast path: px y only records y
      zel_value qxy = qx->apply(y);
      return px->apply2(y, qxy);
    }
    F pxy = conv(px->apply(y));
    zel_value qxy = qx->apply(y);
    return pxy->apply(qxy);
  }
};
struct S4_S2 final : Fn {
  F p, q;
  S4_S2(F a, F b) : p(std::move(a)), q(std::move(b)) {}
  zel_value apply(const zel_value& x) override {
    F px = conv(p->apply(x));
    F qx = conv(q->apply(x));
    return zel_value(new S4_S3(std::move(px), std::move(qx)));
  }
};
struct S4_S1 final : Fn {
  F p;
  explicit S4_S1(F a) : p(std::move(a)) {}
  zel_value apply(const zel_value& q) override { return zel_value(new S4_S2(p, conv(q))); }
};
struct S4_S0 final : Fn {
  zel_value apply(const zel_value& p) override { return zel_value(new S4_S1(conv(p))); }
};

// B_K p q x = p q
struct B_K2 final : Fn {
  F p;
  zel_value q;
  B_K2(F a, zel_value b) : p(std::move(a)), q(std::move(b)) {}
  zel_value apply(const zel_value&) override {
    Global::guard_depth();
    return p->apply(q);
  }
};
struct B_K1 final : Fn {
  F p;
  explicit B_K1(F a) : p(std::move(a)) {}
  zel_value apply(const zel_value& q) override { return zel_value(new B_K2(p, q)); }
};
struct B_K0 final : Fn {
  zel_value apply(const zel_value& p) override { return zel_value(new B_K1(conv(p))); }
};

}  // namespace

void entry() {
  Global::register_version("$RCSfile: kombinator.cpp,v $", "$Revision: 1.4 $",
                           "$Date: 2005-01-19 11:42:55 $");
  I_comb = zel_value(new I0());
  K_comb = zel_value(new K0());
  B_comb = zel_value(new B0());
  C_comb = zel_value(new C0());
  S_comb = zel_value(new S0());
  S4_comb = zel_value(new S4_0());
  IF_comb = zel_value(new IF0());
  S4_S_comb = zel_value(new S4_S0());
  B_K_comb = zel_value(new B_K0());
}

const zel_value& of_tag(code_tag t) {
  switch (t) {
    case code_tag::I: return I_comb;
    case code_tag::K: return K_comb;
    case code_tag::B: return B_comb;
    case code_tag::C: return C_comb;
    case code_tag::S: return S_comb;
    default: return S4_comb;
  }
}

bool truth(const zel_value& v) {
  // Fast path: a bool is its own truth.
  if (v.kind() == Kind::Bool) return Valeur::to_bool(v);
  zel_value r = Dispatch_sig::val2bool(v);
  return Valeur::is_bool(r) && Valeur::to_bool(r);
}

}  // namespace zel::Kombinator
