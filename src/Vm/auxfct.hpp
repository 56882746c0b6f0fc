// Auxfct: small functions shared by the evaluator, the printers, the rule engine and the
// builtins: truth of a value, negation, assertions, the 'while loop, printing lists with
// separators, equivalence classes, folding over 1..n, the float power, and factorials and
// binomial coefficients in arbitrary precision.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Common/global.hpp"
#include "Common/valeur.hpp"

namespace zel::Auxfct {

void entry();

// The truth of a value: the builtin val2bool must answer a bool value, else an internal
// error (message on standard error, then Failure).
bool bool_from_val(const zel_value& v);
// The shared false value when val2bool answers true, the shared true value otherwise.
zel_value not_val(const zel_value& v);
// v when true; else the assertion block on standard output and ZelAssertionFailed.
// e is the asserted expression's text.
zel_value assertion(const zel_value& e, const zel_value& v);
// 'while: cond and body are functions of one ignored argument. The body's last value, or
// undef "empty while" when the condition is false at once.
zel_value _whilezel_funct_funct(Fn* cond, Fn* body);
// Builtin test: not a when a == b, else b.
zel_value _test_bool_bool(bool a, bool b);

// --- Printing with separators: pr prints a delimiter text, pe an element. Separators come
// only between elements.
template <class Pr, class Pe, class List>
void plist_aux(Pr&& pr, Pe&& pe, const std::string& sep, const List& l) {
  bool first = true;
  for (const auto& x : l) {
    if (!first) pr(sep);
    first = false;
    pe(x);
  }
}
// pe(c(x)) for each element x.
template <class Pr, class Pe, class List, class Conv>
void plist_aux2(Pr&& pr, Pe&& pe, const std::string& sep, const List& l, Conv&& c) {
  bool first = true;
  for (const auto& x : l) {
    if (!first) pr(sep);
    first = false;
    pe(c(x));
  }
}
template <class Pr, class Pe, class List>
void plist(Pr&& pr, Pe&& pe, const std::string& open, const std::string& sep,
           const std::string& close, const List& l) {
  pr(open);
  plist_aux(pr, pe, sep, l);
  pr(close);
}
// The same over an array (a vector, of doubles or anything else).
template <class Pr, class Pe, class T>
void parray(Pr&& pr, Pe&& pe, const std::string& open, const std::string& sep,
            const std::string& close, const std::vector<T>& a) {
  plist(pr, pe, open, sep, close, a);
}

template <class F, class G, class X>
auto rond(F&& f, G&& g, X&& x) {
  return f(g(std::forward<X>(x)));
}

// --- Equivalence classes.
// A class: its representative (first member) and its members, newest first.
struct equivalence_class {
  zel_value representative;
  std::deque<zel_value> members;
};
// Adds x to the first class whose representative r gives true for f applied to r and then
// to x (f curried, truth by bool_from_val); else appends the class (x, [x]).
void update_equivalence(Fn* f, const zel_value& x, std::vector<equivalence_class>& classes);

// f(n, f(n-1, ... f(1, z))); n = 0 gives z. A negative n is a language error.
template <class F, class T>
T int_fold(F&& f, T z, int n) {
  if (n < 0) throw Global::Erreur("Error: int_fold: negative count " + std::to_string(n));
  for (int i = 1; i <= n; ++i) z = f(i, std::move(z));  // innermost application first
  return z;
}

// exp(ln(a) * b): the float power of the language (2.0, 3.0 gives 7.999999999999998).
double puissance(double a, double b);

// --- Arbitrary-precision counting.
// n! (1 for n <= 1), memoised for the values asked for.
mpz_class fact_big_int(const mpz_class& n);
// n choose p: 0 unless 0 <= p <= n.
mpz_class good_cnp_big_int(const mpz_class& n, const mpz_class& p);
// n! / (n - p)!: 0 unless 0 <= p <= n.
mpz_class good_anp_big_int(const mpz_class& n, const mpz_class& p);
// n (n-1) ... (n-p+1) / p! over p factors; 1 for p <= 0 (so 0 when 0 <= n < p).
mpz_class cnp_big_int(const mpz_class& n, const mpz_class& p);
// Number of factorials held by the memo table.
int memo_size();

}  // namespace zel::Auxfct
