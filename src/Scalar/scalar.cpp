// Scalar: the builtins of the scalar kinds.
#include "Scalar/scalar.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "Common/bignum.hpp"
#include "Common/channel.hpp"
#include "Common/global.hpp"
#include "Common/printer.hpp"
#include "Libs/gsl_random.hpp"
#include "Scalar/printer_scalar.hpp"
#include "Seq/core_seq.hpp"
#include "Vm/auxfct.hpp"
#include "dispatch_sig.hpp"

namespace zel::Scalar {

using namespace Valeur;
using Auxfct::puissance;  // exp(b × ln a), never the C library's pow
using Bignum::to_double;

namespace {

// Implements the scalar builtins as one function per combination of argument kinds, the kinds
// being spelled in the function's name after the builtin's. Ints are 31 bits wide and are computed
// in wider types before mk_int; a mixed numeric pair is first brought to one kind, a bint facing
// an int staying exact and a bint facing a float becoming a double. Failures take two forms, an
// undef value carrying a reason or the result of raise_error. State kept between calls is the
// gensym counter, the C library's rand sequence and the generators of Gsl_random.
constexpr int32_t max_int = 1073741823;
constexpr int32_t min_int = -1073741824;

std::string kind(const zel_value& v) { return constructor_string(v); }
mpz_class big(int32_t n) { return mpz_class(static_cast<long>(n)); }

// The unformatted printed form of a value: the scalar printers' texts directly (fast path for
// the eight scalar kinds), every other value through the printing layer.
std::string text_of(const zel_value& v) {
  // Strings and symbols come back as they stand, without quotes, and floats with six decimals, so
  // "x" + 1.5 gives "x1.500000". Each payload is read with the accessor of the kind just tested.
  switch (v.kind()) {
    case Kind::Undef: return Printer_scalar::text_of_undef(to_undef(v));
    case Kind::Int: return Printer_scalar::text_of_int(to_int(v));
    case Kind::Bint: return Printer_scalar::text_of_bint(to_bint(v));
    case Kind::Bool: return Printer_scalar::text_of_bool(to_bool(v));
    case Kind::Float: return Printer_scalar::text_of_float(to_float(v));
    case Kind::String: return to_string(v);
    case Kind::Symbol: return to_symbol(v);
    case Kind::Funct: return Printer_scalar::text_of_funct(to_funct(v));
    default: return Printer::uprstring(v);
  }
}

// Three-way order of doubles in which NaN equals NaN and stands below every other double.
int total_order(double a, double b) {
  if (a < b) return -1;
  if (a > b) return 1;
  if (a == b) return 0;
  // Reached only when all three comparisons failed, which means at least one operand is NaN. (NaN,
  // 1.0) gives -1, (1.0, NaN) gives 1 and (NaN, NaN) gives 0, which keeps the order total where <
  // alone would not.
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na && nb) return 0;
  return na ? -1 : 1;
}

zel_value division_by_zero(const char* builtin) {
  return raise_error(std::string(builtin) + ": division by zero");
}

const zel_value& mod_by_zero() {
  // Built once on first use and returned by reference. Unlike div, mod by zero yields an undef
  // value instead of raising an error.
  static const zel_value v = mk_undef("mod: div by zero");
  return v;
}

// a to the power n in wrapping 31-bit arithmetic, by repeated squaring.
int32_t int_power(int32_t a, uint64_t n) {
  constexpr uint64_t mask = 0x7FFFFFFFu;
  // Only the low 31 bits of each factor can influence the low 31 bits of a product, so masking at
  // each step loses nothing, and a product of two masked values stays below 2^62.
  uint64_t base = static_cast<uint32_t>(a) & mask, r = 1;
  // For a = 3, n = 5 (binary 101): r becomes 3, base goes to 9 and then 81, and the last bit gives
  // r = 243. n = 0 skips the loop and returns 1, even for a = 0.
  while (n) {
    if (n & 1u) r = (r * base) & mask;
    base = (base * base) & mask;
    n >>= 1;
  }
  return wrap31(static_cast<int64_t>(r));
}

// The exact power as a bint, or the error for a result beyond the size limit.
zel_value big_power(const char* builtin, const mpz_class& a, const mpz_class& n) {
  std::optional<mpz_class> r = Bignum::pow(a, n);
  if (!r) return raise_error(std::string(builtin) + ": result too large");
  return mk_bint(std::move(*r));
}

// The integer of a rounded double: an int in the 31-bit range, a bint beyond it.
zel_value integral_of(const char* builtin, double r) {
  // r must already be a whole number, since the cast would cut a fraction. 3.0 gives the int 3,
  // while 1073741824.0, one above max_int, goes on to the bint path; NaN fails both comparisons
  // and also goes on, where of_double has no integer for it.
  if (r >= min_int && r <= max_int) return mk_int(static_cast<int64_t>(r));
  std::optional<mpz_class> z = Bignum::of_double(r);
  if (!z) return raise_error(sprintf_string("%s: %f has no integer value", builtin, r));
  return mk_bint(std::move(*z));
}

// --- Standard pseudo-random generator (the one the main program seeds) ----------------------
static_assert(RAND_MAX >= 2147483647, "31 random bits per draw are assumed");

uint32_t rand31() { return static_cast<uint32_t>(std::rand()) & 0x7FFFFFFFu; }

// Uniform in 0..n-1 (n >= 1), without the bias of a plain remainder.
uint32_t uniform_below(uint32_t n) {
  // The largest multiple of n that fits in 2^31. For n = 3 it is 2147483646, so the draws
  // 2147483646 and 2147483647 are thrown away and each remainder keeps 715827882 sources. n may be
  // at most 2^31: above it limit would be 0 and the loop below would never end.
  const uint32_t limit = (0x80000000u / n) * n;
  uint32_t r;
  do r = rand31(); while (r >= limit);
  return r % n;
}

// Uniform in [0, 1) with 53 random bits.
double uniform_unit() {
  // Two draws are needed because one has only 31 bits. hi takes the upper 27 bits and lo the upper
  // 26; the largest joined value, 2^53 - 1, is exact in a double and stays below 1 once scaled by
  // 2^-53.
  const uint64_t hi = rand31() >> 4, lo = rand31() >> 5;  // 27 + 26 bits
  return static_cast<double>((hi << 26) | lo) * 0x1.0p-53;
}

// --- Strings ----------------------------------------------------------------------------------
zel_value not_occurring(const char* prefix, char c) {
  return mk_undef(std::string(prefix) + c + " does not occurs in string");
}

// Checks the character argument of a search: its first byte is the character searched.
std::optional<zel_value> check_char(const char* builtin, const std::string& c) {
  // An empty optional means the argument is usable. Callers must run this before reading c[0] as
  // the searched character; bytes after the first are ignored.
  if (!c.empty()) return std::nullopt;
  return raise_error(std::string(builtin) + ": empty string given as a character");
}

// Checks a start index against the positions the search accepts (lo..len+hi_offset).
std::optional<zel_value> check_start(const char* builtin, const std::string& s, int32_t i,
                                     int64_t lo, int64_t hi_offset) {
  const int64_t len = static_cast<int64_t>(s.size());
  // With the string "abc" (len 3), lo = 0 and hi_offset = 0 accept 0..3, while lo = -1 and
  // hi_offset = -1 accept -1..2.
  if (i >= lo && i <= len + hi_offset) return std::nullopt;
  return raise_error(sprintf_string("%s: start index %d outside the string of length %lld",
                                    builtin, i, static_cast<long long>(len)));
}

// First index of c at or after i, last index at or before i; -1 when absent.
int64_t index_from(const std::string& s, int64_t i, char c) {
  const size_t k = s.find(c, static_cast<size_t>(i));
  return k == std::string::npos ? -1 : static_cast<int64_t>(k);
}
int64_t rindex_from(const std::string& s, int64_t i, char c) {
  // Without this test -1 would convert to npos, which rfind takes as the end of the string, and
  // the whole string would be searched.
  if (i < 0) return -1;
  const size_t k = s.rfind(c, static_cast<size_t>(i));
  return k == std::string::npos ? -1 : static_cast<int64_t>(k);
}

// --- Conversions from text --------------------------------------------------------------------
// An int written in decimal with an optional sign, or in hexadecimal, octal or binary after
// 0x, 0o, 0b; underscores may follow the first digit. Decimal values must lie in the 31-bit
// range; the other bases take any 31-bit pattern.
std::optional<int32_t> parse_int31(const std::string& s) {
  size_t i = 0;
  const size_t n = s.size();
  int sign = 1;
  if (i < n && (s[i] == '-' || s[i] == '+')) sign = s[i++] == '-' ? -1 : 1;
  unsigned base = 10;
  if (i + 1 < n && s[i] == '0') {
    switch (s[i + 1]) {
      case 'x': case 'X': base = 16; break;
      case 'o': case 'O': base = 8; break;
      case 'b': case 'B': base = 2; break;
      default: break;
    }
    if (base != 10) i += 2;
  }
  auto digit = [base](char c) -> int {
    int d = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : 99;
    // Characters outside the digit ranges get 99, which is above each base, so one comparison
    // refuses both them and digits too large for the base, such as 8 in octal.
    return d < static_cast<int>(base) ? d : -1;
  };
  // The first character must be a digit, so an underscore cannot lead: "1_000" is 1000 but "_1"
  // and "0x_1" are refused, as is a bare "0x".
  if (i >= n || digit(s[i]) < 0) return std::nullopt;
  uint64_t r = 0;
  for (; i < n; ++i) {
    if (s[i] == '_') continue;
    const int d = digit(s[i]);
    if (d < 0) return std::nullopt;
    r = r * base + static_cast<unsigned>(d);
    // Stopping here keeps r at or below 2^31, so the next r * base + d cannot overflow 64 bits
    // however long the text is.
    if (r > (uint64_t{1} << 31)) return std::nullopt;
  }
  if (base == 10) {
    // The negative side reaches one further: "-1073741824" is accepted and "1073741824" refused.
    if (r > (sign > 0 ? uint64_t{max_int} : uint64_t{1} << 30)) return std::nullopt;
  } else if (r >= (uint64_t{1} << 31)) {
    return std::nullopt;
  }
  // In the other bases the pattern is read as signed: 0x7FFFFFFF has all 31 bits set and gives -1.
  return wrap31(sign * static_cast<int64_t>(r));
}

// A bint written as decimal digits with an optional sign.
std::optional<mpz_class> parse_bint(const std::string& s) {
  size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  if (i >= s.size()) return std::nullopt;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
  // The sign is left out of the digits, as GMP does not accept a leading '+', and a minus is
  // applied afterwards.
  mpz_class r(s.substr(i), 10);
  if (s[0] == '-') r = -r;
  return r;
}

// --- Random-value layer -----------------------------------------------------------------------
// The layer's unsigned natives come out as their low 31 bits.
zel_value native(unsigned long n) { return mk_int(static_cast<int64_t>(n)); }

// Runs f and turns a Not_found thrown inside it into one common error, so the qrng builtins that
// take an index need no try block of their own.
template <class F>
zel_value with_qrng_index(F f) {
  try {
    return f();
  } catch (const Not_found&) {
    return raise_error("wrong qrng index");
  }
}

zel_value float_seq(const std::vector<double>& point) {
  std::vector<zel_value> elems;
  elems.reserve(point.size());
  for (double x : point) elems.push_back(mk_float(x));
  return Core_seq::make_seq(std::move(elems));
}

int gensym_counter = 0;

}  // namespace

