// Tests of the top-level commands whose output cannot be pinned in an end-to-end case: the
// listings shown through the pager (temporary file names), the version rows (digests) and the
// memory statistics of "!gc".
#include "Syntax/toplevel.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "../support.hpp"
#include "Common/global.hpp"
#include "Common/type.hpp"
#include "Syntax/checksum.hpp"
#include "Syntax/eval.hpp"
#include "Vm/environnement.hpp"
#include "Vm/printer_term.hpp"

namespace zel {
namespace {

// Runs the sentences of a text as an included file does.
test::Captured run(const std::string& text) {
  // Initialisation comes before the capture, so nothing it prints can end up in the text a test
  // compares.
  test::init_units();
  return test::capture([&] {
    auto lb = LexBuf::from_string(text);
    // The body is empty because each call both handles a step of the input and tells by its result
    // whether to go on; the first false ends the run.
    while (!Eval::analyse_et_exec(false, *lb)) {
    }
  });
}

// The pager writes its file (headed by the file's name, as stdout is not a terminal); returns
// the file's content after checking the name and that the file is gone.
std::string paged(const std::string& out) {
  // The file name must be /tmp/temp plus exactly six letters or digits. It is the only capture
  // group, so m[1] below is the path to probe.
  static const std::regex head("::::::::::::::\n(/tmp/temp[A-Za-z0-9]{6})\n::::::::::::::\n");
  std::smatch m;
  // match_continuous ties the match to the first character, so output ahead of the header fails
  // too. This is EXPECT and not ASSERT because a fatal assertion cannot be used in a function that
  // returns a value.
  EXPECT_TRUE(std::regex_search(out, m, head, std::regex_constants::match_continuous)) << out;
  // After a failed match there are no groups to read; the empty result then makes the caller's own
  // comparison fail.
  if (m.empty()) return "";
  EXPECT_NE(access(m[1].str().c_str(), F_OK), 0) << m[1] << " was not removed";
  return m.suffix().str();
}

TEST(ToplevelPager, ListingsAndTheirHeaders) {
  test::init_units();
  // Taken before the command runs, while next_slot() is read after it, so the comparison also
  // relies on the command adding no binding.
  std::string bindings = Printer_term::listing_bindings();
  auto list = run("!list;;");
  EXPECT_EQ(list.err, "");
  EXPECT_EQ(paged(list.out), "\n(** --- " + std::to_string(Environnement::next_slot()) +
                                 " Bindings --- *)\n\n" + bindings + "\n");

  std::string types = "\n(** --- " + std::to_string(Type::number_defined()) +
                      " Collection Types --- *)\n\n";
  {
    // The first flush pushes out pending text that would otherwise be captured with the listing;
    // the second makes the listing reach stdout before the capture ends.
    Channel::flush_all();
    testing::internal::CaptureStdout();
    Type::listing(Channel::out());
    Channel::flush_all();
    types += testing::internal::GetCapturedStdout() + "\n";
  }
  // "type" and "collection" show the same listing.
  EXPECT_EQ(paged(run("!type;;").out), types);
  // The command word is accepted in upper case as well.
  EXPECT_EQ(paged(run("!COLLECTION;;").out), types);
  // With no record type the listing itself is empty: two newlines close the header and the third
  // is the one that follows a listing. A record type defined earlier in the same process would
  // break this.
  EXPECT_EQ(paged(run("!record;;").out), "\n(** --- 0 Record Types --- *)\n\n\n");
}

TEST(ToplevelPager, Help) {
  auto help = run("!help;;");
  EXPECT_EQ(help.err, "");
  std::string text = paged(help.out);
  const std::string rule_eq(74, '='), rule_dash(74, '-');
  // rfind with position 0 is a prefix test: it gives 0 only if the text starts with the banner.
  EXPECT_EQ(text.rfind("\n\n" + rule_eq + "\n" + std::string(34, ' ') + "HELP\n" + rule_dash + "\n\n", 0),
            0u);
  // The parts of the help text, in order.
  const char* const parts[] = {
      "^A", "^E", "^P", "^N", "esc+tab", "etc.",
      "Three kinds of sentences are possible at top-level:\n",
      "! <command> ;;\n",
      "<type definition (collection or arrow or record or gbf)> ;;\n",
      "<expression (including function and transformation definition)> ;;\n",
      "Commands: (begin with an exclamation mark and end with a double semicolon)\n",
      "include <identifier>", "include a file\n", "include \"", "include a file\n",
      "help", "this help\n", "legal", "legal disclaimer and copyright notice\n",
      "quit", "command to quit zel\n", "exit", "command to quit zel\n",
      "list", "lists the environment (named functions and variables)\n",
      "type", "lists all collections definitions\n",
      "trace idlist", "trace the calls of the functions in idlist\n",
      "untrace idlist", "untrace the calls of the functions in idlist\n",
      "gc", "prints the current gc status and forces a new cycle\n",
      "version", "lists the name and the version of the implementation\n",
      "files of this zel interpreter\n",
      "set <identifier> := <expr>", "set an interpreter parameter. Currently you can set:\n",
      "[name]           [default] [purpose]\n",
      "opt_ac", "true", "Optimization by patterns rewriting for AC matching\n",
      "opt_bag_matching", "true", "Optimization topoloical structure for AC matching\n",
      "trace_opt", "false", "Debug trace\n",
      "trace_input", "false", "Verbose read-eval loop\n",
      "top_level", "<undef>", "set a user-defined top_level\n",
      "silent_error", "false", "No message are emitted by the default\n", "error handler\n",
      "exit_on_error", "false", "Exit the interpreter on error\n",
      "abort_on_error", "true", "On error, abort evaluation and jump to top-level\n",
      "match_random", "0", "Randomize matching:\n", "0 = deterministic\n",
      "1 = random starting point for path\n",
      "2 = 1+more random choices in path construction\n",
  };
  // Position just after the last part found. Searching from here enforces the order and makes a
  // repeated part, such as "include a file\n", match a new occurrence each time, while padding
  // between parts stays free.
  size_t at = 0;
  for (const char* p : parts) {
    size_t found = text.find(p, at);
    // This must be fatal: adding a length to npos wraps round, so a missing "help" would restart
    // the search at 3.
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << p;
    at = found + std::string(p).size();
  }
  const std::string tail = rule_dash + "\n\n\n" +
                           "\n(** ----- List of current bindings ----- *)\n\n" +
                           Printer_term::listing_bindings() + "\n\n" + rule_dash +
                           "\nCopyright and legal notice\n\n" + Environnement::legal_notice() +
                           "\n\n\n" + rule_eq + "\n\n\n" + "\n";
  ASSERT_GE(text.size(), at + tail.size());
  // Unlike the parts above, the tail allows no gap: it must begin right after the last part and
  // run to the end of the text.
  EXPECT_EQ(text.substr(at), tail);
  EXPECT_EQ(text.find("opt_delaunay"), std::string::npos);
}

TEST(ToplevelVersion, HeaderAndSortedRows) {
  auto c = run("!version;;");
  EXPECT_EQ(c.err, "");
  const std::string header = "\n(** --- Version:\n ** ---      `" + Global::version_text +
                             "'\n ** --- of the ZEL implementation files\n **)\n";
  // Fatal, because the rows are read from header.size() onwards, which means nothing if the header
  // differs.
  ASSERT_EQ(c.out.rfind(header, 0), 0u) << c.out;
  // A row is an indented name padded to at least 23 characters, two tab-separated fields and a
  // digest of 32 lower-case hex digits. A longer name simply widens its column.
  static const std::regex row("  (.{23,})\t([^\t\n]+)\t([^\t\n]+)\t([0-9a-f]{32})");
  std::vector<std::string> files;
  size_t pos = header.size();
  for (size_t nl; (nl = c.out.find('\n', pos)) != std::string::npos; pos = nl + 1) {
    std::string line = c.out.substr(pos, nl - pos);
    if (line.empty()) break;  // the newline of the read-eval step
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, row)) << line;
    std::string file = m[1].str();
    // Drops the padding: for "parser.yy" the last non-space is at 8, so everything from 9 on is
    // erased.
    file.erase(file.find_last_not_of(' ') + 1);
    EXPECT_EQ(m[4].str(), Checksum::lookup(file));
    files.push_back(file);
  }
  // The loop leaves pos on the empty line that stopped it, so exactly one newline may remain.
  EXPECT_EQ(c.out.substr(pos), "\n");
  const auto& table = Global::version_table();
  // Together with the digest lookups, the equal count guards against rows being dropped or added.
  ASSERT_EQ(files.size(), table.size());
  EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
  // One row is pinned in full except for its digest.
  EXPECT_NE(c.out.find("\n  parser.yy              \t1.33\t2008-05-20 10:13:51\t"),
            std::string::npos);
}

TEST(ToplevelGc, StatisticsThenForceGc) {
  auto c = run("!gc;;");
  // The statistics go to the error stream; standard output gets just the newline of the read-eval
  // step.
  EXPECT_EQ(c.out, "\n");
  // In this regex syntax [^] matches any character, newlines included, which a dot would not, so
  // the statistics may span several lines.
  static const std::regex gc("\n[^]+\nForce gc\\.\n");
  EXPECT_TRUE(std::regex_match(c.err, gc)) << c.err;
}

}  // namespace
}  // namespace zel
