// Tests of the main program's pieces: "-args" splitting, the start-up file rule and the
// top-level exception policy.
#include "Syntax/eval.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "../support.hpp"
#include "Common/valeur.hpp"
#include "Syntax/parser_interface.hpp"

namespace zel {
namespace {

TEST(Eval, SplitArgs) {
  // Each blank separates, so two in a row leave an empty word between them, and an empty input
  // gives one empty word, not an empty list.
  EXPECT_EQ(Eval::split_args("a  b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Eval::split_args("word"), (std::vector<std::string>{"word"}));
  EXPECT_EQ(Eval::split_args(""), (std::vector<std::string>{""}));
}

// Shared by both recorders below, so it must be cleared before each run of the rule.
std::vector<std::string> evaluated;
void record(const std::string& name) { evaluated.push_back(name); }
void record_and_fail_local(const std::string& name) {
  // Recorded before the throw, so a failed attempt still shows in the list.
  evaluated.push_back(name);
  if (name.find("local") != std::string::npos) throw Global::Erreur("boom");
}

TEST(Eval, StartUpFileRule) {
  std::string dir = testing::TempDir();
  std::string local = dir + "/zel_local_startup", system = dir + "/zel_system_startup";
  // A file left by an earlier run would defeat the first case, which needs the local one to be
  // absent.
  std::remove(local.c_str());
  evaluated.clear();
  Eval::start_up_files(local, system, record);
  EXPECT_EQ(evaluated, (std::vector<std::string>{system}));  // no local file

  // The temporary stream closes at the end of this statement, so the file exists on disk before
  // the rule looks for it.
  std::ofstream(local) << "\n";
  evaluated.clear();
  Eval::start_up_files(local, system, record);
  EXPECT_EQ(evaluated, (std::vector<std::string>{local}));  // local evaluated to its end

  evaluated.clear();
  Eval::start_up_files(local, system, record_and_fail_local);
  // The exception does not leave start_up_files; it makes the rule fall back to the system file.
  EXPECT_EQ(evaluated, (std::vector<std::string>{local, system}));  // local ended by an exception
  std::remove(local.c_str());
}

struct PolicyCase {
  const char* name;
  // Stands for one round of the top level: it either returns a bool or throws the exception under
  // test.
  std::function<bool()> step;
  bool verbose;
  const char* err;
  bool result;
};

TEST(Eval, TopLevelPolicy) {
  test::init_units();
  // Among these cases only the end of input yields true. The verbose flag silences its farewell,
  // whereas the unknown character is reported even when the flag is false.
  const PolicyCase cases[] = {
      {"eof verbose", [] () -> bool { throw Lexer::Eof(); }, true, "Good bye.\n\n", true},
      {"eof quiet", [] () -> bool { throw Lexer::Eof(); }, false, "", true},
      {"unknown char", [] () -> bool { throw Lexer::Unknown_character(); }, false,
       "Unknown character \n\n", false},
      {"parse error", [] () -> bool { throw Parser::Parse_error(); }, true,
       "Parser error. Please try again. \n\n\nError:\n\tError: parser error\nis ignored. Jump at "
       "top-level.\n\n",
       false},
      {"interrupt", [] () -> bool { throw Interrupt(); }, true, "\n\nRestart.\n\n", false},
      {"erreur", [] () -> bool { throw Global::Erreur("bad"); }, true,
       "\nError:\n\tbad\nis ignored. Jump at top-level.\n\n", false},
      {"return", [] () -> bool { throw Valeur::BreakTransformation(Valeur::v_zero); }, true,
       "\nError:\n\treturn not catched (do you have used a return statment outside a "
       "transformation ?)\nis ignored. Jump at top-level.\n\n",
       false},
      {"normal", [] { return false; }, true, "", false},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected result, so the check passes only if the handler
    // really returned and assigned it.
    bool r = !c.result;
    auto cap = test::capture([&] { r = Eval::top_level_exception_handler(c.verbose, c.step); });
    EXPECT_EQ(cap.err, c.err) << c.name;
    EXPECT_EQ(r, c.result) << c.name;
  }
  // With this flag set, an error prints nothing even in verbose mode. It is global, so it is put
  // back before other tests run.
  Global::silent_error = true;
  auto cap = test::capture([] {
    Eval::top_level_exception_handler(true, []() -> bool { throw Global::Erreur("quiet"); });
  });
  Global::silent_error = false;
  EXPECT_EQ(cap.err, "");
}

TEST(Eval, OtherExceptionsAreRaisedAgain) {
  test::init_units();
  bool rethrown = false;
  // The exception is caught inside the captured lambda, which lets the test check both the rethrow
  // and the text printed before it.
  auto cap = test::capture([&] {
    try {
      Eval::top_level_exception_handler(true, []() -> bool { throw Failure("slot"); });
    } catch (const Failure&) {
      rethrown = true;
    }
  });
  EXPECT_TRUE(rethrown);
  EXPECT_EQ(cap.err, "\nInternal error (?):\n\tException not catched: Failure(\"slot\")\n");
}

TEST(EvalDeathTest, FatalPaths) {
  test::init_units();
  // The statement runs in a child process, so its exit does not end the test program. The last
  // argument is a pattern matched against the child's error output.
  EXPECT_EXIT(Eval::top_level_exception_handler(
                  true, []() -> bool { throw Global::ZelAssertionFailed(); }),
              testing::ExitedWithCode(1), "\nAssertion failed.\nAbort.\n");
  // Set before the death test so that the child sees it, then cleared because the parent process
  // lives on.
  Global::exit_on_error = true;
  EXPECT_EXIT(Eval::trap_error("deadly"), testing::ExitedWithCode(1),
              "\nErrors are fatal \\(deadly\\)\\.\nAbort\\.\n");
  Global::exit_on_error = false;
}

TEST(Eval, LongLinesArriveInSeveralRefills) {
  std::string line(3000, 'x');
  line += "\n";
  size_t pos = 0;
  // Serves at most n bytes per call and stops after a newline, as a terminal would. Once all 3001
  // bytes are delivered it returns 0, which marks the end.
  auto lb = LexBuf::from_function([&](char* buf, size_t n) {
    size_t k = 0;
    while (k < n && pos < line.size()) {
      buf[k++] = line[pos++];
      if (buf[k - 1] == '\n') break;
    }
    return k;
  });
  std::string got;
  // The variable is an int so that the negative end mark stays distinct from every byte value.
  for (int c; (c = lb->next_char()) >= 0;) got.push_back(static_cast<char>(c));
  EXPECT_EQ(got, line);
  EXPECT_TRUE(lb->at_end());
  // Reading again after the end is allowed and gives -1 once more.
  EXPECT_EQ(lb->next_char(), -1);
}

}  // namespace
}  // namespace zel