// === Addition, subtraction, multiplication ====================================================

#define ZEL_RING_OP(NAME, OP)                                                                  \
  zel_value _##NAME##_int_int(int32_t a, int32_t b) {                                         \
    return mk_int(int64_t{a} OP int64_t{b});                                                   \
  }                                                                                            \
  zel_value _##NAME##_int_float(int32_t a, double b) { return mk_float(double(a) OP b); }    \
  zel_value _##NAME##_float_int(double a, int32_t b) { return mk_float(a OP double(b)); }    \
  zel_value _##NAME##_float_float(double a, double b) { return mk_float(a OP b); }           \
  zel_value _##NAME##_bint_bint(const mpz_class& a, const mpz_class& b) {                     \
    return mk_bint(a OP b);                                                                    \
  }                                                                                            \
  zel_value _##NAME##_int_bint(int32_t a, const mpz_class& b) { return mk_bint(big(a) OP b); } \
  zel_value _##NAME##_bint_int(const mpz_class& a, int32_t b) { return mk_bint(a OP big(b)); } \
  zel_value _##NAME##_float_bint(double a, const mpz_class& b) {                              \
    return mk_float(a OP to_double(b));                                                        \
  }                                                                                            \
  zel_value _##NAME##_bint_float(const mpz_class& a, double b) {                              \
    return mk_float(to_double(a) OP b);                                                        \
  }

