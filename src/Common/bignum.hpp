// Bignum: the big-integer facade over GMP: Euclidean division, exact conversions to and from
// doubles and 31-bit ints, and powers bounded in size.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>

namespace zel::Bignum {

// Results larger than this many bits are refused (GMP aborts the process well beyond it).
constexpr uint64_t max_result_bits = uint64_t{1} << 32;

// Euclidean division: a = b*q + r with 0 <= r < |b|. The divisor must not be zero.
mpz_class ediv(const mpz_class& a, const mpz_class& b);
mpz_class emod(const mpz_class& a, const mpz_class& b);

// The nearest double, ties to even; beyond the double range an infinity of the right sign.
double to_double(const mpz_class& a);

// The double truncated toward zero, exactly; nothing for an infinity or a NaN.
std::optional<mpz_class> of_double(double d);

// The int of the 31-bit range, when the value lies in it.
bool fits_int31(const mpz_class& a);
std::optional<int32_t> to_int31(const mpz_class& a);

// a to the power n (n >= 0); nothing when the result would exceed `max_result_bits`.
std::optional<mpz_class> pow(const mpz_class& a, const mpz_class& n);

// Three-way comparison as -1, 0 or 1.
int compare(const mpz_class& a, const mpz_class& b);

}  // namespace zel::Bignum
