// Tests of the descriptor table: writing, reading and closing files and process pipes, the
// close-all order, failed opens, the runnable-file rule and the command builtin.
#include "System/input_output.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support.hpp"
#include "Common/printer.hpp"
#include "dispatch.hpp"
#include "dispatch_sig.hpp"
#include "Libs/hash.hpp"
#include "Seq/core_seq.hpp"

namespace zel {
namespace {

using namespace Input_output;
using Valeur::mk_int;
using Valeur::mk_string;
using Valeur::to_string;


using test::error_of;

// A file that cannot be opened gives an empty string, not an error, so a comparison with expected
// content is what reveals it.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// Gives each test a directory of its own and a reset descriptor table. The table outlives a test,
// so both ends of the fixture put it back in order.
class InputOutput : public testing::Test {
 protected:
  std::string dir;

  void SetUp() override {
    test::init_units();
    // Needed even at the start: the standard names are entries of the table like the others, and a
    // test may have closed them.
    reset_descriptors();
    std::string templ = testing::TempDir() + "/zel_io_XXXXXX";
    // mkdtemp replaces the six X characters in place, so the string must be writable and dir can
    // be set only after this call.
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir = templ;
  }
  void TearDown() override {
    // Descriptors are closed before their files are removed. The call prints a line for files and
    // pipes, hence the capture, and it empties the table of the standard names too, hence the
    // reset after it.
    test::capture([] { close_all(); });
    reset_descriptors();
    std::filesystem::remove_all(dir);
  }