// Each use defines nine functions. Int pairs are computed in 64 bits, where the product of two
// ints cannot overflow, and mk_int gets the exact result. A bint combined with a float goes
// through double, so digits beyond its 53 bits of precision are lost, while int with bint stays
// exact.
ZEL_RING_OP(add, +)
ZEL_RING_OP(sub, -)
ZEL_RING_OP(mult, *)
#undef ZEL_RING_OP

zel_value _add_string_string(const std::string& a, const std::string& b) {
  return mk_string(a + b);
}
zel_value _add_string_any(const std::string& a, const zel_value& b) {
  return mk_string(a + text_of(b));
}
zel_value _add_any_string(const zel_value& a, const std::string& b) {
  return mk_string(text_of(a) + b);
}
// The second symbol's leading backquote becomes "_": `a + `b is `a_b.
zel_value _add_symbol_symbol(const std::string& a, const std::string& b) {
  // substr(1) on an empty string would throw, hence the test on b; an empty second symbol adds
  // just the "_". _split_symbol cuts at this same character, so `a_b splits back into `a and `b.
  return mk_symbol(a + "_" + (b.empty() ? b : b.substr(1)));
}
zel_value _add_any_any(const zel_value& a, const zel_value& b) {
  return mk_undef("cannot add a " + kind(a) + " to a " + kind(b));
}
zel_value _sub_any_any(const zel_value& a, const zel_value& b) {
  return mk_undef("cannot sub a " + kind(a) + " to a " + kind(b));
}
zel_value _mult_any_any(const zel_value& a, const zel_value& b) {
  return mk_undef("cannot mult a " + kind(a) + " to a " + kind(b));
}

// === Division and remainder ===================================================================

// Ints: truncated toward zero. Bints: Euclidean quotient (the remainder is never negative).
zel_value _div_int_int(int32_t a, int32_t b) {
  if (b == 0) return division_by_zero("div");
  // -7 / 2 gives -3 here, while the same numbers as bints give -4, since -7 = 2 × -4 + 1 keeps the
  // remainder non-negative. A change of kind can therefore change the quotient of negative
  // operands.
  return mk_int(int64_t{a} / b);
}
zel_value _div_int_bint(int32_t a, const mpz_class& b) { return _div_bint_bint(big(a), b); }
zel_value _div_int_float(int32_t a, double b) { return mk_float(double(a) / b); }
zel_value _div_bint_int(const mpz_class& a, int32_t b) { return _div_bint_bint(a, big(b)); }
zel_value _div_bint_bint(const mpz_class& a, const mpz_class& b) {
  if (sgn(b) == 0) return division_by_zero("div");
  return mk_bint(Bignum::ediv(a, b));
}
zel_value _div_bint_float(const mpz_class& a, double b) { return mk_float(to_double(a) / b); }
zel_value _div_float_int(double a, int32_t b) { return mk_float(a / double(b)); }
zel_value _div_float_bint(double a, const mpz_class& b) { return mk_float(a / to_double(b)); }
zel_value _div_float_float(double a, double b) { return mk_float(a / b); }
zel_value _div_any_any(const zel_value& a, const zel_value& b) {
  return mk_undef("cannot div a " + kind(a) + " to a " + kind(b));
}

// Ints: the sign of the dividend. Bints: Euclidean. Floats: fmod.
zel_value _modulo_int_int(int32_t a, int32_t b) {
  if (b == 0) return mod_by_zero();
  // -7 mod 2 gives -1 for ints, matching the truncated quotient -3, and 1 for bints. A float
  // operand follows the int rule through fmod: -7.5 mod 2 is -1.5.
  return mk_int(int64_t{a} % b);
}
zel_value _modulo_int_bint(int32_t a, const mpz_class& b) { return _modulo_bint_bint(big(a), b); }
zel_value _modulo_int_float(int32_t a, double b) { return mk_float(std::fmod(double(a), b)); }
zel_value _modulo_bint_int(const mpz_class& a, int32_t b) { return _modulo_bint_bint(a, big(b)); }
zel_value _modulo_bint_bint(const mpz_class& a, const mpz_class& b) {
  if (sgn(b) == 0) return mod_by_zero();
  return mk_bint(Bignum::emod(a, b));
}
zel_value _modulo_bint_float(const mpz_class& a, double b) {
  return mk_float(std::fmod(to_double(a), b));
}
zel_value _modulo_float_int(double a, int32_t b) { return mk_float(std::fmod(a, double(b))); }
zel_value _modulo_float_bint(double a, const mpz_class& b) {
  return mk_float(std::fmod(a, to_double(b)));
}
zel_value _modulo_float_float(double a, double b) { return mk_float(std::fmod(a, b)); }

// === Powers ===================================================================================

