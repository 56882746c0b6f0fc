// Tests of the scalar printers: every scalar kind's text, identical in the four printing
// builtins, each returning the shared undef value.
#include "Scalar/printer_scalar.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "../support.hpp"

namespace zel {
namespace {

using namespace Printer_scalar;

// The four forms of one kind applied to one payload: formatted, unformatted, and the two
// delimited forms with layout arguments that must be ignored.
struct Forms {
  std::function<zel_value(Format::Formatter&)> pf;
  std::function<zel_value(std::string&)> upr;
  std::function<zel_value(Format::Formatter&)> pob;
  std::function<zel_value(std::string&)> upob;
};

// K is pasted into the builtin names, so one row of the table reaches the four builtins of its
// kind. A payload that names a variable is copied into the lambdas; one written as an expression
// is built again inside the call. The brackets and the semicolon given to the delimited forms are
// visible characters: a builtin that used them would print [42] for 42 and fail the comparison.
#define ZEL_FORMS(K, x)                                                                    \
  Forms {                                                                                  \
    [=](Format::Formatter& ff) { return _pfbval_outBufferF_##K(ff, x); },                 \
    [=](std::string& b) { return _uprbval_outBuffer_##K(b, x); },                         \
    [=](Format::Formatter& ff) {                                                           \
      return _pobval1_outBufferF_int_string_string_string_funct_##K(ff, 7, "[", ";", "]",   \
                                                                    nullptr, x);           \
    },                                                                                     \
    [=](std::string& b) {                                                                  \
      return _upobval1_outBuffer_string_string_string_funct_##K(b, "[", ";", "]", nullptr,  \
                                                                x);                        \
    }                                                                                      \
  }

TEST(Printer_scalar, EveryKindPrintsTheSameTextInTheFourForms) {
  test::init_units();
  zel_value f = Valeur::fun_1([](const zel_value& x) { return x; });
  Fn* fn = Valeur::to_funct(f);
  mpz_class big("-123456789012345678901234567890");
  mpz_class zero(0);
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    Forms forms;
    std::string text;
  };
  // The largest and smallest ints are 2^30 - 1 and -2^30, the ends of the 31-bit range. Floats
  // have six decimals and no exponent, so 1e-7 comes out as 0.000000 and 1e20 is written in full,
  // while -0.0 keeps its sign.
  const Case cases[] = {
      {"plain undef", ZEL_FORMS(undef, std::string()), "<undef>"},
      {"undef with reason", ZEL_FORMS(undef, std::string("x")), "<undef: x>"},
      {"int", ZEL_FORMS(int, 42), "42"},
      {"negative int", ZEL_FORMS(int, -7), "-7"},
      {"largest int", ZEL_FORMS(int, 1073741823), "1073741823"},
      {"smallest int", ZEL_FORMS(int, -1073741824), "-1073741824"},
      {"negative bint", ZEL_FORMS(bint, big), "-123456789012345678901234567890"},
      {"zero bint", ZEL_FORMS(bint, zero), "0"},
      {"true", ZEL_FORMS(bool, true), "true"},
      {"false", ZEL_FORMS(bool, false), "false"},
      {"float 1.5", ZEL_FORMS(float, 1.5), "1.500000"},
      {"float 0.1", ZEL_FORMS(float, 0.1), "0.100000"},
      {"float 1e-7", ZEL_FORMS(float, 1e-7), "0.000000"},
      {"float 1e20", ZEL_FORMS(float, 1e20), "100000000000000000000.000000"},
      {"float -0.0", ZEL_FORMS(float, -0.0), "-0.000000"},
      {"float inf", ZEL_FORMS(float, -inf), "-inf"},
      {"string, bytes as they are", ZEL_FORMS(string, std::string("a \"b\"\n\xA7")),
       "a \"b\"\n\xA7"},
      {"empty string", ZEL_FORMS(string, std::string()), ""},
      {"symbol keeps its backquote", ZEL_FORMS(symbol, std::string("`Default")), "`Default"},
      {"funct", ZEL_FORMS(funct, fn), "[funct]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // A fresh formatter per formatted form keeps the text of one out of the comparison of the
      // other.
      Format::Formatter ff;
      // Identity is tested, not content: a newly made undef without a reason would fail here.
      EXPECT_TRUE(c.forms.pf(ff).same_object(Valeur::v_undef));
      // The pretty-printer can hold text back while it decides on line breaks, so it is flushed
      // before contents is read.
      ff.flush();
      EXPECT_EQ(ff.contents(), c.text);
    }
    {
      Format::Formatter ff;
      EXPECT_TRUE(c.forms.pob(ff).same_object(Valeur::v_undef));
      ff.flush();
      EXPECT_EQ(ff.contents(), c.text);
    }
    // A form that overwrote the buffer would lose the prefix: for 42 the result has to be pre:42.
    std::string b = "pre:";  // the unformatted forms append
    EXPECT_TRUE(c.forms.upr(b).same_object(Valeur::v_undef));
    EXPECT_EQ(b, "pre:" + c.text);
    std::string b2;
    EXPECT_TRUE(c.forms.upob(b2).same_object(Valeur::v_undef));
    EXPECT_EQ(b2, c.text);
  }
}

TEST(Printer_scalar, FloatTextIsCPercentF) {
  // The digits before the point, the point itself and six decimals make 309 + 1 + 6 = 316
  // characters.
  EXPECT_EQ(text_of_float(std::numeric_limits<double>::max()).size(), 316u);  // 309 digits
  EXPECT_EQ(text_of_float(-1.0 / 3.0), "-0.333333");
  // The double nearest to 2.5e-6 lies just above it, so this is no tie and the sixth decimal
  // rounds up to 3.
  EXPECT_EQ(text_of_float(2.5e-6), "0.000003");
  // Only the word is searched for, since C libraries may print a NaN with or without a sign.
  EXPECT_NE(text_of_float(std::nan("")).find("nan"), std::string::npos);
}

// A scalar is one item for the pretty-printer: it is never cut, only moved to a new line.
TEST(Printer_scalar, ScalarIsOneUnbreakableItem) {
  test::init_units();
  Format::Formatter ff;
  // The 2 is the indentation of continuation lines, seen as the two spaces after the newline in
  // the expected text. On one line the box would take 70 + 1 + 18 = 89 columns. The break falls at
  // print_space; the spaces inside the last string are ordinary characters and offer no place to
  // break.
  ff.open_hovbox(2);
  ff.print_string(std::string(70, 'a'));
  ff.print_space();
  _pfbval_outBufferF_string(ff, "one two three four");
  ff.close_box();
  ff.flush();
  EXPECT_EQ(ff.contents(), std::string(70, 'a') + "\n  one two three four");
}

}  // namespace
}  // namespace zel