  std::string path(const std::string& name) const { return dir + "/" + name; }
  std::string file(const std::string& name, const std::string& content, mode_t mode = 0644) {
    std::string p = path(name);
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the mode is set.
    std::ofstream(p, std::ios::binary) << content;
    // An explicit chmod gives the exact mode whatever the umask, and also applies when the file
    // already existed.
    chmod(p.c_str(), mode);
    return p;
  }
  // The execute bits matter as much as the body: they are what makes an open start a process where
  // a plain file would be read or written.
  std::string script(const std::string& name, const std::string& body) {
    return file(name, "#!/bin/sh\n" + body + "\n", 0755);
  }
  // Closes a descriptor and returns the report printed on standard output, which tells its kind
  // and how it ended.
  static std::string close_line(const std::string& name) {
    return test::capture([&] { _close_string(name); }).out;
  }
};

// The first write to a name opens and truncates the file, and later writes reuse the registered
// descriptor. Closing forgets the name, so the next write truncates again: "12q" becomes "3".
TEST_F(InputOutput, WriteAppendsUntilCloseThenTruncates) {
  std::string a = path("a.txt");
  EXPECT_EQ(to_string(_out_string_any(a, mk_int(1))), a);
  _out_string_any(a, mk_string("2"));
  _out_string_any(a, mk_string("\"q\""));  // one pair of surrounding quotes is dropped
  EXPECT_EQ(slurp(a), "12q");              // flushed at every write
  EXPECT_EQ(close_line(a), "Closing file descriptor " + a + " opened in output mode.\n");
  EXPECT_EQ(slurp(a), "12q");
  _out_string_any(a, mk_string("3"));
  EXPECT_EQ(slurp(a), "3");
}

TEST_F(InputOutput, ModeOfARegisteredNameIsChecked) {
  std::string a = path("a.txt");
  _out_string_any(a, mk_string("x"));
  // The name is looked up in the table first, so the file is not reopened for reading although it
  // exists.
  EXPECT_EQ(error_of([&] { _readline_string(a); }),
            "trying to use " + a + " that was opened in output mode for a input action ");
  // The standard names are registered from the start and obey the same rule.
  EXPECT_EQ(error_of([] { _readline_string("stdout"); }),
            "trying to use stdout that was opened in output mode for a input action ");
  EXPECT_EQ(error_of([] { _out_string_any("stdin", mk_string("x")); }),
            "trying to use stdin that was opened in input mode for a output action ");
}

TEST_F(InputOutput, ForcedOpensTakeFreshNames) {
  std::string f = file("f", "old");
  // A forced open registers the file under its name plus a backquote and a number. The numbers run
  // on across both kinds of forced open, here 1, 2 and 3, and the plain name stays unregistered.
  EXPECT_EQ(to_string(_openio_string_int(f, 0)), f + "`1");
  EXPECT_EQ(to_string(_openio_string_int(f, 7)), f + "`2");
  EXPECT_TRUE(Valeur::to_bool(_isopened_string(f + "`2")));
  EXPECT_FALSE(Valeur::to_bool(_isopened_string(f)));
  EXPECT_EQ(to_string(_forceout_string_any(f, mk_string("new"))), f + "`3");
  EXPECT_EQ(slurp(f), "new");
  // The mode in the report shows that 0 opened the file for input.
  EXPECT_EQ(close_line(f + "`1"), "Closing file descriptor " + f + "`1 opened in input mode.\n");
}

TEST_F(InputOutput, ReadLineUntilEndOfInput) {
  std::string f = file("lines", "l1\n\nl3");
  EXPECT_EQ(to_string(_readline_string(f)), "l1");
  // An empty line reads as an empty string; only the end of input raises an error.
  EXPECT_EQ(to_string(_readline_string(f)), "");
  EXPECT_EQ(to_string(_readline_string(f)), "l3");  // a last line without its newline
  EXPECT_EQ(error_of([&] { _readline_string(f); }), "EOF encountered while reading on " + f);
  // Reaching the end does not close the descriptor, so the caller still has to.
  EXPECT_TRUE(Valeur::to_bool(_isopened_string(f)));
}

TEST_F(InputOutput, FoldIsARightFoldAfterReadingEveryLine) {
  std::string f = file("lines", "a\nb\nc\n");
  // Works from the last line back: "c" with the empty start gives "c()", then "b(c())", then
  // "a(b(c()))".
  zel_value wrap = Valeur::fun_2([&](const zel_value& line, const zel_value& acc) {
    // Every line is read before the first application.
    EXPECT_EQ(error_of([&] { _readline_string(f); }), "EOF encountered while reading on " + f);
    return mk_string(to_string(line) + "(" + to_string(acc) + ")");
  });
  zel_value r = _foldio_funct_any_string(Valeur::to_funct(wrap), mk_string(""), f);
  EXPECT_EQ(to_string(r), "a(b(c()))");
  std::string empty = file("empty", "");
  // With no line the function is not applied and the starting value comes back as it is.
  EXPECT_EQ(Valeur::to_int(_foldio_funct_any_string(Valeur::to_funct(wrap), mk_int(4), empty)), 4);
}

TEST_F(InputOutput, CloseUnknownAndStandardNames) {
  EXPECT_EQ(error_of([] { _close_string("nope"); }),
            "while closing, descriptor for nope not found.");
  zel_value r;
  // Closing a standard name prints no report but does remove its entry, so a second close fails as
  // for an unknown name.
  test::Captured c = test::capture([&] { r = _close_string("stdout"); });
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(Valeur::to_undef(r), "close");
  EXPECT_FALSE(Valeur::to_bool(_isopened_string("stdout")));
  EXPECT_EQ(error_of([] { _close_string("stdout"); }),
            "while closing, descriptor for stdout not found.");
}

TEST_F(InputOutput, CloseAllFollowsTheTableOrder) {
  // Enough names to make the table grow; the reference table receives the same additions.
  Hash::Table<std::string, int> reference(7);
  // The standard names print nothing when closed, but they are added because they take part in the
  // table's growth.
  for (const char* s : {"stdout", "stderr", "stdin"}) reference.add(s, 0);
  std::string pipe = script("cat.sh", "cat >/dev/null");
  _out_string_any(pipe, mk_string("x"));
  reference.add(pipe, 2);
  // With the three standard names and the pipe this makes 18 entries. Indexes 0, 3, 6, 9 and 12
  // are inputs, whose files must exist first; the other nine are outputs.
  for (int i = 0; i < 14; ++i) {
    std::string f = path("f" + std::to_string(i));
    if (i % 3 == 0) {
      file("f" + std::to_string(i), "text\n");
      _readline_string(f);
      reference.add(f, 0);
    } else {
      _out_string_any(f, mk_string("x"));
      reference.add(f, 1);
    }
  }
  std::string expected;
  reference.iter([&](const std::string& name, int kind) {
    if (name.rfind("std", 0) == 0) return;
    if (kind == 2)
      expected += "Closing process descriptor " + name + " with return ...ok exited\n";
    else
      expected += "Closing file descriptor " + name + " opened in " +
                  (kind ? "output" : "input") + " mode.\n";
  });
  EXPECT_EQ(test::capture([] { close_all(); }).out, expected);
  // The standard names are gone as well, not just those opened here.
  EXPECT_TRUE(descriptor_names().empty());
}

TEST_F(InputOutput, FailedOpensAreLanguageErrors) {
  std::string loop = path("loop");
  // A link to itself can never be resolved, which gives an open error other than a missing file.
  std::filesystem::create_symlink(loop, loop);
  struct Case {
    std::string name;
    bool output;
    std::string message;
  } cases[] = {
      {path("missing/x"), true, "open_or_pipe : " + path("missing/x") + ": No such file or directory"},
      {path("absent"), false, "open_or_pipe : " + path("absent") + ": No such file or directory"},
      {dir, true, "open_or_pipe : " + dir + ": Is a directory"},
      {loop, false, "open_or_pipe : " + loop + ": Too many levels of symbolic links"},
      {std::string("a\0b", 3), true, "open_or_pipe : a descriptor name cannot contain a NUL byte"},
  };
  // The last case builds its name with an explicit length, since a plain literal would stop at the
  // NUL and name the file "a".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(error_of([&] {
                if (c.output)
                  _out_string_any(c.name, mk_string("x"));
                else
                  _readline_string(c.name);
              }),
              c.message);
    // A failed open must leave no entry behind, or a later use of the name would find a descriptor
    // that was never opened.
    EXPECT_FALSE(Valeur::to_bool(_isopened_string(c.name)));
  }
}