// `pow`: exact bints for integer exponents >= 0, otherwise exp(b × ln a).
zel_value _pow_int_int(int32_t a, int32_t n) {
  // The result is a bint even when it would fit an int: 10 to the 2 is the bint 100. A negative
  // exponent leaves the integers and gives a float.
  if (n >= 0) return big_power("pow", big(a), big(n));
  return mk_float(puissance(a, n));
}
zel_value _pow_int_bint(int32_t a, const mpz_class& n) { return _pow_bint_bint(big(a), n); }
zel_value _pow_int_float(int32_t a, double b) { return mk_float(puissance(a, b)); }
zel_value _pow_bint_int(const mpz_class& a, int32_t n) {
  if (n >= 0) return big_power("pow", a, big(n));
  return mk_float(puissance(to_double(a), n));
}
zel_value _pow_bint_bint(const mpz_class& a, const mpz_class& n) {
  if (sgn(n) >= 0) return big_power("pow", a, n);
  return mk_float(puissance(to_double(a), to_double(n)));
}
zel_value _pow_float_int(double a, int32_t n) { return mk_float(puissance(a, n)); }
zel_value _pow_float_float(double a, double b) { return mk_float(puissance(a, b)); }
zel_value _pow_any_any(const zel_value& a, const zel_value& b) {
  return mk_undef("cannot power a " + kind(a) + " to a " + kind(b));
}

// `power`: wrapping ints, exact bints, and the C library's pow for floats.
zel_value _power_int_int(int32_t a, int32_t n) {
  // Same arguments as _pow_int_int, different result: 2 to the 31 has its low 31 bits all zero and
  // gives 0 here, but the exact bint 2147483648 with pow.
  if (n >= 0) return mk_int(int_power(a, static_cast<uint64_t>(n)));
  // The exponent is widened before the negation so that no int32_t value can overflow. 2 to the -3
  // divides 1.0 by 8 and gives 0.125.
  return mk_float(1.0 / int_power(a, static_cast<uint64_t>(-int64_t{n})));
}
zel_value _power_int_bint(int32_t a, const mpz_class& n) { return _power_bint_bint(big(a), n); }
zel_value _power_int_float(int32_t a, double b) { return mk_float(std::pow(double(a), b)); }
zel_value _power_bint_int(const mpz_class& a, int32_t n) {
  if (n >= 0) return big_power("power", a, big(n));
  return mk_float(std::pow(to_double(a), double(n)));
}
zel_value _power_bint_bint(const mpz_class& a, const mpz_class& n) {
  if (sgn(n) >= 0) return big_power("power", a, n);
  return mk_float(std::pow(to_double(a), to_double(n)));
}
zel_value _power_bint_float(const mpz_class& a, double b) {
  return mk_float(std::pow(to_double(a), b));
}
zel_value _power_float_int(double a, int32_t n) { return mk_float(std::pow(a, double(n))); }
zel_value _power_float_bint(double a, const mpz_class& n) {
  return mk_float(std::pow(a, to_double(n)));
}
zel_value _power_float_float(double a, double b) { return mk_float(std::pow(a, b)); }

// === Successor and absolute value =============================================================

zel_value _succ_int(int32_t n) { return mk_int(int64_t{n} + 1); }
zel_value _succ_bint(const mpz_class& n) { return mk_bint(n + 1); }
zel_value _succ_float(double x) { return mk_float(x + 1.0); }

// min_int has no positive counterpart in 31 bits; widening before the negation hands mk_int the
// exact 1073741824.
zel_value _abs_int(int32_t n) { return n < 0 ? mk_int(-int64_t{n}) : mk_int(n); }
zel_value _abs_bint(const mpz_class& n) { return mk_bint(abs(n)); }
zel_value _abs_float(double x) { return mk_float(std::fabs(x)); }

// === Order comparisons ========================================================================

#define ZEL_ORDER(NAME, OP, SYM)                                                               \
  zel_value _##NAME##_int_int(int32_t a, int32_t b) { return mk_bool(a OP b); }               \
  zel_value _##NAME##_int_bint(int32_t a, const mpz_class& b) {                               \
    return mk_bool(cmp(big(a), b) OP 0);                                                       \
  }                                                                                            \
  zel_value _##NAME##_int_float(int32_t a, double b) { return mk_bool(double(a) OP b); }      \
  zel_value _##NAME##_bint_int(const mpz_class& a, int32_t b) {                               \
    return mk_bool(cmp(a, big(b)) OP 0);                                                       \
  }                                                                                            \
  zel_value _##NAME##_bint_bint(const mpz_class& a, const mpz_class& b) {                     \
    return mk_bool(cmp(a, b) OP 0);                                                            \
  }                                                                                            \
  zel_value _##NAME##_bint_float(const mpz_class& a, double b) {                              \
    return mk_bool(to_double(a) OP b);                                                         \
  }                                                                                            \
  zel_value _##NAME##_float_int(double a, int32_t b) { return mk_bool(a OP double(b)); }      \
  zel_value _##NAME##_float_bint(double a, const mpz_class& b) {                              \
    return mk_bool(a OP to_double(b));                                                         \
  }                                                                                            \
  zel_value _##NAME##_float_float(double a, double b) { return mk_bool(a OP b); }             \
  zel_value _##NAME##_string_string(const std::string& a, const std::string& b) {             \
    return mk_bool(a.compare(b) OP 0); /* bytes compared unsigned */                           \
  }                                                                                            \
  zel_value _##NAME##_any_any(const zel_value& a, const zel_value& b) {                       \
    return raise_error("numerical comparaison (" SYM ") between: " + kind(a) + " and " +      \
                       kind(b) + " does not make sense (use 'compare)");                       \
  }

// Each use defines eleven functions. A comparison with NaN is false for all four operators. A bint
// against a float is compared as doubles, so the bint 9007199254740993 is not greater than
// 9007199254740992.0, although its exact value is. The _any_any form does not order its arguments:
// it raises an error that points to 'compare.
ZEL_ORDER(lt, <, "<")
ZEL_ORDER(leq, <=, "<=")
ZEL_ORDER(gt, >, ">")
ZEL_ORDER(geq, >=, ">=")
#undef ZEL_ORDER

// === Maximum and minimum ======================================================================
// Numbers and strings: the first argument when it is at least (at most) the second, else the
// second (so NaN gives the second). Other pairs: the value order, strictly.

