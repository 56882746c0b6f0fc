// Tests of the rewriting rules of combinator code.
#include "Vm/optimise_combinateur.hpp"

#include <cmath>

#include "vm_test_support.hpp"

namespace zel {
namespace {

using namespace vmtest;
using namespace Byte_code;

// These short builders keep the rule table readable. A(B, p, q) builds (B p) q, which
// string_of_code prints as ((B p) q).
combinator_code N(const char* x) { return mk_name(x); }
combinator_code A(const combinator_code& f, const combinator_code& a) { return mk_app(f, a); }
combinator_code A(code_tag t, const combinator_code& a) { return mk_app(comb(t), a); }
combinator_code A(code_tag t, const combinator_code& a, const combinator_code& b) {
  return A(A(t, a), b);
}
// Gives a combinator in argument position, or as the head of an application built by the first
// overload. The other overloads accept a bare tag only as the head.
const combinator_code& Cm(code_tag t) { return comb(t); }

// The field out is the printed form of the result, and trace is everything printed while
// optimising. An empty trace means either that no rule applied or that the rewriting is silent, as
// for B K and S4 S.
struct Case {
  const char* what;
  combinator_code in;
  const char* out;
  const char* trace;
};

TEST(Optimise_combinateur, RuleTable) {
  // This comes before the table because one case calls index_var, which raises an error for an
  // unknown name.
  ensure_vm();
  const combinator_code p = N("p"), q = N("q"), r = N("r");
  const code_tag B = code_tag::B, C = code_tag::C, K = code_tag::K, S = code_tag::S;
  const Case cases[] = {
      {"B K", A(Cm(B), Cm(K)), "B_K", ""},
      {"opt6", A(B, p, Cm(code_tag::I)), "p", "--- opt6:  B p I  ==  p\n"},
      {"opt4", A(B, p, A(K, q)), "(K (p q))", "--- opt4:  B p (K q)  ==  K (p q)\n"},
      {"opt7 plus", A(C, N("plus"), q), "(plus q)",
       "--- opt7:  commutativite plus: C op a  ==  op p\n"},
      {"opt7 equal", A(C, N("equal"), q), "(equal q)",
       "--- opt7:  commutativite equal: C op a  ==  op p\n"},
      {"C of another name stays", A(C, N("minus"), q), "((C minus) q)", ""},
      {"opt5", A(C, A(K, p), q), "(K (p q))", "--- opt5:  C (K p) q  ==  K (p q)\n"},
      {"opt1", A(S, A(K, p), A(K, q)), "(K (p q))", "--- opt1: S (K p) (K q)  =  K (p q)\n"},
      {"opt2", A(S, A(K, p), q), "((B p) q)", "--- opt2: S (K p) q == B p q\n"},
      {"opt8", A(S, A(B, p, q), r), "(((S4 p) q) r)", "--- opt8: S (B p q) r == S4 p q r\n"},
      {"opt3", A(S, p, A(K, q)), "((C p) q)", "--- opt3: S p (K q) == C p q\n"},
      {"S4 S", A(A(A(Cm(code_tag::S4), Cm(S)), p), q), "((S4_S p) q)", ""},
      {"chained: opt2 then opt6", A(S, A(K, p), Cm(code_tag::I)), "p",
       "--- opt2: S (K p) q == B p q\n--- opt6:  B p I  ==  p\n"},
      {"inside a Cupl", mk_cupl(op_var(Environnement::index_var("vs")), 1, {A(S, A(K, p), A(K, q))}),
       "vs<1>@((K (p q)))", "--- opt1: S (K p) (K q)  =  K (p q)\n"},
      {"no rule", A(p, A(q, r)), "(p (q r))", ""},
  };
  for (const auto& c : cases) {
    params_guard g;
    Global::trace_opt = true;
    combinator_code out;
    auto cap = test::capture([&] { out = Optimise_combinateur::optimise(c.in); });
    EXPECT_EQ(string_of_code(out), c.out) << c.what;
    EXPECT_EQ(cap.out, c.trace) << c.what;
  }
}

TEST(Optimise_combinateur, SequencesFlattenOnlyAtTheSamePendingCount) {
  ensure_vm();
  params_guard g;
  Global::trace_opt = true;
  auto v = [](int n) { return mk_value(mk_int(n)); };
  auto fby = [](int n, std::vector<combinator_code> xs) { return mk_cupl(op_fby(), n, std::move(xs)); };
  // Three sequences with count 0 are nested in first position, so two of them dissolve into their
  // parent. That gives one opt9 line for each.
  combinator_code deep = fby(0, {fby(0, {fby(0, {v(1), v(2)}), v(3)}), v(4)});
  combinator_code out;
  auto cap = test::capture([&] { out = Optimise_combinateur::optimise(deep); });
  EXPECT_EQ(string_of_code(out), "FBY<0> 1 ; 2 ; 3 ; 4 YBF");
  EXPECT_EQ(cap.out, "--- opt9:  flatify fby\n--- opt9:  flatify fby\n");

  // The inner sequence with count 2 stays whole inside the outer one with count 1, while the one
  // with count 1 is merged. Hence a single opt9 line and the result 1 ; 2 kept apart from 3 ; 4.
  combinator_code mixed = fby(1, {fby(2, {v(1), v(2)}), fby(1, {v(3), v(4)})});
  cap = test::capture([&] { out = Optimise_combinateur::optimise(mixed); });
  EXPECT_EQ(string_of_code(out), "FBY<1> FBY<2> 1 ; 2 YBF ; 3 ; 4 YBF");
  EXPECT_EQ(cap.out, "--- opt9:  flatify fby\n");
}

TEST(Optimise_combinateur, FixpointTerminatesOnNaNConstants) {
  ensure_vm();
  // A NaN is not equal to itself numerically; the fixpoint must still see "no change".
  combinator_code c = A(N("p"), mk_value(Valeur::mk_float(std::nan(""))));
  // opt2 turns S (K p) (p NaN) into B p (p NaN), which is still an application and still holds the
  // NaN. Another pass must leave equal code, so equal_code has to accept the NaN constant as equal
  // to itself.
  combinator_code out = Optimise_combinateur::optimise(A(code_tag::S, A(code_tag::K, N("p")), c));
  EXPECT_EQ(out->tag, code_tag::App);
  EXPECT_TRUE(equal_code(out, Optimise_combinateur::optimise(out)));
}

}  // namespace
}  // namespace zel