TEST_F(InputOutput, FailedReadsAndWritesAreLanguageErrors) {
  // A directory can be opened for reading, so the error comes from the first read and has the
  // wording of a read error.
  EXPECT_EQ(error_of([&] { _readline_string(dir); }),
            "error while reading on " + dir + ": Is a directory");
  // This device opens normally and refuses every write as if the disk were full. The error shows
  // at once because each write is flushed.
  EXPECT_EQ(error_of([] { _out_string_any("/dev/full", mk_string("x")); }),
            "error while writing on /dev/full: No space left on device");
  // A program that exits without reading: a write that fills the pipe meets no reader.
  std::string quits = script("quits.sh", "exit 0");
  // 1 << 20 is 1048576 bytes, far more than a pipe normally holds, so the write is still under way
  // when the script exits.
  EXPECT_EQ(error_of([&] { _out_string_any(quits, mk_string(std::string(1 << 20, 'x'))); }),
            "error while writing on " + quits + ": Broken pipe");
  struct sigaction now;
  // With a null new action this only reads the current handling of the signal.
  sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);  // the process ends on a broken pipe elsewhere, as usual
  // The failed write leaves the descriptor registered, so it can still be closed and its exit
  // status reported.
  EXPECT_EQ(close_line(quits), "Closing process descriptor " + quits + " with return ...ok exited\n");
}

