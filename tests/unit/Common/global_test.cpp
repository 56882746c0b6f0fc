// Tests of the shared settings, version registry and small utilities.
#include "Common/global.hpp"

#include <gtest/gtest.h>

#include "../support.hpp"
#include "Syntax/lexbuf.hpp"

namespace zel {
namespace {

// The counter is process-wide and other tests may have drawn from it, so the two suffixes are
// compared with one another instead of with fixed numbers.
TEST(Global, FreshNamesShareOneCounter) {
  test::init_units();
  std::string a = Global::fresh_name("r");
  std::string b = Global::fresh_name("p");
  // Skips the two characters of prefix and underscore; std::stoi throws if no digits follow.
  int na = std::stoi(a.substr(2)), nb = std::stoi(b.substr(2));
  EXPECT_EQ(a.substr(0, 2), "r_");
  EXPECT_EQ(b, "p_" + std::to_string(na + 1));
  EXPECT_EQ(nb, na + 1);
}

TEST(Global, FirstFreshNameOfARunEndsInOne) {
  // Restarts the numbering, which is why exact suffixes can be expected here.
  Global::entry();
  EXPECT_EQ(Global::fresh_name("r"), "r_1");
  EXPECT_EQ(Global::fresh_name("p"), "p_2");
}

TEST(Global, Crandom) {
  // With the flag at 0 the draw is fixed at 0; twenty calls make a stray random result likely to
  // show.
  Global::match_random = 0;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Global::crandom(5), 0);
  Global::match_random = 1;
  // Checks the half-open range 0 to 4, not the distribution.
  for (int i = 0; i < 50; ++i) {
    int r = Global::crandom(5);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 5);
  }
  // Still in random mode: a bound of zero or less leaves no value to draw, and the answer is 0.
  EXPECT_EQ(Global::crandom(0), 0);
  EXPECT_EQ(Global::crandom(-3), 0);
  // The flag is global, so leaving it at 1 would carry random choice into later tests.
  Global::match_random = 0;
}

TEST(Global, TextUtilities) {
  // Prints 2 as an empty text, so the list 1, 2, 3 shows that an empty item is dropped together
  // with its separator.
  auto printer = [](int x) { return x == 2 ? std::string() : std::to_string(x); };
  EXPECT_EQ(Global::clean_comma_string_of_general_list(printer, std::vector<int>{1, 2, 3}), "1, 3");
  EXPECT_EQ(Global::clean_comma_string_of_general_list(printer, std::vector<int>{}), "");
  // The last two characters go, whatever they are: "abc" leaves "a", while texts of one or two
  // characters leave nothing.
  EXPECT_EQ(Global::without_comma(1, "ab"), "");
  EXPECT_EQ(Global::without_comma(1, "a"), "");
  EXPECT_EQ(Global::without_comma(1, "abc"), "a");
  // A lone quote cannot be both opening and closing, so it stays; quotes are removed as a pair,
  // and "ab\"" has no opening one.
  EXPECT_EQ(Global::string_of_STRING("\""), "\"");
  EXPECT_EQ(Global::string_of_STRING("\"ab\""), "ab");
  EXPECT_EQ(Global::string_of_STRING("ab\""), "ab\"");
  // Pads to the width with trailing spaces; a name longer than the width is not cut.
  EXPECT_EQ(Global::pad_name(5, "ab"), "ab   ");
  EXPECT_EQ(Global::pad_name(1, "ab"), "ab");
  EXPECT_EQ(Global::union_list(std::vector<int>{1, 2}, std::vector<int>{2, 3}),
            (std::vector<int>{1, 2, 3}));
  // First occurrences stay in their order, so the result is not sorted.
  EXPECT_EQ(Global::without_double(std::vector<int>{3, 1, 3, 2, 1}), (std::vector<int>{3, 1, 2}));
}

TEST(Global, NameHelpersOnEmptyName) {
  // An empty name still gets the backquote, and a name that has one is not given a second.
  EXPECT_EQ(Global::make_symbol_name(""), "`");
  EXPECT_EQ(Global::make_symbol_name("`a"), "`a");
  EXPECT_EQ(Global::make_symbol_name("a"), "`a");
  // An empty name has no first character to inspect and must simply answer false.
  EXPECT_FALSE(Global::is_sys_var(""));
  EXPECT_FALSE(Global::is_symbol(""));
  EXPECT_TRUE(Global::is_sys_var("'a"));
  EXPECT_TRUE(Global::is_symbol("`a"));
}

TEST(Global, RegistryKeepsDuplicates) {
  Global::entry();
  // The keyword wrapping is stripped on registration: "$RCSfile: twice.cpp,v $" is stored as
  // "twice.cpp" and "$Revision: 1.1 $" as "1.1".
  Global::register_version("$RCSfile: twice.cpp,v $", "$Revision: 1.1 $", "$Date: 2005-01-01 00:00:00 $");
  Global::register_version("$RCSfile: twice.cpp,v $", "$Revision: 1.1 $", "$Date: 2005-01-01 00:00:00 $");
  int n = 0;
  for (const auto& e : Global::version_table()) {
    if (e.file == "twice.cpp") {
      ++n;
      EXPECT_EQ(e.revision, "1.1");
      EXPECT_EQ(e.date, "2005-01-01 00:00:00");
    }
    if (e.file == "global.cpp") {
      EXPECT_EQ(e.revision, "1.4");
      EXPECT_EQ(e.date, "2005-07-12 15:14:17");
    }
  }
  EXPECT_EQ(n, 2);
}

TEST(Global, HookBeforeMainProgramFails) {
  Global::entry();
  try {
    auto lb = LexBuf::from_string("");
    Global::analyse_et_exec(false, *lb);
    // Reached when the call returns normally, which counts as a failure of the test.
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.text, "internal error : forward on analyse_et_exec");
  }
}

}  // namespace
}  // namespace zel
