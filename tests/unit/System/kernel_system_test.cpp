// Tests of the system functions ('exit, 'sleep, 'parse, '?) and of the binding of the system names.
#include "System/kernel_system.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../support.hpp"
#include "Common/printer.hpp"
#include "dispatch.hpp"
#include "dispatch_sig.hpp"
#include "Syntax/lexbuf.hpp"
#include "Vm/environnement.hpp"

namespace zel {
namespace {

using Valeur::mk_int;
using Valeur::mk_string;


using test::error_of;

// One error text covers each wrong type tried: 1.5 is not rounded, "1" is not parsed and true does
// not count as 1. Zero and negative counts are accepted and answer the undefined value 'sleep.
TEST(KernelSystem, SleepTakesAnInt) {
  test::init_units();
  for (zel_value v : {Valeur::mk_float(1.5), mk_string("1"), Valeur::v_true})
    EXPECT_EQ(error_of([&] { Kernel_system::sleep_zel(v); }),
              "KERNEL_SYSTEM: sleep requires an integer argument");
  for (int n : {0, -5}) EXPECT_EQ(Valeur::to_undef(Kernel_system::sleep_zel(mk_int(n))), "'sleep");
}

// EXPECT_EXIT runs its statement in a child process, so the exit does not end the test program and
// the parent can check the status. An int argument becomes the status; a string gives status 2.
TEST(KernelSystem, ExitStatusAndFlushedOutput) {
  test::init_units();
  EXPECT_EXIT(Kernel_system::exit_zel(mk_int(3)), testing::ExitedWithCode(3), "");
  EXPECT_EXIT(Kernel_system::exit_zel(mk_string("x")), testing::ExitedWithCode(2), "");
  std::string p = testing::TempDir() + "/zel_exit_flush";
  // Nothing here flushes or closes the channel, so the check below fails if buffered text is lost
  // on exit.
  EXPECT_EXIT(
      {
        auto c = Channel::open_file(p, Channel::Direction::Out);
        c->write("kept");
        Kernel_system::exit_zel(mk_int(0));
      },
      testing::ExitedWithCode(0), "");
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "kept");
  std::remove(p.c_str());
}

// A stand-in for the top level's step: one sentence up to ";;", true at the end of the text.
std::vector<std::string> sentences;
// For "1;; 2;;" the first call records "1;;", the second starts at the space and records " 2;;",
// and the third meets the end and returns true. Text left without ";;" is dropped, not recorded.
bool record_sentence(bool verbose, LexBuf& lb) {
  EXPECT_FALSE(verbose);
  std::string s;
  for (int c; (c = lb.next_char()) >= 0;) {
    s.push_back(static_cast<char>(c));
    // The size test comes first because s.size() - 2 would wrap around for a single character.
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, ";;") == 0) break;
  }
  if (s.find(";;") == std::string::npos) return true;
  sentences.push_back(s);
  return false;
}

TEST(KernelSystem, ParseExecutesEverySentence) {
  test::init_units();
  auto saved = Global::analyse_et_exec_hook;
  // The hook is global, so it is put back after the loop; otherwise later tests would record
  // sentences instead of executing them.
  Global::analyse_et_exec_hook = record_sentence;
  struct Case {
    std::string text;
    std::vector<std::string> sentences;
  } cases[] = {
      {"1;; 2;;", {"1;;", " 2;;"}},
      {"\"a;;\"", {"a;;"}},  // the written text: one pair of quotes dropped
      {"", {}},
  };
  for (const Case& c : cases) {
    sentences.clear();
    zel_value r = Kernel_system::parse_zel(mk_string(c.text));
    EXPECT_EQ(Valeur::to_undef(r), "parse");
    EXPECT_EQ(sentences, c.sentences);
  }
  Global::analyse_et_exec_hook = saved;
}

TEST(KernelSystem, QuestionMarkPrintsAndReturnsTheValue) {
  test::init_units();
  zel_value v = mk_string("shown"), r;
  test::Captured c = test::capture([&] { r = Kernel_system::print_zel(v); });
  EXPECT_EQ(c.out, "shown");
  // The very same object must come back, not an equal copy.
  EXPECT_TRUE(r.same_object(v));
}

TEST(KernelSystem, BindsTheSystemNamesInOrder) {
  test::init_units();
  const char* names[] = {
      "'<<", "'<<<", "'close", "'read_line", "'open", "'is_opened", "'time", "'fold_io",
      "'print_coll", "'uprint_coll", "'print_coll2", "'trace", "'untrace", "'set_error_handler",
      "'reset_default_error_handler", "'exit", "'sleep", "'abort", "'top_level", "'while",
      "'listvar", "'?", "'parse", "'system", "'!!"};
  if (!Environnement::is_defined_var("'<<")) {  // not yet run by the start-up
    test::Captured c = test::capture([] { Kernel_system::entry(); });
    EXPECT_EQ(c.out, "(* loading kernel functions on SYSTEM into user-space ... done *)\n");
  }
  // Slots only have to grow strictly from name to name, so gaps are allowed; starting at -1 lets
  // the first name have slot 0.
  int previous = -1;
  for (const char* n : names) {
    SCOPED_TRACE(n);
    int slot = Environnement::index_var(n);
    EXPECT_GT(slot, previous);
    EXPECT_FALSE(Environnement::is_pur(n));
    previous = slot;
  }
  zel_value system = Environnement::get_var("'system");
  // The function is reached through its bound value, as user code would reach it, so the binding
  // is tested along with the call.
  zel_value r = Valeur::to_funct(system)->apply(mk_string("exit 0"));
  EXPECT_EQ(Valeur::to_undef(r), "...ok exited");
}

}  // namespace
}  // namespace zel