TEST_F(InputOutput, ProcessPipesAndHowTheyEnd) {
  std::string sink = path("sink");
  std::string copy = script("copy.sh", "cat > " + sink);
  EXPECT_EQ(to_string(_out_string_any(copy, mk_string("hello"))), copy);
  EXPECT_EQ(close_line(copy), "Closing process descriptor " + copy + " with return ...ok exited\n");
  // Read only after the close, which waits for the script to end; before that the copy might be
  // incomplete.
  EXPECT_EQ(slurp(sink), "hello");

  struct Case {
    const char* body;
    const char* end;
  } ends[] = {
      {"cat >/dev/null; exit 3", "...hum, exited with code 3"},
      {"cat >/dev/null; kill -9 $$", "...hum, killed by signal 9"},
  };
  // Each body drains its input first, so the write succeeds and only the ending differs. Closing
  // also frees the name, so the next turn starts the rewritten script instead of reusing the old
  // pipe.
  for (const Case& c : ends) {
    std::string s = script("end.sh", c.body);
    _out_string_any(s, mk_string("x"));
    EXPECT_EQ(close_line(s), "Closing process descriptor " + s + " with return " + c.end + "\n");
  }

  // The first operation on a name sets the direction: a read connects to what the script prints.
  std::string talk = script("talk.sh", "echo one; echo two");
  EXPECT_EQ(to_string(_readline_string(talk)), "one");
  EXPECT_EQ(to_string(_readline_string(talk)), "two");
  EXPECT_EQ(error_of([&] { _readline_string(talk); }), "EOF encountered while reading on " + talk);
  EXPECT_EQ(close_line(talk), "Closing process descriptor " + talk + " with return ...ok exited\n");

  // A script without an interpreter line runs under the shell.
  std::string plain = file("plain.sh", "echo plain\n", 0755);
  EXPECT_EQ(to_string(_readline_string(plain)), "plain");
}

TEST_F(InputOutput, RunnableFilesRunThemselvesAndNothingElse) {
  std::string marker = path("marker");
  // These names hold characters that a shell would act on. They must be used purely as paths, so
  // the script runs and no part of its name is executed.
  for (std::string name : {"a b;touch pwned", "x$(touch pwned)`touch pwned`|touch pwned"}) {
    SCOPED_TRACE(name);
    std::string s = script(name, "echo ran >> " + marker + "; cat >/dev/null");
    _out_string_any(s, mk_string("x"));
    close_line(s);
    // Both places are checked because a command taken from the name would create its file relative
    // to the current directory.
    EXPECT_FALSE(exists(path("pwned")));
    EXPECT_FALSE(exists("pwned"));
  }
  // One line per name: each script ran exactly once.
  EXPECT_EQ(slurp(marker), "ran\nran\n");

  // Not executable: an ordinary file, truncated and written.
  std::string text = file("text.sh", "#!/bin/sh\necho no\n");
  // The default mode has no execute bit, so the interpreter line inside the file counts for
  // nothing.
  _out_string_any(text, mk_string("data"));
  EXPECT_EQ(close_line(text), "Closing file descriptor " + text + " opened in output mode.\n");
  EXPECT_EQ(slurp(text), "data");
  if (geteuid() != 0) {  // the superuser may read anything
    // Mode 0311 lets the owner write and execute but not read, and the execute bit alone is not
    // enough for the open to succeed.
    std::string locked = file("locked.sh", "#!/bin/sh\necho no\n", 0311);
    EXPECT_EQ(error_of([&] { _readline_string(locked); }),
              "open_or_pipe : " + locked + ": Permission denied");
  }
}

TEST_F(InputOutput, PrintingCollections) {
  std::string out = path("coll");
  zel_value id = Valeur::fun_1([](const zel_value& x) { return x; });
  Fn* f = Valeur::to_funct(id);
  zel_value s = mk_string("s");
  EXPECT_EQ(error_of([&] { _printcoll_string_any_funct_any_any_any(out, mk_int(1), f, s, s, s); }),
            "printcoll : defined on collections only");
  EXPECT_EQ(error_of([&] { _uprintcoll_string_any_funct_any_any_any(out, mk_int(1), f, s, s, s); }),
            "uprintcoll : defined on collections only");
  zel_value rules = Core_seq::make_seq({});
  // The reference points into the cell held by rules, which must therefore outlive it.
  auto& rules_payload = *static_cast<const collection_payload*>(rules.cell());
  // The rule-based printer reports under the name "printcoll", not under its own.
  EXPECT_EQ(error_of([&] { _fprintcollrec_string_any_seq(out, mk_int(1), rules_payload); }),
            "printcoll : defined on collections only");
  EXPECT_FALSE(exists(out));  // refused before anything is opened
}

