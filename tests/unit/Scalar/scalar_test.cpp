// Tests of the scalar builtins: arithmetic across kinds, comparisons, conversions, strings,
// symbols, truth and folding, and the random-number builtins.
#include "Scalar/scalar.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <set>
#include <stdexcept>

#include "../support.hpp"
#include "Common/bignum.hpp"
#include "Libs/gsl_random.hpp"
#include "Seq/core_seq.hpp"
#include "dispatch_sig.hpp"

namespace zel {
namespace {

using namespace Scalar;
using Valeur::mk_float;
using Valeur::mk_int;
using Valeur::mk_string;
using Valeur::mk_symbol;

const double nan_ = std::numeric_limits<double>::quiet_NaN();
const double inf_ = std::numeric_limits<double>::infinity();
// Needed for bints beyond the range of a C++ literal. Small bint arguments in the tables are
// written as plain integers and convert to mpz_class implicitly.
mpz_class Z(const std::string& digits) { return mpz_class(digits, 10); }

// A value as "kind:payload"; floats with every digit, sequences element by element.
std::string show(const zel_value& v) {
  // The kind prefix keeps apart values that would print alike: int:1, bint:1 and float:1 are three
  // different results. The tables depend on this to check the result kind along with the number.
  switch (v.kind()) {
    case Kind::Undef: return "undef:" + Valeur::to_undef(v);
    case Kind::Int: return "int:" + std::to_string(Valeur::to_int(v));
    case Kind::Bint: return "bint:" + Valeur::to_bint(v).get_str();
    case Kind::Bool: return Valeur::to_bool(v) ? "bool:true" : "bool:false";
    case Kind::Float: {
      // 17 significant digits are enough to tell any two different doubles apart, so comparing the
      // texts is as strict as comparing the values, and -0.0 shows as -0. NaN is written by hand
      // because its printed sign can vary.
      const double x = Valeur::to_float(v);
      return std::isnan(x) ? "float:nan" : "float:" + sprintf_string("%.17g", x);
    }
    case Kind::String: return "string:" + Valeur::to_string(v);
    case Kind::Symbol: return "symbol:" + Valeur::to_symbol(v);
    // Elements are shown recursively and followed by a semicolon, the last one included, so an
    // empty sequence is seq[] and a sequence holding one empty string is seq[string:;].
    case Kind::Seq: {
      std::string s = "seq[";
      for (const zel_value& x : Core_seq::elements(v)) s += show(x) + ";";
      return s + "]";
    }
    default: return Valeur::constructor_string(v);
  }
}

// Runs f with errors neither printed nor raised: the default handler's undef value comes back.
zel_value under_handler(const std::function<zel_value()>& f) {
  // Both flags are globals that outlive the call, so their old values are kept and put back on the
  // normal path and on the exception path alike. Without that, a later test expecting the raising
  // policy, such as the EXPECT_THROW on a division by zero, would run under the quiet one.
  const bool abort = Global::abort_on_error, silent = Global::silent_error;
  Global::abort_on_error = false;
  Global::silent_error = true;
  zel_value r;
  try {
    r = f();
  } catch (...) {
    // An exception can still come out of f, for example the std::logic_error of a callback that
    // must not be called. It is passed on after the flags are restored, so the test fails instead
    // of hiding it.
    Global::abort_on_error = abort;
    Global::silent_error = silent;
    throw;
  }
  Global::abort_on_error = abort;
  Global::silent_error = silent;
  return r;
}

// The expression is stored as a closure and not as a value, because it has to be evaluated while
// under_handler has the error flags changed. The line number leads from a failure message back to
// the row of the table.
struct Case {
  std::function<zel_value()> run;
  std::string expected;
  int line;
};
// The closure captures by reference, which is enough because check_all runs the cases before the
// calling statement ends, while the locals they name still exist. The commas of a builtin call sit
// inside its parentheses, so the macro still sees two arguments.
#define CASE(expr, expected) Case{[&]() -> zel_value { return expr; }, expected, __LINE__}

void check_all(const std::vector<Case>& cases) {
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports the failing rows of a table
  // together.
  for (const Case& c : cases)
    EXPECT_EQ(show(under_handler(c.run)), c.expected) << "line " << c.line;
}

class ScalarTest : public testing::Test {
 protected:
  // Runs once, before the first test of the suite, so state such as the gensym counter and the
  // seed of the shared generator carries over from one test to the next. The capture keeps what
  // entry() may print out of the test output.
  static void SetUpTestSuite() {
    test::init_units();
    test::capture([] { Gsl_random::entry(); });
  }
};

TEST_F(ScalarTest, IntArithmeticWrapsAt31Bits) {
  // Ints run from -2^30 to 2^30 - 1 and results are taken modulo 2^31: 1073741823 + 1 = 2^30
  // becomes 2^30 - 2^31 = -2^30, and 65536 * 32768 = 2^31 becomes 0. The smallest int has no
  // positive counterpart, so its absolute value and its quotient by -1 wrap back to itself.
  // Division truncates toward zero, so -7 / 2 is -3 with remainder -1. A negative exponent gives a
  // float, even where the result is whole.
  check_all({
      CASE(_add_int_int(1073741823, 1), "int:-1073741824"),
      CASE(_sub_int_int(-1073741824, 1), "int:1073741823"),
      CASE(_mult_int_int(65536, 32768), "int:0"),
      CASE(_mult_int_int(-3, 7), "int:-21"),
      CASE(_div_int_int(-7, 2), "int:-3"),
      CASE(_div_int_int(-1073741824, -1), "int:-1073741824"),
      CASE(_modulo_int_int(-7, 2), "int:-1"),
      CASE(_modulo_int_int(7, -2), "int:1"),
      CASE(_succ_int(1073741823), "int:-1073741824"),
      CASE(_abs_int(-1073741824), "int:-1073741824"),
      CASE(_abs_int(-5), "int:5"),
      CASE(_power_int_int(2, 10), "int:1024"),
      CASE(_power_int_int(2, 30), "int:-1073741824"),
      CASE(_power_int_int(3, 0), "int:1"),
      CASE(_power_int_int(-3, 3), "int:-27"),
      CASE(_power_int_int(2, -1), "float:0.5"),
      CASE(_power_int_int(0, -1), "float:inf"),
      CASE(_power_int_int(1, -1073741824), "float:1"),
  });
}

TEST_F(ScalarTest, MixedKindArithmetic) {
  // Bint division differs from int division on negative operands: -7 = 2 * (-4) + 1 here, against
  // -3 and -1 for ints. The pow and power families also differ on floats. The pow results are
  // those of exp(y * log x), hence 7.9999999999999982 for 2 cubed and NaN for a negative base or
  // for 0 to the 0, while power gives exactly 8. A base of -1 has a small result even for an
  // exponent of 10^20 + 1, so it is not refused as too large.
  check_all({
      // int with bint is exact in bint
      CASE(_add_int_bint(1073741823, 1), "bint:1073741824"),
      CASE(_mult_bint_int(Z("123456789012345678901234567890"), 10),
           "bint:1234567890123456789012345678900"),
      CASE(_sub_int_bint(0, Z("1073741824")), "bint:-1073741824"),
      // with a float, the integer is converted
      CASE(_add_int_float(1, 0.5), "float:1.5"),
      CASE(_mult_bint_float(Z("9007199254740993"), 1.0), "float:9007199254740992"),
      CASE(_sub_float_bint(0.5, 2), "float:-1.5"),
      CASE(_div_float_int(1.0, 0), "float:inf"),
      CASE(_div_int_float(-1, 0.0), "float:-inf"),
      CASE(_modulo_float_int(7.5, 2), "float:1.5"),
      CASE(_modulo_bint_float(-7, 2.0), "float:-1"),
      // Euclidean division of bints: the remainder is never negative
      CASE(_div_bint_bint(-7, 2), "bint:-4"),
      CASE(_modulo_bint_bint(-7, 2), "bint:1"),
      CASE(_div_bint_bint(-7, -2), "bint:4"),
      CASE(_modulo_bint_int(-7, -2), "bint:1"),
      CASE(_div_int_bint(7, -2), "bint:-3"),
      CASE(_modulo_int_bint(7, -2), "bint:1"),
      // the two powers
      CASE(_pow_int_int(2, 10), "bint:1024"),
      CASE(_pow_int_int(2, 100), "bint:1267650600228229401496703205376"),
      CASE(_pow_int_int(2, -1), "float:" + sprintf_string("%.17g", std::exp(-std::log(2.0)))),
      CASE(_pow_float_int(2.0, 3), "float:7.9999999999999982"),
      CASE(_pow_float_int(-2.0, 2), "float:nan"),
      CASE(_pow_float_int(0.0, 0), "float:nan"),
      CASE(_pow_bint_bint(-1, Z("100000000000000000001")), "bint:-1"),
      CASE(_power_float_int(2.0, 3), "float:8"),
      CASE(_power_bint_int(10, 20), "bint:100000000000000000000"),
      CASE(_power_int_bint(2, -2), "float:0.25"),
      CASE(_succ_bint(Z("1073741823")), "bint:1073741824"),
      CASE(_abs_bint(Z("-99999999999999999999")), "bint:99999999999999999999"),
      CASE(_abs_float(-0.0), "float:0"),
  });
}

TEST_F(ScalarTest, KindMismatchesAndZeroDivisors) {
  // A symbol has no arithmetic, so it serves as the mismatched operand. The message names both
  // kinds in the order of the arguments.
  const zel_value sym = mk_symbol("`a");
  check_all({
      CASE(_add_any_any(mk_int(1), sym), "undef:cannot add a int to a symbol"),
      CASE(_sub_any_any(sym, mk_float(1)), "undef:cannot sub a symbol to a float"),
      CASE(_mult_any_any(Valeur::v_true, sym), "undef:cannot mult a bool to a symbol"),
      CASE(_div_any_any(sym, sym), "undef:cannot div a symbol to a symbol"),
      CASE(_pow_any_any(mk_int(1), mk_string("x")), "undef:cannot power a int to a string"),
      CASE(_modulo_int_int(1, 0), "undef:mod: div by zero"),
      CASE(_modulo_bint_int(1, 0), "undef:mod: div by zero"),
      // division by a zero integer is an error, not a host failure
      CASE(_div_int_int(1, 0), "undef:div: division by zero"),
      CASE(_div_bint_bint(1, 0), "undef:div: division by zero"),
      CASE(_div_int_bint(1, 0), "undef:div: division by zero"),
      // results too large for memory are refused
      CASE(_pow_bint_bint(3, Z("100000000000000000000")), "undef:pow: result too large"),
      CASE(_power_bint_int(Z("1" + std::string(100, '0')), 1073741823),
           "undef:power: result too large"),
  });
  // These calls run outside under_handler and still return: a zero modulus gives an undef as an
  // ordinary result, the same object for ints and bints, and raises nothing. A zero divisor in div
  // does go through the error policy, as the next check shows.
  EXPECT_TRUE(_modulo_int_int(1, 0).same_object(_modulo_bint_bint(1, 0)));
  // With the default policy the error is raised as a language error and printed.
  auto c = test::capture([] { EXPECT_THROW(_div_int_int(1, 0), Global::Erreur); });
  EXPECT_EQ(c.err, "Error: div: division by zero\n");
}

TEST_F(ScalarTest, ComparisonsAcrossKinds) {
  const mpz_class big = Z("9007199254740993");  // 2^53 + 1, rounds to 2^53 as a double
  // With NaN on either side the operators answer false, but compareZelVal has to place it
  // somewhere and puts it below the other numbers. The extrema agree with that order: maximum of
  // NaN and 1 is 1, minimum of 1 and NaN is NaN. In a mixed pair the chosen operand comes back in
  // the wider kind, so the minimum of int 3 and a huge bint is bint:3. A bint is converted before
  // it meets a float, which makes 2^53 + 1 equal to 2^53.
  check_all({
      CASE(_lt_int_int(-1, 0), "bool:true"),
      CASE(_leq_int_float(1, 1.0), "bool:true"),
      CASE(_gt_float_float(nan_, 0.0), "bool:false"),
      CASE(_lt_float_float(nan_, 0.0), "bool:false"),
      CASE(_geq_float_int(nan_, 0), "bool:false"),
      CASE(_lt_int_bint(1073741823, Z("1073741824")), "bool:true"),
      CASE(_gt_bint_int(Z("-1073741825"), -1073741824), "bool:false"),
      CASE(_leq_bint_bint(big, big + 1), "bool:true"),
      CASE(_geq_float_bint(9007199254740992.0, big), "bool:true"),  // after conversion
      CASE(_lt_string_string("ab", "abc"), "bool:true"),
      CASE(_lt_string_string("\xff", "a"), "bool:false"),  // bytes are unsigned
      CASE(_geq_string_string("b", "abc"), "bool:true"),
      CASE(_lt_any_any(mk_int(1), mk_string("a")),
           "undef:numerical comparaison (<) between: int and string does not make sense (use "
           "'compare)"),
      CASE(_geq_any_any(mk_symbol("`a"), mk_int(1)),
           "undef:numerical comparaison (>=) between: symbol and int does not make sense (use "
           "'compare)"),
      // exact order with bints; floats in the total order where NaN is lowest
      CASE(_compareZelVal_int_bint(5, Z("-100000000000000000000")), "int:1"),
      CASE(_compareZelVal_bint_int(5, 5), "int:0"),
      CASE(_compareZelVal_bint_bint(big, big + 1), "int:-1"),
      CASE(_compareZelVal_bint_float(0, nan_), "int:1"),
      CASE(_compareZelVal_float_bint(nan_, 0), "int:-1"),
      CASE(_compareZelVal_bint_float(big, 9007199254740992.0), "int:0"),
      // maximum and minimum
      CASE(_maximum_int_float(1, 2.5), "float:2.5"),
      CASE(_maximum_int_float(1, 1.0), "float:1"),
      CASE(_maximum_float_float(nan_, 1.0), "float:1"),
      CASE(_minimum_float_float(1.0, nan_), "float:nan"),
      CASE(_maximum_int_int(-3, 2), "int:2"),
      CASE(_minimum_int_bint(3, Z("100000000000000000000")), "bint:3"),
      CASE(_maximum_bint_int(Z("100000000000000000000"), 3), "bint:100000000000000000000"),
      CASE(_minimum_float_bint(0.5, 1), "float:0.5"),
      CASE(_maximum_string_string("abc", "b"), "string:b"),
      CASE(_minimum_string_string("abc", "b"), "string:abc"),
  });
}

// Other pairs follow the value order, strictly: on a tie maximum and minimum give the second.
TEST_F(ScalarTest, ExtremaOfOtherKindsFollowTheValueOrder) {
  // The slot is a global shared with other tests, so it is saved here and put back at the end. A
  // failed EXPECT_TRUE does not leave the function, so the restoring line is still reached.
  const auto saved = Dispatch_sig::slot_compareZelVal;
  // A stand-in order: by the text of the values.
  Dispatch_sig::slot_compareZelVal = [](const zel_value& a, const zel_value& b) {
    // Only the sign of the result carries meaning: std::string::compare may return any negative or
    // positive number, not just -1 or 1.
    return mk_int(Valeur::to_symbol(a).compare(Valeur::to_symbol(b)));
  };
  // a and a2 are separate values with the same text. They tie in the order, yet same_object can
  // tell which of the two came back.
  const zel_value a = mk_symbol("`a"), b = mk_symbol("`b"), a2 = mk_symbol("`a");
  EXPECT_TRUE(_maximum_any_any(a, b).same_object(b));
  EXPECT_TRUE(_maximum_any_any(b, a).same_object(b));
  EXPECT_TRUE(_minimum_any_any(b, a).same_object(a));
  EXPECT_TRUE(_maximum_any_any(a, a2).same_object(a2));
  EXPECT_TRUE(_minimum_any_any(a, a2).same_object(a2));
  Dispatch_sig::slot_compareZelVal = saved;
}

TEST_F(ScalarTest, ElementaryFunctionsAndRounding) {
  // The int range decides the result kind of floor and ceil: for 1073741823.5, floor gives the
  // largest int, while ceil gives 2^30, one past it, and so a bint. NaN and the infinities have no
  // integer to round to and give an undef. A domain error such as the square root of -1 is no
  // error here but a NaN. The atan2 case with equal arguments takes its expected digits from the
  // C++ library.
  check_all({
      CASE(_sqrt_int(16), "float:4"),
      CASE(_log_bint(Z("1")), "float:0"),
      CASE(_exp_float(0.0), "float:1"),
      CASE(_acos_int(1), "float:0"),
      CASE(_sqrt_int(-1), "float:nan"),
      CASE(_atan2_int_int(1, 1), "float:" + sprintf_string("%.17g", std::atan2(1.0, 1.0))),
      CASE(_atan2_bint_float(0, -1.0), "float:" + sprintf_string("%.17g", std::numbers::pi)),
      CASE(_ceil_float(1.2), "int:2"),
      CASE(_floor_float(-1.2), "int:-2"),
      CASE(_floor_float(1073741823.5), "int:1073741823"),
      // beyond the int range the rounded value is exact in bint, never truncated
      CASE(_ceil_float(1073741823.5), "bint:1073741824"),
      CASE(_floor_float(-1e20), "bint:-100000000000000000000"),
      CASE(_ceil_float(nan_), "undef:ceil: nan has no integer value"),
      CASE(_floor_float(-inf_), "undef:floor: -inf has no integer value"),
  });
}

TEST_F(ScalarTest, Conversions) {
  // Float to int truncates toward zero, and a value out of range is an error instead of becoming a
  // bint. Decimal text must fit the int range, but text with a base prefix may use all 31 bits and
  // wraps: 0x7FFFFFFF is 2^31 - 1 and reads as -1, whereas 0x80000000 needs a 32nd bit and fails.
  // An underscore is accepted between digits but not in front of them, and a prefix without digits
  // fails.
  check_all({
      CASE(_intof_float(2.9), "int:2"),
      CASE(_intof_float(-2.9), "int:-2"),
      CASE(_intof_float(1e10), "undef:Scalar: _intof_float: too big to be cast as an int"),
      CASE(_intof_float(nan_), "undef:Scalar: _intof_float: nan cannot be cast as an int"),
      CASE(_intof_bint(Z("-1073741824")), "int:-1073741824"),
      CASE(_intof_bint(Z("1073741824")), "undef:Scalar: _intof_bint: too big to be cast as an int"),
      CASE(_intof_string("-42"), "int:-42"),
      CASE(_intof_string("+7"), "int:7"),
      CASE(_intof_string("1_000_000"), "int:1000000"),
      CASE(_intof_string("0x1F"), "int:31"),
      CASE(_intof_string("-0b101"), "int:-5"),
      CASE(_intof_string("0o17"), "int:15"),
      CASE(_intof_string("0x7FFFFFFF"), "int:-1"),
      CASE(_intof_string("1073741823"), "int:1073741823"),
      CASE(_intof_string("-1073741824"), "int:-1073741824"),
      CASE(_intof_string("1073741824"), "undef:int_of_string failed"),
      CASE(_intof_string("0x80000000"), "undef:int_of_string failed"),
      CASE(_intof_string("abc"), "undef:int_of_string failed"),
      CASE(_intof_string("_1"), "undef:int_of_string failed"),
      CASE(_intof_string(""), "undef:int_of_string failed"),
      CASE(_intof_string("0x"), "undef:int_of_string failed"),
      CASE(_bintof_string("123456789012345678901234567890"), "bint:123456789012345678901234567890"),
      CASE(_bintof_string("-0012"), "bint:-12"),
      CASE(_bintof_string("12a"), "undef:12a failed"),
      CASE(_bintof_string("-"), "undef:- failed"),
      CASE(_bintof_float(-2.9), "bint:-2"),
      CASE(_bintof_float(1e20), "bint:100000000000000000000"),
      CASE(_bintof_float(inf_), "undef:Scalar: _bintof_float: inf cannot be cast as a bint"),
      CASE(_bintof_int(-1073741824), "bint:-1073741824"),
      CASE(_floatof_string("1_0.5"), "float:10.5"),
      CASE(_floatof_string("1e3"), "float:1000"),
      CASE(_floatof_string("1e3x"), "undef:float_of_string failed"),
      CASE(_floatof_string(""), "undef:float_of_string failed"),
      CASE(_floatof_int(-1073741824), "float:-1073741824"),
      CASE(_whatfloat_float(0.0), "symbol:ieee_zero"),
      CASE(_whatfloat_float(1.0), "symbol:ieee_normal"),
      CASE(_whatfloat_float(5e-324), "symbol:ieee_subnormal"),
      CASE(_whatfloat_float(-inf_), "symbol:ieee_infinity"),
      CASE(_whatfloat_float(nan_), "symbol:nan"),
  });
}

// Conversion of bints to doubles rounds to nearest, ties to even (GMP alone truncates).
TEST_F(ScalarTest, BintToFloatIsCorrectlyRounded) {
  // Doubles are 2 apart from 2^53 to 2^54 and 4 apart from there to 2^55, so small offsets from
  // these powers select the rounding case. 2^53 + 3 lies halfway between + 2 and + 4 and goes to +
  // 4, whose significand is even. Values of magnitude 2^1024 exceed the largest double and become
  // infinite.
  const mpz_class two53 = mpz_class(1) << 53, two54 = mpz_class(1) << 54;
  struct {
    mpz_class in;
    double out;
  } cases[] = {
      {two53 + 1, 9007199254740992.0},              // tie, to even (down)
      {two53 + 3, 9007199254740996.0},              // tie, to even (up)
      {two54 - 1, 18014398509481984.0},             // above the tie: up
      {two54 + 3, 18014398509481988.0},             // 3/4 ulp: up
      {-(two53 + 3), -9007199254740996.0},
      {(mpz_class(1) << 1024), inf_},
      {-(mpz_class(1) << 1024), -inf_},
      {(mpz_class(1) << 1023) + 1, std::ldexp(1.0, 1023)},
  };
  for (const auto& c : cases) {
    // The comparison is exact, with no tolerance: a result off by one unit in the last place must
    // fail.
    EXPECT_EQ(Bignum::to_double(c.in), c.out) << c.in.get_str();
    // The builtin has to agree with the helper, and the float prefix from show also confirms the
    // kind of its result.
    EXPECT_EQ(show(_floatof_bint(c.in)), show(mk_float(c.out)));
  }
}

TEST_F(ScalarTest, Strings) {
  // Indices count from 0, and a string used as a character stands for its first byte: bz searches
  // for b. A forward search may start at the length itself, 3 for abc, and then finds nothing; a
  // backward index search may likewise start at -1, but rcontains_from refuses -1. In string_make
  // the empty character is reported before the negative length. For string_sub, 1 + 1073741823
  // would wrap to a negative int, and the call must still be refused.
  check_all({
      CASE(_stringlength_string("abc"), "int:3"),
      CASE(_stringget_string_int("abc", 2), "string:c"),
      CASE(_stringget_string_int("abc", 3), "undef:string_get: index out of bounds"),
      CASE(_stringget_string_int("abc", -1), "undef:string_get: index out of bounds"),
      CASE(_stringmake_int_string(3, "xy"), "string:xxx"),
      CASE(_stringmake_int_string(0, "x"), "string:"),
      CASE(_stringmake_int_string(-1, "x"), "undef:string_make: String.create"),
      CASE(_stringmake_int_string(-1, ""), "undef:string_make: index out of bounds"),
      CASE(_stringsub_string_int_int("abcdef", 1, 3), "string:bcd"),
      CASE(_stringsub_string_int_int("abc", 3, 0), "string:"),
      CASE(_stringsub_string_int_int("abc", 2, 2), "undef:string_sub: String.sub"),
      CASE(_stringsub_string_int_int("abc", -1, 1), "undef:string_sub: String.sub"),
      CASE(_stringsub_string_int_int("abc", 1, 1073741823), "undef:string_sub: String.sub"),
      CASE(_stringindex_string_string("abcb", "bz"), "int:1"),
      CASE(_stringindex_string_string("abc", "z"),
           "undef:string_index: char z does not occurs in string"),
      CASE(_stringrindex_string_string("abcb", "b"), "int:3"),
      CASE(_stringrindex_string_string("", "b"),
           "undef:string_rindex: char b does not occurs in string"),
      CASE(_stringindexfrom_string_int_string("abcb", 2, "b"), "int:3"),
      CASE(_stringindexfrom_string_int_string("abc", 3, "a"),
           "undef:string_index_from: char a does not occurs in string"),
      CASE(_stringrindexfrom_string_int_string("abcb", 2, "b"), "int:1"),
      CASE(_stringrindexfrom_string_int_string("abc", -1, "a"),
           "undef:string_rindex_from: char a does not occurs in string"),
      CASE(_stringcontains_string_string("abc", "c"), "bool:true"),
      CASE(_stringcontainsfrom_string_int_string("abc", 1, "a"), "bool:false"),
      CASE(_stringrcontainsfrom_string_int_string("abc", 0, "a"), "bool:true"),
      CASE(_undef2string_undef("why"), "string:why"),
      CASE(_string2undef_string("why"), "undef:why"),
      // what the text leaves open fails through the error policy
      CASE(_stringindex_string_string("abc", ""),
           "undef:string_index: empty string given as a character"),
      CASE(_stringcontains_string_string("abc", ""),
           "undef:string_contains: empty string given as a character"),
      CASE(_stringindexfrom_string_int_string("abc", 4, "a"),
           "undef:string_index_from: start index 4 outside the string of length 3"),
      CASE(_stringrindexfrom_string_int_string("abc", 3, "a"),
           "undef:string_rindex_from: start index 3 outside the string of length 3"),
      CASE(_stringcontainsfrom_string_int_string("abc", -1, "a"),
           "undef:string_contains_from: start index -1 outside the string of length 3"),
      CASE(_stringrcontainsfrom_string_int_string("abc", -1, "a"),
           "undef:string_rcontains_from: start index -1 outside the string of length 3"),
      // string + any prints the other value unformatted
      CASE(_add_string_any("a", mk_int(1)), "string:a1"),
      CASE(_add_any_string(mk_int(1), "a"), "string:1a"),
      CASE(_add_any_string(mk_float(1.5), "|"), "string:1.500000|"),
      CASE(_add_string_any("", Valeur::mk_bint(Z("-12"))), "string:-12"),
      CASE(_add_string_any("u", Valeur::v_undef), "string:u<undef>"),
      CASE(_add_string_any("u", Valeur::mk_undef("x")), "string:u<undef: x>"),
      CASE(_add_any_string(Valeur::v_false, "!"), "string:false!"),
      CASE(_add_string_any("s", mk_symbol("`a")), "string:s`a"),
      CASE(_add_string_string("ab", "cd"), "string:abcd"),
  });
}

TEST_F(ScalarTest, Symbols) {
  // Splitting undoes the joining of symbols: the text is cut at underscores and the pieces carry a
  // backquote again. An empty piece in the middle is kept as a bare backquote, but one at the end
  // is dropped. The piece before the first underscore loses its first character, so x_y has
  // nothing left of x and yields just `y.
  check_all({
      CASE(_add_symbol_symbol("`a", "`b"), "symbol:`a_b"),
      CASE(_split_symbol("`a_b_c"), "seq[symbol:`a;symbol:`b;symbol:`c;]"),
      CASE(_split_symbol("`a_b_"), "seq[symbol:`a;symbol:`b;]"),
      CASE(_split_symbol("`a__b"), "seq[symbol:`a;symbol:`;symbol:`b;]"),
      CASE(_split_symbol("x_y"), "seq[symbol:`y;]"),
      CASE(_split_symbol(""), "seq[]"),
  });
  // One counter for both cases, so the numbers follow each other.
  const std::string a1 = show(_gensym_string("a"));
  // The counter may have moved in earlier tests, so its value is read from the first symbol
  // instead of being assumed. The digits start right after the prefix, and the following checks
  // expect n + 1, n + 2 and n + 3, so no other gensym call may come between them.
  const int n = std::stoi(a1.substr(std::string("symbol:`a").size()));
  EXPECT_EQ(show(_gensym_string("a")), "symbol:`a" + std::to_string(n + 1));
  EXPECT_EQ(show(_gensym_symbol("`a")), "symbol:`a" + std::to_string(n + 2));
  // A prefix that already has its backquote does not get a second one.
  EXPECT_EQ(show(_gensym_string("`b")), "symbol:`b" + std::to_string(n + 3));
  // This call needs the quiet policy, because an empty prefix goes through the error policy and
  // would otherwise raise.
  EXPECT_EQ(show(under_handler([] { return _gensym_string(""); })),
            "undef:gensym: empty string given as a prefix");
}

TEST_F(ScalarTest, TruthSizeEmptinessAndFold) {
  Fn* idf = Valeur::to_funct(Valeur::fun_1([](const zel_value& x) { return x; }));
  // A number is false when it equals zero, so -0.0 is false and NaN, which equals nothing, is
  // true. Symbols and functions count as false. Scalars have no length: size answers with a
  // negative code for the kind, so abc gives -5 and not 3, and bint and symbol share -11. The
  // predicates ask about kind, not truth, which is why boolPredicate of false is true.
  check_all({
      CASE(_val2bool_undef(""), "bool:false"),
      CASE(_val2bool_int(0), "bool:false"),
      CASE(_val2bool_bint(Z("-1")), "bool:true"),
      CASE(_val2bool_float(nan_), "bool:true"),
      CASE(_val2bool_float(-0.0), "bool:false"),
      CASE(_val2bool_string(""), "bool:false"),
      CASE(_val2bool_symbol("`a"), "bool:false"),
      CASE(_val2bool_funct(idf), "bool:false"),
      CASE(_size_undef(""), "int:-1"),
      CASE(_size_int(7), "int:-2"),
      CASE(_size_bool(true), "int:-3"),
      CASE(_size_float(1), "int:-4"),
      CASE(_size_string("abc"), "int:-5"),
      CASE(_size_funct(idf), "int:-6"),
      CASE(_size_bint(1), "int:-11"),
      CASE(_size_symbol("`a"), "int:-11"),
      CASE(_empty_any(mk_int(3)), "undef:empty is undefined on a scalar"),
      CASE(_boolPredicate_bool(false), "bool:true"),
      CASE(_intPredicate_any(mk_float(3)), "bool:false"),
      CASE(_symbolPredicate_any(mk_symbol("`a")), "bool:true"),
  });
  // fold f z n = f(n, f(n-1, ... f(1, z))), here printed as a trace of the calls
  zel_value trace = Valeur::fun_2([](const zel_value& i, const zel_value& acc) {
    // The index is the first argument and the accumulator the second. Starting from z with count
    // 3, the text grows to z,1 then z,1,2 then z,1,2,3, which shows both the order of the calls
    // and that the count is included.
    return mk_string(Valeur::to_string(acc) + "," + std::to_string(Valeur::to_int(i)));
  });
  Fn* f = Valeur::to_funct(trace);
  Fn* never = Valeur::to_funct(Valeur::fun_1([](const zel_value&) -> zel_value {
    // Being called at all would make the test fail, because under_handler passes this exception
    // on. It shows that a count of 0 returns the start value untouched, and that a negative or NaN
    // count is refused before any call.
    throw std::logic_error("called");
  }));
  // A float count is truncated, so 2.9 makes two calls.
  check_all({
      CASE(_fold_funct_any_int(f, mk_string("z"), 3), "string:z,1,2,3"),
      CASE(_fold_funct_any_float(f, mk_string("z"), 2.9), "string:z,1,2"),
      CASE(_fold_funct_any_int(never, mk_int(5), 0), "int:5"),
      CASE(_fold_funct_any_int(never, mk_int(5), -1), "undef:fold: negative count -1"),
      CASE(_fold_funct_any_float(never, mk_int(5), nan_),
           "undef:fold: the count nan is not an int"),
  });
}

// Binomials are the counting functions of Auxfct, reached from every int/bint pair.
TEST_F(ScalarTest, Binomials) {
  // Results are bints even for two small ints. cnp counts choices without order, 5 * 4 / 2 = 10,
  // and anp counts them with order, 5 * 4 = 20, so anp of 5 and 5 is 5! = 120.
  check_all({
      CASE(_cnp_int_int(5, 2), "bint:10"),
      CASE(_cnp_int_bint(5, 5), "bint:1"),
      CASE(_cnp_bint_int(Z("100"), 50), "bint:100891344545564193334812497256"),
      CASE(_anp_int_int(5, 2), "bint:20"),
      CASE(_anp_bint_bint(5, 5), "bint:120"),
  });
  // The result would be a product of 10^9 factors near 10^20, about 66 bits apiece, or some 8
  // billion bytes. It has to be refused, and since the call is made outside under_handler, the
  // refusal arrives as an exception.
  EXPECT_THROW(_anp_bint_int(Z("100000000000000000000"), 1000000000), Global::Erreur);
}

TEST_F(ScalarTest, StandardRandomBuiltins) {
  // The checks hold for any seed: they test ranges, not particular draws. A bound of 1 leaves 0 as
  // the one possible int, and a float bound of 0.0 gives 0.
  for (int k = 0; k < 20; ++k) {
    EXPECT_EQ(show(_random_int(1)), "int:0");
    EXPECT_EQ(show(_random_float(0.0)), "float:0");
    const int32_t r = Valeur::to_int(_random_int(3));
    EXPECT_TRUE(r >= 0 && r < 3) << r;
    const double x = Valeur::to_float(_random_float(2.0));
    EXPECT_TRUE(x >= 0.0 && x < 2.0) << x;
    const std::string s = Valeur::to_string(_random_string("ab"));
    // Both the length and the letters are random, so only the length limit and the alphabet are
    // tested. An empty string passes as well, because find_first_not_of returns npos for it.
    EXPECT_LE(s.size(), 11u);
    EXPECT_EQ(s.find_first_not_of("ab"), std::string::npos) << s;
  }
  std::set<std::string> bools;
  // The argument true does not fix the outcome. With a fair draw, 64 equal results in a row have a
  // chance of 2^-63, so seeing both values is practically certain.
  for (int k = 0; k < 64; ++k) bools.insert(show(_random_bool(true)));
  EXPECT_EQ(bools.size(), 2u);
  check_all({
      CASE(_random_int(0), "undef:random: the bound 0 is not positive"),
      CASE(_random_int(-5), "undef:random: the bound -5 is not positive"),
  });
  const int saved = Global::random_string_max_length;
  // With a maximum length of 0 the string has to be empty, so no letter is needed from the empty
  // alphabet. The limit is a global and is put back afterwards.
  Global::random_string_max_length = 0;
  EXPECT_EQ(show(_random_string("")), "string:");
  Global::random_string_max_length = saved;
}

TEST_F(ScalarTest, GslRandomBuiltins) {
  // Stands in for the argument of the builtins that take any value; the checks on them do not
  // depend on it.
  const zel_value any = Valeur::v_undef;
  EXPECT_EQ(show(_rngname_any(any)), "string:mt19937");
  EXPECT_EQ(show(_rngmin_any(any)), "int:0");
  EXPECT_EQ(show(_rngmax_any(any)), "int:-1");  // 4294967295 in 31 bits
  // The seed that was set comes back as the result, and the next line reads the same 5 as the
  // default seed, so the setter changes both.
  EXPECT_EQ(show(_rngsetseed_int(5)), "int:5");
  EXPECT_EQ(show(_rngdefaultseed_any(any)), "int:5");
  // Setting the seed re-seeds the shared generator: the draws that follow repeat.
  std::string first, second;
  // Both rounds run the same steps, seed first and then three draws, and collect the texts with
  // full float precision, so even a last-digit difference would show.
  for (std::string* out : {&first, &second}) {
    _rngsetseed_int(5);
    for (int k = 0; k < 3; ++k) *out += show(_rnguniform_any(any)) + " ";
  }
  EXPECT_EQ(first, second);
  _rngsetseed_int(0);
  for (int k = 0; k < 20; ++k) {
    // Unlike the plain uniform draw, this one must also exclude 0, so that a caller can take its
    // logarithm or divide by it.
    const double u = Valeur::to_float(_rnguniformpos_any(any));
    EXPECT_TRUE(u > 0.0 && u < 1.0);
    const int32_t n = Valeur::to_int(_rnguniformint_int(7));
    EXPECT_TRUE(n >= 0 && n < 7);
  }
  // The limit in the message is 2^32 - 1. A bound of -1 would turn into exactly that number if it
  // were read as unsigned, so it has to be refused while still signed.
  check_all({
      CASE(_rnguniformint_int(0), "undef:rng_uniformint: the bound 0 is outside 1..4294967295"),
      CASE(_rnguniformint_int(-1), "undef:rng_uniformint: the bound -1 is outside 1..4294967295"),
  });
  // The raw value is printed unsigned and returned as its signed 32-bit pattern.
  zel_value raw;
  // The builtin both prints and returns, so the returned value is carried out of the capture
  // through a reference while the printed text lands in c.out.
  auto c = test::capture([&] { raw = _rngget_any(any); });
  const unsigned long printed = std::stoul(c.out);
  // std::stoul stops at the first character that is not a digit, so this check makes sure that the
  // output is the number and one newline, with nothing after it.
  EXPECT_EQ(c.out, std::to_string(printed) + "\n");
  // The result is a float holding the signed reading: a printed 4294967295 would come back as
  // -1.0, while numbers below 2^31 stay as they are.
  EXPECT_EQ(Valeur::to_float(raw), static_cast<double>(static_cast<int32_t>(printed)));
}

TEST_F(ScalarTest, QuasiRandomBuiltins) {
  // The int returned is the handle of the new generator, and the later calls use it to find that
  // generator and its position in the sequence.
  const int32_t i = Valeur::to_int(_qrngmake_string_int("sobol", 3));
  EXPECT_EQ(show(_qrngdimension_int(i)), "int:3");
  EXPECT_EQ(show(_qrngname_int(i)), "string:sobol");
  const zel_value p1 = _qrngget_int(i);
  // ASSERT_EQ ends the test here if the point does not have one coordinate per dimension.
  ASSERT_EQ(Core_seq::elements(p1).size(), 3u);
  // qrngsample draws from the same generator as qrngget, so it moves on to the next point and the
  // two texts differ.
  const zel_value p2 = _qrngsample_int(i);
  EXPECT_NE(show(p1), show(p2));
  // The undef with this reason is the normal result of a successful reset: the call runs outside
  // under_handler and raises nothing.
  EXPECT_EQ(show(_qrnginit_int(i)), "undef:qrng_init");
  EXPECT_EQ(show(_qrngget_int(i)), show(p1));  // back at the first point
  // The Sobol generator of GSL goes up to 40 dimensions, so 41 is the first one refused. The
  // handle i + 1000 lies far past the generators made in this test, and -1 lies below them, so
  // both ends of the index check are covered.
  check_all({
      CASE(_qrngmake_string_int("sobol", 41), "undef:illegal dimension in qrngmake"),
      CASE(_qrngmake_string_int("halton", 2), "undef:illegal dimension in qrngmake"),
      CASE(_qrnginit_int(i + 1000), "undef:wrong qrng index"),
      CASE(_qrngget_int(-1), "undef:wrong qrng index"),
      CASE(_qrngsample_int(i + 1000), "undef:wrong qrng index"),
      CASE(_qrngname_int(i + 1000), "undef:wrong qrng index"),
      CASE(_qrngdimension_int(i + 1000), "undef:wrong qrng index"),
  });
}

}  // namespace
}  // namespace zel
