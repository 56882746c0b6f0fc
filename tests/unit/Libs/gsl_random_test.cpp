// Tests of the random-value layer: start-up line, quasi-random table and GSL errors.
#include "Libs/gsl_random.hpp"

#include <gsl/gsl_errno.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "../support.hpp"

namespace zel {
namespace {

// A layer freshly initialised, its start-up line swallowed.
void fresh_layer() {
  test::init_units();
  test::capture([] { Gsl_random::entry(); });
}

TEST(Gsl_random, StartupLineAndFreshTable) {
  test::init_units();
  ASSERT_EQ(std::getenv("GSL_RNG_TYPE"), nullptr) << "the test expects GSL's default generator";
  auto c = test::capture([] { Gsl_random::entry(); });
  EXPECT_EQ(c.out, "(* loading and initialisation of GSL funs into user space ... done *)\n");
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(Gsl_random::rng_name(), "mt19937");
  // Indices count from 0 in order of creation; names are compared in upper case.
  EXPECT_EQ(Gsl_random::make("sobol", 2), 0);
  EXPECT_EQ(Gsl_random::make("Niederreiter2", 12), 1);
  EXPECT_EQ(Gsl_random::dimension(1), 12);
  EXPECT_EQ(Gsl_random::name(1), "niederreiter-base-2");
}

TEST(Gsl_random, RefusedGeneratorsAndIndices) {
  fresh_layer();
  struct {
    const char* name;
    int dim;
  } refused[] = {{"SOBOL", 41}, {"NIEDERREITER2", 13}, {"sobol", 0}, {"niederreiter2", 0},
                 {"halton", 2}, {"", 1}};
  for (const auto& r : refused)
    EXPECT_THROW(Gsl_random::make(r.name, r.dim), Not_found) << r.name << " " << r.dim;
  EXPECT_EQ(Gsl_random::make("SOBOL", 40), 0);  // refusals take no index
  EXPECT_THROW(Gsl_random::get(1), Not_found);
  EXPECT_THROW(Gsl_random::init(-1), Not_found);
  EXPECT_THROW(Gsl_random::sample(7), Not_found);
  EXPECT_THROW(Gsl_random::name(1), Not_found);
}

TEST(Gsl_random, GetReusesTheEntryBuffer) {
  fresh_layer();
  const int i = Gsl_random::make("sobol", 2);
  const std::vector<double>& first = Gsl_random::get(i);
  const std::vector<double> copy = first;
  const std::vector<double>& second = Gsl_random::get(i);
  EXPECT_EQ(&first, &second);
  EXPECT_NE(copy, second);
  // sample gives the next point in a new array and leaves the buffer alone
  const std::vector<double> kept = second;
  const std::vector<double> third = Gsl_random::sample(i);
  EXPECT_NE(third, kept);
  EXPECT_EQ(second, kept);
}

// GSL's own errors come back as the layer's exception, carrying GSL's number and reason.
TEST(Gsl_random, GslErrorsBecomeExceptions) {
  fresh_layer();
  for (unsigned long n : {0ul, Gsl_random::rng_max() + 1}) {
    try {
      Gsl_random::rng_uniform_int(n);
      ADD_FAILURE() << "no error for n = " << n;
    } catch (const Gsl_random::Gsl_error& e) {
      EXPECT_EQ(e.gsl_errno, GSL_EINVAL);
      EXPECT_NE(e.reason.find("invalid n"), std::string::npos) << e.reason;
      EXPECT_EQ(e.msg.rfind("GSL error ", 0), 0u) << e.msg;
    }
  }
  // The next call starts clean.
  EXPECT_LT(Gsl_random::rng_uniform_int(10), 10u);
}

// An unknown generator type in the environment is reported, and the default one is used.
TEST(Gsl_random, UnknownGeneratorTypeFallsBack) {
  test::init_units();
  setenv("GSL_RNG_TYPE", "no-such-generator", 1);
  auto c = test::capture([] { Gsl_random::entry(); });
  unsetenv("GSL_RNG_TYPE");
  EXPECT_EQ(c.out, "(* loading and initialisation of GSL funs into user space ... done *)\n");
  EXPECT_NE(c.err.find("Warning: GSL error"), std::string::npos) << c.err;
  EXPECT_EQ(Gsl_random::rng_name(), "mt19937");
  fresh_layer();
}

}  // namespace
}  // namespace zel