#define ZEL_EXTREMUM(NAME, OP, STRICT)                                                         \
  zel_value _##NAME##_int_int(int32_t a, int32_t b) { return mk_int(a OP b ? a : b); }        \
  zel_value _##NAME##_int_bint(int32_t a, const mpz_class& b) {                               \
    return _##NAME##_bint_bint(big(a), b);                                                     \
  }                                                                                            \
  zel_value _##NAME##_int_float(int32_t a, double b) {                                        \
    return _##NAME##_float_float(double(a), b);                                                \
  }                                                                                            \
  zel_value _##NAME##_bint_int(const mpz_class& a, int32_t b) {                               \
    return _##NAME##_bint_bint(a, big(b));                                                     \
  }                                                                                            \
  zel_value _##NAME##_bint_bint(const mpz_class& a, const mpz_class& b) {                     \
    return mk_bint(cmp(a, b) OP 0 ? a : b);                                                    \
  }                                                                                            \
  zel_value _##NAME##_bint_float(const mpz_class& a, double b) {                              \
    return _##NAME##_float_float(to_double(a), b);                                             \
  }                                                                                            \
  zel_value _##NAME##_float_int(double a, int32_t b) {                                        \
    return _##NAME##_float_float(a, double(b));                                                \
  }                                                                                            \
  zel_value _##NAME##_float_bint(double a, const mpz_class& b) {                              \
    return _##NAME##_float_float(a, to_double(b));                                             \
  }                                                                                            \
  zel_value _##NAME##_float_float(double a, double b) { return mk_float(a OP b ? a : b); }    \
  zel_value _##NAME##_string_string(const std::string& a, const std::string& b) {             \
    return mk_string(a.compare(b) OP 0 ? a : b);                                               \
  }                                                                                            \
  zel_value _##NAME##_any_any(const zel_value& a, const zel_value& b) {                       \
    return Dispatch_sig::compare_zel_value(a, b) STRICT 0 ? a : b;                             \
  }

ZEL_EXTREMUM(maximum, >=, >)
ZEL_EXTREMUM(minimum, <=, <)
#undef ZEL_EXTREMUM

// === Exact order with bints ===================================================================

zel_value _compareZelVal_int_bint(int32_t a, const mpz_class& b) {
  return mk_int(Bignum::compare(big(a), b));
}
zel_value _compareZelVal_bint_int(const mpz_class& a, int32_t b) {
  return mk_int(Bignum::compare(a, big(b)));
}
zel_value _compareZelVal_bint_bint(const mpz_class& a, const mpz_class& b) {
  return mk_int(Bignum::compare(a, b));
}
zel_value _compareZelVal_bint_float(const mpz_class& a, double b) {
  // total_order replaces the plain operators so that NaN has a fixed place, below each bint; the
  // conversion to double can still make a large bint equal to a nearby float.
  return mk_int(total_order(to_double(a), b));
}
zel_value _compareZelVal_float_bint(double a, const mpz_class& b) {
  return mk_int(total_order(a, to_double(b)));
}

// === Elementary functions =====================================================================

#define ZEL_ELEMENTARY(NAME)                                                                   \
  zel_value _##NAME##_int(int32_t n) { return mk_float(std::NAME(double(n))); }               \
  zel_value _##NAME##_bint(const mpz_class& n) { return mk_float(std::NAME(to_double(n))); }  \
  zel_value _##NAME##_float(double x) { return mk_float(std::NAME(x)); }

// Each use defines the int, bint and float forms, all with a float result: the sqrt of the int 4
// is 2.0. Arguments outside the function's domain raise no error and yield what the C library
// gives, NaN for log(-1) and minus infinity for log(0).
ZEL_ELEMENTARY(exp)
ZEL_ELEMENTARY(asin)
ZEL_ELEMENTARY(atan)
ZEL_ELEMENTARY(cos)
ZEL_ELEMENTARY(cosh)
ZEL_ELEMENTARY(log)
ZEL_ELEMENTARY(log10)
ZEL_ELEMENTARY(sin)
ZEL_ELEMENTARY(sinh)
ZEL_ELEMENTARY(sqrt)
ZEL_ELEMENTARY(tan)
ZEL_ELEMENTARY(tanh)
#undef ZEL_ELEMENTARY

zel_value _acos_int(int32_t n) { return mk_float(std::acos(double(n))); }
zel_value _acos_float(double x) { return mk_float(std::acos(x)); }

// The first argument is the ordinate, the second the abscissa, and both signs choose the quadrant:
// (1, -1) gives 3 pi / 4, about 2.356, where atan(1 / -1) would give -0.785.
zel_value _atan2_int_int(int32_t a, int32_t b) {
  return mk_float(std::atan2(double(a), double(b)));
}
zel_value _atan2_int_float(int32_t a, double b) { return mk_float(std::atan2(double(a), b)); }
zel_value _atan2_bint_bint(const mpz_class& a, const mpz_class& b) {
  return mk_float(std::atan2(to_double(a), to_double(b)));
}
zel_value _atan2_bint_float(const mpz_class& a, double b) {
  return mk_float(std::atan2(to_double(a), b));
}
zel_value _atan2_float_int(double a, int32_t b) { return mk_float(std::atan2(a, double(b))); }
zel_value _atan2_float_bint(double a, const mpz_class& b) {
  return mk_float(std::atan2(a, to_double(b)));
}
zel_value _atan2_float_float(double a, double b) { return mk_float(std::atan2(a, b)); }

// Rounding: an int when the result fits, else the exact bint; no integer for inf and NaN.
zel_value _ceil_float(double x) { return integral_of("ceil", std::ceil(x)); }
// Rounds down for negative numbers too: -2.5 gives -3, where _intof_float gives -2.
zel_value _floor_float(double x) { return integral_of("floor", std::floor(x)); }

// === Binomials ================================================================================

zel_value _cnp_int_int(int32_t n, int32_t p) { return _cnp_bint_bint(big(n), big(p)); }
zel_value _cnp_int_bint(int32_t n, const mpz_class& p) { return _cnp_bint_bint(big(n), p); }
zel_value _cnp_bint_int(const mpz_class& n, int32_t p) { return _cnp_bint_bint(n, big(p)); }
zel_value _cnp_bint_bint(const mpz_class& n, const mpz_class& p) {
  return mk_bint(Auxfct::good_cnp_big_int(n, p));
}
zel_value _anp_int_int(int32_t n, int32_t p) { return _anp_bint_bint(big(n), big(p)); }
zel_value _anp_int_bint(int32_t n, const mpz_class& p) { return _anp_bint_bint(big(n), p); }
zel_value _anp_bint_int(const mpz_class& n, int32_t p) { return _anp_bint_bint(n, big(p)); }
zel_value _anp_bint_bint(const mpz_class& n, const mpz_class& p) {
  return mk_bint(Auxfct::good_anp_big_int(n, p));
}