TEST_F(InputOutput, PrintingByRulesTakesTheFirstAcceptingRule) {
  std::string calls;
  // Makes a predicate that logs its tag and returns a fixed verdict. Tag and verdict are captured
  // by value because they are gone once this lambda returns; the log is shared by reference.
  auto predicate = [&](const char* tag, bool verdict) {
    return Valeur::fun_1([&calls, tag, verdict](const zel_value&) {
      calls += tag;
      return Valeur::mk_bool(verdict);
    });
  };
  zel_value id = Valeur::fun_1([](const zel_value& x) { return x; });
  zel_value s = mk_string("|");
  auto rule = [&](zel_value p) { return Core_seq::make_seq({p, id, s, s, s}); };
  // The leading integer is not a rule and is passed over without an error. The rules then answer
  // false, true and true.
  zel_value rules = Core_seq::make_seq({mk_int(5), rule(predicate("n", false)),
                                        rule(predicate("y", true)), rule(predicate("z", true))});
  zel_value v = Core_seq::make_seq({mk_int(1)});
  Format::Formatter ff;
  try {
    zel_value r = _fprintcollrecpar_outBufferF_any_seq(
        ff, v, *static_cast<const collection_payload*>(rules.cell()));
    EXPECT_TRUE(r.same_object(v));
  } catch (const Global::Erreur&) {
    // the printers of the collection kinds may not exist yet; the choice is what is tested
  }
  // The first rule refused and the second accepted, so the third was not even asked.
  EXPECT_EQ(calls, "ny");

  // A rule with its predicate alone is refused for its length, even though that predicate would
  // accept the value.
  zel_value bad = Core_seq::make_seq({Core_seq::make_seq({predicate("t", true)})});
  EXPECT_EQ(error_of([&] {
              _fprintcollrecpar_outBufferF_any_seq(
                  ff, v, *static_cast<const collection_payload*>(bad.cell()));
            }),
            "fprintcollrec : a rule is a sequence of 5 elements (predicate, printer, opening, "
            "separator, closing)");
}

TEST_F(InputOutput, SystemReportsHowTheCommandEnded) {
  struct Case {
    const char* command;
    const char* reason;
  } cases[] = {
      {"exit 0", "...ok exited"},
      {"\"exit 0\"", "...ok exited"},  // one pair of surrounding quotes is dropped
      {"exit 3", "...hum, exited with code 3"},
      {"kill -9 $$", "...hum, killed by signal 9"},
      {"-c", "...hum, exited with code 127"},  // a command, not an option of the shell
  };
  // The "-c" case ends with 127, the shell's code for a command it cannot find, which shows that
  // the text was not taken as an option.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    zel_value r;
    test::capture([&] { r = _system_string(c.command); });
    EXPECT_EQ(Valeur::to_undef(r), c.reason);
  }
  // Pending output comes before the command's own.
  test::Captured c = test::capture([] {
    // This text is still in the channel's buffer when the command starts. Without a flush inside
    // the builtin it would come out after the command's output.
    Channel::out().write("before ");
    _system_string("echo after");
  });
  EXPECT_EQ(c.out, "before after\n");
}

TEST_F(InputOutput, TimeIsSecondsSinceTheEpoch) {
  double t = Valeur::to_float(_time_any(Valeur::v_undef));
  // The margin covers the whole-second clock it is compared with, which alone can differ by almost
  // 1, and a slow run.
  EXPECT_LT(std::fabs(t - static_cast<double>(std::time(nullptr))), 5.0);
}

}  // namespace
}  // namespace zel
