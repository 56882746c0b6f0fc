// Tests of the auxiliary functions: truth and negation, assertions, the 'while loop, the
// equivalence classes, folding, the float power, factorials and binomials.
#include "Vm/auxfct.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "../support.hpp"
#include "dispatch_sig.hpp"

namespace zel {
namespace {

using namespace Auxfct;
using Valeur::mk_int;
using Valeur::to_int;

TEST(Auxfct, TruthAndNegation) {
  test::init_units();
  EXPECT_TRUE(bool_from_val(Valeur::v_true));
  EXPECT_FALSE(bool_from_val(Valeur::v_false));
  EXPECT_FALSE(bool_from_val(mk_int(0)));
  EXPECT_TRUE(bool_from_val(mk_int(2)));
  // same_object shows that negation answers the shared v_true and v_false, so callers may compare
  // identity. An undefined value counts as false, hence its negation is true.
  EXPECT_TRUE(not_val(Valeur::v_true).same_object(Valeur::v_false));
  EXPECT_TRUE(not_val(mk_int(0)).same_object(Valeur::v_true));
  EXPECT_TRUE(not_val(Valeur::mk_undef("u")).same_object(Valeur::v_true));
  // test: the negation of a when a equals b, else b.
  EXPECT_TRUE(_test_bool_bool(true, true).same_object(Valeur::v_false));
  EXPECT_TRUE(_test_bool_bool(false, false).same_object(Valeur::v_true));
  // The arguments differ here and on the next line, so the answer is simply the second one: false,
  // then true.
  EXPECT_TRUE(_test_bool_bool(true, false).same_object(Valeur::v_false));
  EXPECT_TRUE(_test_bool_bool(false, true).same_object(Valeur::v_true));
}

// Breaks the rule of the val2bool slot on purpose: the answer is the int 1, which is truthy but
// not a bool.
zel_value val2bool_answers_int(const zel_value&) { return mk_int(1); }

// A val2bool that answers something else than a bool is an internal error for the truth,
// and counts as false for the negation.
TEST(Auxfct, NonBooleanTruthIsAnInternalError) {
  test::init_units();
  Dispatch_sig::val2bool_fn saved = Dispatch_sig::slot_val2bool;
  // The slot is shared by the whole program. It is restored before the expectations, and the
  // Failure is caught inside the capture, so the restoring line is reached.
  Dispatch_sig::slot_val2bool = val2bool_answers_int;
  const std::string msg = "Error: internal: bool_from_val: got a non boolean value !!!";
  std::string raised;
  zel_value negation;
  test::Captured c = test::capture([&] {
    try {
      bool_from_val(Valeur::mk_string("s"));
    } catch (const Failure& f) {
      raised = f.text;
    }
    negation = not_val(Valeur::mk_string("s"));
  });
  Dispatch_sig::slot_val2bool = saved;
  EXPECT_EQ(raised, msg);
  // The error output holds a single report with the value and the wrong answer, although both
  // calls ran under the capture: not_val stays silent.
  EXPECT_EQ(c.err, msg + "\ngot:\ts\n\tcompute:\t1\n");
  EXPECT_TRUE(negation.same_object(Valeur::v_true));
}

TEST(Auxfct, AssertionPassesOrPrintsTheBlock) {
  test::init_units();
  zel_value e = Valeur::mk_string("x > 1");
  // An assertion that holds hands its value through unchanged, so it can stand inside a larger
  // expression.
  EXPECT_EQ(to_int(assertion(e, mk_int(5))), 5);
  bool raised = false;
  test::Captured c = test::capture([&] {
    try {
      // The exception is caught inside the capture, so the block printed before the throw is still
      // collected. It goes to standard output, not to the error output.
      assertion(e, Valeur::v_false);
    } catch (const Global::ZelAssertionFailed&) {
      raised = true;
    }
  });
  EXPECT_TRUE(raised);
  EXPECT_EQ(c.out, "\n\n" + std::string(60, '#') + "\nAssertion failed:\n\tx > 1\n\t= false\n\n");
  EXPECT_EQ(c.err, "");
}

TEST(Auxfct, WhileReturnsTheLastBodyValue) {
  test::init_units();
  int body_calls = 0;
  std::string cond_arg;
  // The condition is a function because the loop must evaluate it again each round. It gets a
  // dummy argument, recorded here, and its first false answer must keep the body from running at
  // all.
  zel_value never = Valeur::fun_1([&](const zel_value& x) {
    cond_arg = Valeur::to_undef(x);
    return Valeur::v_false;
  });
  zel_value body = Valeur::fun_1([&](const zel_value&) { return mk_int(++body_calls); });
  zel_value r = _whilezel_funct_funct(Valeur::to_funct(never), Valeur::to_funct(body));
  EXPECT_EQ(Valeur::to_undef(r), "empty while");
  EXPECT_EQ(body_calls, 0);
  EXPECT_EQ(cond_arg, "dummy arg for frozen expression in while");
  int left = 3;
  // The condition answers 3, 2, 1, 0 and the int 0 counts as false, so the body runs three times.
  // Its counter goes 1, 2, 3, and the last value is the result of the loop.
  zel_value count_down = Valeur::fun_1([&](const zel_value&) { return mk_int(left--); });
  r = _whilezel_funct_funct(Valeur::to_funct(count_down), Valeur::to_funct(body));
  EXPECT_EQ(to_int(r), 3);
  EXPECT_EQ(body_calls, 3);
}

TEST(Auxfct, PrintingWithSeparators) {
  std::string out;
  auto pr = [&](const std::string& s) { out += s; };
  auto pe = [&](int x) { out += std::to_string(x); };
  // An empty vector still prints both delimiters, while plist_aux2 prints none and passes each
  // element through its last argument first, so 1 and 2 come out as 10 and 20.
  plist(pr, pe, "[", ", ", "]", std::vector<int>{1, 2, 3});
  out += '|';
  plist(pr, pe, "[", ", ", "]", std::vector<int>{});
  out += '|';
  plist_aux2(pr, pe, ";", std::vector<int>{1, 2}, [](int x) { return 10 * x; });
  out += '|';
  parray(pr, [&](double d) { out += std::to_string(d); }, "", ", ", "", std::vector<double>{0.5});
  EXPECT_EQ(out, "[1, 2, 3]|[]|10;20|0.500000");
}

// Adding 1, 2, 3, 4 with "same parity": classes 1 and 2 in that order, newest member first.
TEST(Auxfct, EquivalenceClassesKeepOrderOfFirstMembers) {
  test::init_units();
  zel_value same_parity = Valeur::fun_2([](const zel_value& a, const zel_value& b) {
    return Valeur::mk_bool((to_int(a) - to_int(b)) % 2 == 0);
  });
  std::vector<equivalence_class> classes;
  // The value 3 matches representative 1 and goes to the front of that class, giving {3, 1}; 4
  // does the same with 2. The representative stays the first member ever added, although it is now
  // last in the list.
  for (int i = 1; i <= 4; ++i) update_equivalence(Valeur::to_funct(same_parity), mk_int(i), classes);
  ASSERT_EQ(classes.size(), 2u);
  const int expected[2][2] = {{3, 1}, {4, 2}};
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(to_int(classes[k].representative), k + 1);
    ASSERT_EQ(classes[k].members.size(), 2u);
    for (int j = 0; j < 2; ++j) EXPECT_EQ(to_int(classes[k].members[j]), expected[k][j]);
  }
}

// With f = acc * 10 + i the steps are 1, 12, 123, so the digits show the order of the calls. A
// count of 0 returns the start value untouched, and a negative count raises a language error.
TEST(Auxfct, IntFoldAppliesFromOneUpAndRefusesNegativeCounts) {
  auto f = [](int i, int acc) { return acc * 10 + i; };
  EXPECT_EQ(int_fold(f, 0, 3), 123);
  EXPECT_EQ(int_fold(f, 7, 0), 7);
  EXPECT_THROW(int_fold(f, 0, -1), Global::Erreur);
  EXPECT_EQ(int_fold([](int, int acc) { return acc + 1; }, 0, 1000000), 1000000);  // no recursion
}

// Rounding in exp(3 log 2) lands just below 8, and the exact comparison pins that formula. Log of
// a negative number is NaN, so even (-2)^2 is NaN. Log 0 is minus infinity: times 2 it gives exp =
// 0, times -1 it gives infinity.
TEST(Auxfct, PowerIsExpOfLogTimes) {
  EXPECT_EQ(puissance(2.0, 3.0), 7.999999999999998);
  EXPECT_TRUE(std::isnan(puissance(-2.0, 2.0)));
  EXPECT_EQ(puissance(0.0, 2.0), 0.0);
  EXPECT_EQ(puissance(0.0, -1.0), HUGE_VAL);
}

TEST(Auxfct, Binomials) {
  test::init_units();
  struct Case {
    long n, p;
    const char *cnp, *anp;
  };
  // For 5 and 2 the arrangements are 5 * 4 = 20 and the combinations 20 / 2! = 10. Zero is the
  // answer as soon as n or p is negative or p exceeds n, even for -1 and -2.
  const Case cases[] = {
      {5, 2, "10", "20"}, {5, 5, "1", "120"}, {5, 0, "1", "1"},  {0, 0, "1", "1"},
      {2, 5, "0", "0"},   {5, -1, "0", "0"},  {-3, 2, "0", "0"}, {-1, -2, "0", "0"},
      {100, 50, "100891344545564193334812497256", "3068518756254966037202730459529469739228459721684688959447786986982158958772355072000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.p));
    EXPECT_EQ(good_cnp_big_int(c.n, c.p).get_str(), c.cnp);
    EXPECT_EQ(good_anp_big_int(c.n, c.p).get_str(), c.anp);
  }
  // A huge n with few factors either way.
  mpz_class big("1000000000000000000000");
  // C(n, n - 1) equals C(n, 1) = n, so this ends in reasonable time only if the product runs over
  // the smaller of p and n - p.
  EXPECT_EQ(good_cnp_big_int(big, big - 1), big);
  EXPECT_EQ(good_anp_big_int(big, 1), big);
}

// Unlike good_cnp_big_int, this version is a plain product over p factors: a negative p is an
// empty product and gives 1, not 0, and a negative n is allowed. For 2 and 5 a factor 0 makes the
// result 0.
TEST(Auxfct, ProductBinomialOfTheTopology) {
  test::init_units();
  EXPECT_EQ(cnp_big_int(5, 2), 10);
  EXPECT_EQ(cnp_big_int(2, 5), 0);
  EXPECT_EQ(cnp_big_int(5, 0), 1);
  EXPECT_EQ(cnp_big_int(5, -3), 1);
  EXPECT_EQ(cnp_big_int(-2, 2), 3);  // (-2)(-3) / 2!
  std::string raised;
  try {
    cnp_big_int(5, mpz_class("100000000000000000000"));
  } catch (const Global::Erreur& e) {
    raised = e.msg;
  }
  EXPECT_EQ(raised, "AUXFCT: could not convert 100000000000000000000 to int");
}

TEST(Auxfct, FactorialsAreMemoisedOnlyForWhatIsAsked) {
  test::init_units();
  EXPECT_EQ(fact_big_int(-4), 1);
  EXPECT_EQ(fact_big_int(1), 1);
  EXPECT_EQ(fact_big_int(20).get_str(), "2432902008176640000");
  // The memo outlives each call and may already hold entries from other tests, so sizes are
  // compared with this starting point and not with fixed numbers.
  int size = memo_size();
  EXPECT_EQ(fact_big_int(20).get_str(), "2432902008176640000");
  EXPECT_EQ(memo_size(), size);  // answered from the memo
  mpz_class f = fact_big_int(3000);
  EXPECT_EQ(memo_size(), size + 1);  // not every smaller factorial
  EXPECT_EQ(f / fact_big_int(2999), 3000);
  good_cnp_big_int(5000, 2500);
  good_anp_big_int(5000, 2500);
  // The two new entries are 3000 and 2999.
  EXPECT_EQ(memo_size(), size + 2);  // binomials do not touch the memo
  EXPECT_THROW(fact_big_int(mpz_class("100000000000000000000")), Global::Erreur);
}

// Results beyond the big-integer size limit are language errors, not an aborted process.
TEST(Auxfct, HugeCountsFailCleanly) {
  test::init_units();
  // Here n - p is also 2^39, so swapping p for n - p shortens nothing and the size has to be
  // refused.
  const mpz_class n = mpz_class(1) << 40, p = mpz_class(1) << 39;
  for (auto f : {good_cnp_big_int, good_anp_big_int, cnp_big_int}) {
    std::string raised;
    try {
      f(n, p);
    } catch (const Global::Erreur& e) {
      raised = e.msg;
    }
    EXPECT_EQ(raised, "AUXFCT: result too large");
  }
  // 2^31 is one more than the largest 32-bit int.
  EXPECT_THROW(fact_big_int(mpz_class(1) << 31), Global::Erreur);
  EXPECT_THROW(cnp_big_int(-n, p), Global::Erreur);
}

}  // namespace
}  // namespace zel