// === Truth, size, emptiness and folding of scalars ============================================

zel_value _val2bool_undef(const std::string&) { return v_false; }
zel_value _val2bool_int(int32_t n) { return mk_bool(n != 0); }
zel_value _val2bool_bint(const mpz_class& n) { return mk_bool(sgn(n) != 0); }
zel_value _val2bool_bool(bool b) { return mk_bool(b); }
zel_value _val2bool_float(double x) { return mk_bool(x != 0.0); }  // NaN is true
zel_value _val2bool_string(const std::string& s) { return mk_bool(!s.empty()); }
// Symbols are false whatever their name, as are functions and undef values, so this conversion
// cannot serve to test that a symbol is present.
zel_value _val2bool_symbol(const std::string&) { return v_false; }
zel_value _val2bool_funct(Fn*) { return v_false; }

// A scalar has no element count, so each kind answers a fixed negative number that no real count
// can equal. The value does not identify the kind: bint and symbol both give -11.
zel_value _size_undef(const std::string&) { return mk_int(-1); }
zel_value _size_int(int32_t) { return mk_int(-2); }
zel_value _size_bint(const mpz_class&) { return mk_int(-11); }
zel_value _size_bool(bool) { return mk_int(-3); }
zel_value _size_float(double) { return mk_int(-4); }
zel_value _size_string(const std::string&) { return mk_int(-5); }
zel_value _size_symbol(const std::string&) { return mk_int(-11); }
zel_value _size_funct(Fn*) { return mk_int(-6); }

zel_value _empty_any(const zel_value&) { return mk_undef("empty is undefined on a scalar"); }

// f(n, f(n-1, ... f(1, z))), computed from the inside out.
zel_value _fold_funct_any_int(Fn* f, const zel_value& z, int32_t n) {
  if (n < 0) return raise_error(sprintf_string("fold: negative count %d", n));
  zel_value acc = z;
  for (int32_t i = 1; i <= n; ++i) {
    // Polled on each turn because n may reach 1073741823, and the loop would otherwise offer no
    // point of its own to stop at.
    Global::poll_interrupt();
    // The counter goes first and the accumulator second: with n = 2 this computes f(1, z), then
    // f(2, f(1, z)).
    acc = app_2(f, mk_int(i), acc);
  }
  return acc;
}
zel_value _fold_funct_any_float(Fn* f, const zel_value& z, double x) {
  // The fraction is dropped toward zero: 2.9 folds twice, and -0.5 folds zero times instead of
  // counting as negative.
  const double t = std::trunc(x);
  // Written as a negated test so that NaN, for which both comparisons are false, is refused too;
  // the cast below needs this, as converting an out-of-range double to int32_t is undefined
  // behaviour.
  if (!(t >= min_int && t <= max_int))
    return raise_error(sprintf_string("fold: the count %f is not an int", x));
  return _fold_funct_any_int(f, z, static_cast<int32_t>(t));
}

// === Conversions ==============================================================================

zel_value _intof_int(int32_t n) { return mk_int(n); }
zel_value _intof_bint(const mpz_class& n) {
  std::optional<int32_t> r = Bignum::to_int31(n);
  if (!r) return mk_undef("Scalar: _intof_bint: too big to be cast as an int");
  return mk_int(*r);
}
zel_value _intof_float(double x) {
  const double t = std::trunc(x);
  // NaN is tested first to get its own reason; the range test below would refuse it as well, but
  // call it too big. Infinity falls to the range test.
  if (std::isnan(t)) return mk_undef("Scalar: _intof_float: nan cannot be cast as an int");
  if (!(t >= min_int && t <= max_int))
    return mk_undef("Scalar: _intof_float: too big to be cast as an int");
  return mk_int(static_cast<int64_t>(t));
}
zel_value _intof_string(const std::string& s) {
  std::optional<int32_t> r = parse_int31(s);
  if (!r) return mk_undef("int_of_string failed");
  return mk_int(*r);
}

zel_value _bintof_int(int32_t n) { return mk_bint(big(n)); }
zel_value _bintof_bint(const mpz_class& n) { return mk_bint(n); }
// Truncated toward zero, exactly, whatever the magnitude.
zel_value _bintof_float(double x) {
  // Infinity and NaN give no integer and end as undef, where ceil and floor raise an error for the
  // same values.
  std::optional<mpz_class> r = Bignum::of_double(x);
  if (!r) return mk_undef(sprintf_string("Scalar: _bintof_float: %f cannot be cast as a bint", x));
  return mk_bint(std::move(*r));
}
zel_value _bintof_string(const std::string& s) {
  std::optional<mpz_class> r = parse_bint(s);
  if (!r) return mk_undef(s + " failed");
  return mk_bint(std::move(*r));
}

zel_value _floatof_int(int32_t n) { return mk_float(n); }
zel_value _floatof_bint(const mpz_class& n) { return mk_float(to_double(n)); }
zel_value _floatof_float(double x) { return mk_float(x); }
zel_value _floatof_string(const std::string& s) {
  std::string t;
  t.reserve(s.size());
  // Underscores are removed wherever they stand, even a leading one, so "_1_5" reads as 15.0;
  // parse_int31 is stricter.
  for (char c : s)
    if (c != '_') t += c;
  char* end = nullptr;
  const double x = std::strtod(t.c_str(), &end);
  // strtod stops at the first character it cannot use, so end must reach the end of t: "1.5x"
  // fails. The empty text needs its own test, because there end equals the end as well. Forms
  // strtod knows, such as "inf", "nan" and hexadecimal floats, are accepted.
  if (t.empty() || end != t.c_str() + t.size()) return mk_undef("float_of_string failed");
  return mk_float(x);
}

