// Bignum: the big-integer facade over GMP.
#include "Common/bignum.hpp"

#include <cassert>
#include <cmath>

namespace zel::Bignum {

mpz_class emod(const mpz_class& a, const mpz_class& b) {
  assert(sgn(b) != 0);
  mpz_class r;
  mpz_mod(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());  // ignores b's sign: 0 <= r < |b|
  return r;
}

mpz_class ediv(const mpz_class& a, const mpz_class& b) {
  mpz_class q = a - emod(a, b);
  mpz_divexact(q.get_mpz_t(), q.get_mpz_t(), b.get_mpz_t());
  return q;
}

double to_double(const mpz_class& a) {
  const size_t bits = mpz_sizeinbase(a.get_mpz_t(), 2);
  if (bits <= 53) return a.get_d();  // exact
  // Keep 54 leading bits (53 + a rounding bit) and note whether anything below is set.
  mpz_class m = abs(a);
  const mp_bitcnt_t drop = bits - 54;
  const bool sticky = mpz_scan1(m.get_mpz_t(), 0) < drop;
  mpz_tdiv_q_2exp(m.get_mpz_t(), m.get_mpz_t(), drop);
  uint64_t top = mpz_get_ui(m.get_mpz_t());
  const bool round_bit = top & 1u;
  top >>= 1;
  if (round_bit && (sticky || (top & 1u))) ++top;  // to nearest, ties to even
  // ldexp is exact here and overflows to infinity past the largest double.
  const double r = std::ldexp(static_cast<double>(top), static_cast<int>(drop + 1));
  return sgn(a) < 0 ? -r : r;
}

std::optional<mpz_class> of_double(double d) {
  if (!std::isfinite(d)) return std::nullopt;
  mpz_class r;
  mpz_set_d(r.get_mpz_t(), d);  // truncates; exact for every finite double
  return r;
}

bool fits_int31(const mpz_class& a) {
  return cmp(a, -1073741824L) >= 0 && cmp(a, 1073741823L) <= 0;
}

std::optional<int32_t> to_int31(const mpz_class& a) {
  if (!fits_int31(a)) return std::nullopt;
  return static_cast<int32_t>(a.get_si());
}

std::optional<mpz_class> pow(const mpz_class& a, const mpz_class& n) {
  assert(sgn(n) >= 0);
  // Bases 0, 1 and -1 have small powers whatever the exponent.
  if (sgn(n) == 0) return mpz_class(1);
  if (sgn(a) == 0 || a == 1) return a;
  if (a == -1) return mpz_class(mpz_odd_p(n.get_mpz_t()) ? -1 : 1);
  if (!n.fits_ulong_p()) return std::nullopt;
  const unsigned long e = n.get_ui();
  // |a| >= 2^(len-1), so the result has at least (len-1)*e bits.
  const uint64_t len = mpz_sizeinbase(a.get_mpz_t(), 2);
  if ((len - 1) > max_result_bits / e) return std::nullopt;
  mpz_class r;
  mpz_pow_ui(r.get_mpz_t(), a.get_mpz_t(), e);
  return r;
}

int compare(const mpz_class& a, const mpz_class& b) {
  const int c = cmp(a, b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace zel::Bignum