zel_value _whatfloat_float(double x) {
  switch (std::fpclassify(x)) {
    case FP_NORMAL: return mk_symbol("ieee_normal");
    case FP_SUBNORMAL: return mk_symbol("ieee_subnormal");
    case FP_ZERO: return mk_symbol("ieee_zero");
    case FP_INFINITE: return mk_symbol("ieee_infinity");
    default: return mk_symbol("nan");
  }
}

// === Strings ==================================================================================

zel_value _stringlength_string(const std::string& s) {
  // Counts bytes, as do the indices of the builtins below: a two-byte UTF-8 letter has length 2.
  return mk_int(static_cast<int64_t>(s.size()));
}

zel_value _stringget_string_int(const std::string& s, int32_t i) {
  // Valid indices are 0..length-1, so the empty string has none; the result is a one-byte string,
  // as there is no character kind among the scalars.
  if (i < 0 || static_cast<size_t>(i) >= s.size())
    return mk_undef("string_get: index out of bounds");
  return mk_string(std::string(1, s[static_cast<size_t>(i)]));
}

zel_value _stringmake_int_string(int32_t n, const std::string& c) {
  // Tested first, since c[0] is the byte repeated: 3 and "ab" give "aaa". A count of 0 gives the
  // empty string.
  if (c.empty()) return mk_undef("string_make: index out of bounds");
  if (n < 0) return mk_undef("string_make: String.create");
  return mk_string(std::string(static_cast<size_t>(n), c[0]));
}

zel_value _stringsub_string_int_int(const std::string& s, int32_t start, int32_t len) {
  // start may equal the length when len is 0, which gives the empty string; "hello", 1, 3 gives
  // "ell". The sum is widened so that two large values cannot overflow it and pass the test.
  if (start < 0 || len < 0 || int64_t{start} + len > static_cast<int64_t>(s.size()))
    return mk_undef("string_sub: String.sub");
  return mk_string(s.substr(static_cast<size_t>(start), static_cast<size_t>(len)));
}

zel_value _stringindex_string_string(const std::string& s, const std::string& c) {
  if (auto e = check_char("string_index", c)) return *e;
  const int64_t k = index_from(s, 0, c[0]);
  // Absence is an undef value, not -1, so a caller has to test the kind of the result before using
  // it as an index.
  return k < 0 ? not_occurring("string_index: char ", c[0]) : mk_int(k);
}
zel_value _stringrindex_string_string(const std::string& s, const std::string& c) {
  if (auto e = check_char("string_rindex", c)) return *e;
  const int64_t k = rindex_from(s, static_cast<int64_t>(s.size()) - 1, c[0]);
  return k < 0 ? not_occurring("string_rindex: char ", c[0]) : mk_int(k);
}
// A forward search may start at 0..length, a backward one at -1..length-1.
zel_value _stringindexfrom_string_int_string(const std::string& s, int32_t i,
                                             const std::string& c) {
  if (auto e = check_char("string_index_from", c)) return *e;
  if (auto e = check_start("string_index_from", s, i, 0, 0)) return *e;
  const int64_t k = index_from(s, i, c[0]);
  return k < 0 ? not_occurring("string_index_from: char ", c[0]) : mk_int(k);
}
zel_value _stringrindexfrom_string_int_string(const std::string& s, int32_t i,
                                              const std::string& c) {
  if (auto e = check_char("string_rindex_from", c)) return *e;
  // A start of -1 is accepted and finds nothing, so a loop that steps left from a hit at index 0
  // ends with undef instead of an error.
  if (auto e = check_start("string_rindex_from", s, i, -1, -1)) return *e;
  const int64_t k = rindex_from(s, i, c[0]);
  return k < 0 ? not_occurring("string_rindex_from: char ", c[0]) : mk_int(k);
}

zel_value _stringcontains_string_string(const std::string& s, const std::string& c) {
  if (auto e = check_char("string_contains", c)) return *e;
  return mk_bool(index_from(s, 0, c[0]) >= 0);
}
zel_value _stringcontainsfrom_string_int_string(const std::string& s, int32_t i,
                                                const std::string& c) {
  if (auto e = check_char("string_contains_from", c)) return *e;
  if (auto e = check_start("string_contains_from", s, i, 0, 0)) return *e;
  return mk_bool(index_from(s, i, c[0]) >= 0);
}
zel_value _stringrcontainsfrom_string_int_string(const std::string& s, int32_t i,
                                                 const std::string& c) {
  if (auto e = check_char("string_rcontains_from", c)) return *e;
  // Here -1 is refused, unlike in _stringrindexfrom_string_int_string: the range is 0..length-1,
  // so with the empty string each start raises an error.
  if (auto e = check_start("string_rcontains_from", s, i, 0, -1)) return *e;
  return mk_bool(rindex_from(s, i, c[0]) >= 0);
}

zel_value _undef2string_undef(const std::string& reason) { return mk_string(reason); }
zel_value _string2undef_string(const std::string& s) { return mk_undef(s); }

// === Symbols ==================================================================================

// One counter for both cases, incremented by every call.
zel_value _gensym_symbol(const std::string& s) {
  ++gensym_counter;
  return mk_symbol(s + std::to_string(gensym_counter));
}
zel_value _gensym_string(const std::string& s) {
  // Incremented before the test below, so a call refused for an empty prefix still uses up a
  // number.
  ++gensym_counter;
  if (s.empty()) return raise_error("gensym: empty string given as a prefix");
  const std::string text = s[0] == '`' ? s : "`" + s;
  return mk_symbol(text + std::to_string(gensym_counter));
}

// The pieces between "_" (or the backquote), scanned from the end; one trailing "_" is skipped
// and bytes before the first cut are dropped.
zel_value _split_symbol(const std::string& t) {
  std::vector<zel_value> pieces;
  size_t end = t.size();
  // A trailing underscore would otherwise yield an empty last piece: `a_ splits into `a alone,
  // while `a__ still yields a bare backquote after `a.
  if (end > 0 && t[end - 1] == '_') --end;
  size_t len = 0;
  for (size_t i = end; i-- > 0;) {
    if (t[i] == '_' || t[i] == '`') {
      // The substring is the run just passed over. For `a_b the cut at index 2 gives `b, then the
      // cut at the backquote at index 0 gives `a; the return below puts them back in reading
      // order.
      pieces.push_back(mk_symbol("`" + t.substr(i + 1, len)));
      len = 0;
    } else {
      ++len;
    }
  }
  return Core_seq::make_seq(std::vector<zel_value>(pieces.rbegin(), pieces.rend()));
}

// === Random numbers ===========================================================================

zel_value _random_int(int32_t n) {
  // uniform_below divides by its bound, so zero must not reach it; an accepted n gives 0..n-1.
  if (n <= 0) return raise_error(sprintf_string("random: the bound %d is not positive", n));
  return mk_int(uniform_below(static_cast<uint32_t>(n)));
}
zel_value _random_bool(bool) { return mk_bool(rand31() >> 30); }
zel_value _random_float(double x) { return mk_float(x * uniform_unit()); }
zel_value _random_string(const std::string& s) {
  const int m = Global::random_string_max_length;
  // The length itself is random, 0..m with both ends possible, hence the + 1; a limit of 0 or less
  // gives the empty string.
  const uint32_t n = m > 0 ? uniform_below(static_cast<uint32_t>(m) + 1) : 0;
  // Keeps a bound of 0 away from uniform_below. An empty s with a drawn length of 0 passes and
  // gives the empty string.
  if (n > 0 && s.empty()) return raise_error("random: no character to draw from an empty string");
  std::string r(n, '\0');
  // Capped at 2^31, the largest bound uniform_below can serve; bytes beyond that position are not
  // drawn.
  const auto len = static_cast<uint32_t>(std::min<size_t>(s.size(), 0x80000000u));
  for (char& c : r) c = s[uniform_below(len)];
  return mk_string(std::move(r));
}

zel_value _rngname_any(const zel_value&) { return mk_string(Gsl_random::rng_name()); }
zel_value _rngdefaultseed_any(const zel_value&) { return native(Gsl_random::rng_default_seed()); }
// Stores the default seed and re-seeds the shared generator with it.
zel_value _rngsetseed_int(int32_t s) {
  // Going through long first sign-extends, so -1 becomes the largest unsigned long; the returned
  // value is the stored seed cut to 31 bits by native.
  const auto seed = static_cast<unsigned long>(static_cast<long>(s));
  Gsl_random::rng_set_default_seed(seed);
  Gsl_random::rng_seed(seed);
  return native(Gsl_random::rng_default_seed());
}
zel_value _rngmin_any(const zel_value&) { return native(Gsl_random::rng_min()); }
zel_value _rngmax_any(const zel_value&) { return native(Gsl_random::rng_max()); }
// Prints the raw value and returns its 32-bit pattern read as a signed integer.
zel_value _rngget_any(const zel_value&) {
  const unsigned long v = Gsl_random::rng_get();
  Channel::out().printf("%lu\n", v);
  Channel::out().flush();
  // A float holds each 32-bit value exactly, where an int would keep 31 bits. 4294967295 is
  // printed as such but returned as -1.0.
  return mk_float(static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v))));
}
zel_value _rnguniform_any(const zel_value&) { return mk_float(Gsl_random::rng_uniform()); }
zel_value _rnguniformpos_any(const zel_value&) { return mk_float(Gsl_random::rng_uniformpos()); }
zel_value _rnguniformint_int(int32_t n) {
  // The bound may not exceed the spread of the generator's raw values, which is checked before the
  // draw. n <= 0 is tested first because the cast to unsigned long would not keep the sign.
  const unsigned long range = Gsl_random::rng_max() - Gsl_random::rng_min();
  if (n <= 0 || static_cast<unsigned long>(n) > range)
    return raise_error(
        sprintf_string("rng_uniformint: the bound %d is outside 1..%lu", n, range));
  return native(Gsl_random::rng_uniform_int(static_cast<unsigned long>(n)));
}

zel_value _qrngmake_string_int(const std::string& name, int32_t dim) {
  try {
    // The returned int is the index that the other qrng builtins take.
    return mk_int(Gsl_random::make(name, dim));
  } catch (const Not_found&) {
    return raise_error("illegal dimension in qrngmake");
  }
}
zel_value _qrnginit_int(int32_t i) {
  return with_qrng_index([&] {
    Gsl_random::init(i);
    // This undef is the normal result of a successful call; a wrong index ends in the error of
    // with_qrng_index instead.
    return mk_undef("qrng_init");
  });
}
zel_value _qrngget_int(int32_t i) {
  return with_qrng_index([&] { return float_seq(Gsl_random::get(i)); });
}
zel_value _qrngsample_int(int32_t i) {
  return with_qrng_index([&] { return float_seq(Gsl_random::sample(i)); });
}
zel_value _qrngname_int(int32_t i) {
  return with_qrng_index([&] { return mk_string(Gsl_random::name(i)); });
}
zel_value _qrngdimension_int(int32_t i) {
  return with_qrng_index([&] { return mk_int(Gsl_random::dimension(i)); });
}

// === Kind predicates ==========================================================================

#define ZEL_PREDICATE(NAME, KIND, PARAM)                                                       \
  zel_value _##NAME##Predicate_##NAME(PARAM) { return v_true; }                                \
  zel_value _##NAME##Predicate_any(const zel_value& v) { return mk_bool(v.kind() == Kind::KIND); }

// Each use defines two functions. The one for the matching kind returns true without a test, as
// its parameter type already fixes the kind; the _any form compares the tag, so it too answers
// true for a value of that kind.
ZEL_PREDICATE(bint, Bint, const mpz_class&)
ZEL_PREDICATE(bool, Bool, bool)
ZEL_PREDICATE(float, Float, double)
ZEL_PREDICATE(funct, Funct, Fn*)
ZEL_PREDICATE(int, Int, int32_t)
ZEL_PREDICATE(string, String, const std::string&)
ZEL_PREDICATE(symbol, Symbol, const std::string&)
ZEL_PREDICATE(undef, Undef, const std::string&)
#undef ZEL_PREDICATE

}  // namespace zel::Scalar
