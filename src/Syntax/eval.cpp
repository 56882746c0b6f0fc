// Eval: the program's entry, its command line, the start-up file and the read-eval-print loop
// with its top-level error policy.
#include "Syntax/eval.hpp"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Common/channel.hpp"
#include "Common/global.hpp"
#include "Common/printer.hpp"
#include "Common/valeur.hpp"
#include "Seq/core_seq.hpp"
#include "Syntax/completion.hpp"
#include "Syntax/ledit.hpp"
#include "Syntax/parser_interface.hpp"
#include "System/input_output.hpp"
#include "Vm/auxfct.hpp"
#include "Vm/environnement.hpp"

namespace zel::Eval {

// Runs the interpreter from start to exit. entry sets up signal handling and calls main, which
// acts on argv, runs a start-up file and then loops over sentences from the terminal. Each
// sentence, from a file or the terminal, passes through top_level_exception_handler, whose result
// true means stop and false means go on. Ctrl-C only sets a global flag, which read_a_line looks
// at while it collects characters. argv must be filled before entry is called.
std::vector<std::string> argv;

namespace {

// The character reader of the interactive run.
char (*char_reader)() = Ledit::input_char;

// Signals the end by an exception, because a char result has no spare value to mark it.
char plain_input_char() {
  int c = Channel::in().get_char();
  if (c < 0) throw End_of_file();
  return static_cast<char>(c);
}

// Sets a flag and nothing else, since little more is allowed inside a signal handler; ordinary
// code acts on it later.
void on_sigint(int) { Global::interrupt_pending = 1; }

void install_sigint() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_sigint;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a blocked read returns, and the plain reader ends the input
  sigaction(SIGINT, &sa, nullptr);
  // Children are waited for: an inherited "ignore" of SIGCHLD would lose their statuses.
  signal(SIGCHLD, SIG_DFL);
}

void err_line(const std::string& text) {
  Channel& e = Channel::err();
  e.write(text);
  e.write("\n");
  e.flush();
}

struct Option {
  const char* key;
  bool takes_argument;
  const char* doc;
};
const Option options[] = {
    {"-f", true, "\t to evaluate a file"},
    {"-v", false, "\t current version of zel"},
    {"-gui", false, "\t running with GUI"},
    {"-args", true, " giving the zel value args some optional value"},
    {"-help", false, " Display this list of options"},
    {"--help", false, " Display this list of options"},
};

// Flushes the output channel first so that text already printed, such as the banner, comes before
// the message.
[[noreturn]] void option_error(const std::string& text) {
  Channel::out().flush();
  Channel::err().write(text + usage_text());
  Global::exit_process(2);
}

void bind_args(const zel_value& v) { Environnement::addenv_unique("'args", Environnement::var_mode::Impur, v); }

// Runs the file in place of the interactive loop. Errors of single sentences are dealt with inside
// eval_a_file, so the Erreur caught here comes from opening the file.
[[noreturn]] void file_option(const std::string& name) {
  try {
    eval_a_file(name);
  } catch (const Global::Erreur& e) {
    // A script that cannot be read is not a success.
    Channel::flush_all();
    err_line(e.msg);
    Global::exit_process(1);
  } catch (...) {
  }
  Global::exit_process(0);
}

[[noreturn]] void version_option() {
  // Stays "?" when the version table has no entry for valeur.cpp.
  std::string revision = "?";
  for (const auto& e : Global::version_table())
    if (e.file == "valeur.cpp") revision = e.revision;
  Channel::out().write(revision + "\n");
  Global::exit_process(0);
}

// Parses the command line in order; options act as they are met.
bool parse_command_line() {
  bool args_handled = false;
  const std::string program = argv.empty() ? "zel" : argv[0];
  // Order matters: with -args before -f, 'args is bound when the file runs, whereas words after
  // the file name are not looked at because file_option exits.
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (a.empty() || a[0] != '-') continue;  // anonymous words are ignored
    const Option* opt = nullptr;
    for (const auto& o : options)
      if (a == o.key) opt = &o;
    if (!opt) option_error(program + ": unknown option `" + a + "'.\n");
    std::string arg;
    if (opt->takes_argument) {
      // The next word is taken as the argument whatever it looks like, so "-f -v" names a file
      // called -v.
      if (i + 1 >= argv.size()) option_error(program + ": option `" + a + "' needs an argument.\n");
      arg = argv[++i];
    }
    std::string key = opt->key;
    if (key == "-f") {
      file_option(arg);
    } else if (key == "-v") {
      version_option();
    } else if (key == "-gui") {
      // main tests this afterwards to choose between Ledit's reader and plain_input_char.
      Global::line_editor_on = false;
    } else if (key == "-args") {
      std::vector<zel_value> words;
      for (auto& w : split_args(arg)) words.push_back(Valeur::mk_string(w));
      bind_args(Core_seq::make_seq(std::move(words)));
      // Keeps main from binding 'args to the undefined value afterwards.
      args_handled = true;
    } else {
      Channel::out().write(usage_text());
      Global::exit_process(0);
    }
  }
  return args_handled;
}

}  // namespace

std::string usage_text() {
  std::string s = "Available options : \n";
  for (const auto& o : options) s += std::string("  ") + o.key + " " + o.doc + "\n";
  return s;
}

// Each blank closes a word, so the added one closes the last. "a b" becomes "a b " and gives a and
// b; two blanks in a row give an empty word between them, and an empty text gives one empty word.
std::vector<std::string> split_args(const std::string& text) {
  std::string t = text + " ";
  std::vector<std::string> words;
  size_t start = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == ' ') {
      words.push_back(t.substr(start, i - start));
      start = i + 1;
    }
  }
  return words;
}

// Rethrows the exception so that the catch clauses, tried in order, find its type. The clause for
// bad_alloc has to stand before the one for its base std::exception, or it would never be reached.
std::string exception_printed_form(const std::exception_ptr& ep) {
  try {
    std::rethrow_exception(ep);
  } catch (const HostException& e) {
    return e.printed();
  } catch (const Global::Erreur& e) {
    return "Global.Erreur(\"" + e.msg + "\")";
  } catch (const Valeur::ZELExn& e) {
    return "Valeur.ZELExn(\"" + e.symbol + "\", _)";
  } catch (const Valeur::BreakTransformation&) {
    return "Valeur.BreakTransformation(_)";
  } catch (const Global::ZelAssertionFailed&) {
    return "Global.ZelAssertionFailed";
  } catch (const std::bad_alloc&) {
    return "Out_of_memory";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

void banner() {
  Channel::out().write(
      "(*--------------------------------------------------------------------------\n"
      " * ZEL: the Zone Evolution Language (2000-2008)\n"
      " * Authors: the ZEL project team\n"
      " * Mailing list and web site: see the project's home page\n"
      " * Developed within the ZEL project\n"
      " * This interpreter relies on outside libraries: random numbers (GSL), a graph\n"
      " * library, a triangulation library (qhull), a graph-labelling library (nauty),\n"
      " * a generalized-map kit and the C++ runtime; the documentation says more.\n"
      " * (Type   !help;;  + enter  if you are lost.)\n"
      " * (Type   esc+tab  to have the completion of the current word.)\n"
      " --------------------------------------------------------------------------*)\n"
      "\n");
}

// Returns false so that a handler can return the call directly and keep its loop going. With
// exit_on_error set it leaves with code 1 instead; silent_error hides the ordinary message but
// does not prevent that exit.
bool trap_error(const std::string& msg) {
  Channel::flush_all();
  if (Global::exit_on_error) {
    Channel::err().write("\nErrors are fatal (" + msg + ").\nAbort.\n");
    Global::exit_process(1);
  }
  if (!Global::silent_error)
    Channel::err().printf("\nError:\n\t%s\nis ignored. Jump at top-level.\n\n", msg.c_str());
  return false;
}

// Runs one step and turns what it throws into the loop's answer: true at the end of input, false
// after a reported error. A failed assertion ends the process, and a type without its own clause
// is reported and passed on.
bool top_level_exception_handler(bool verbose, const std::function<bool()>& step) {
  try {
    return step();
  } catch (const Lexer::Eof&) {
    if (verbose) err_line("Good bye.\n");
    return true;
  } catch (const Lexer::Unknown_character&) {
    err_line("Unknown character \n");
    // The lexer has already consumed the byte, so the next step goes on behind it. trap_error is
    // not involved, so exit_on_error has no effect here.
    return false;
  } catch (const Parser::Parse_error&) {
    err_line("Parser error. Please try again. \n");
    return trap_error("Error: parser error");
  } catch (const Interrupt&) {
    // If the flag stayed set, the next read_a_line would return 0 and end the terminal's input.
    Global::interrupt_pending = 0;
    err_line("\n\nRestart.\n");
    return false;
  } catch (const Global::Erreur& e) {
    return trap_error(e.msg);
  } catch (const Valeur::BreakTransformation&) {
    return trap_error(
        "return not catched (do you have used a return statment outside a transformation ?)");
  } catch (const Global::ZelAssertionFailed&) {
    err_line("\nAssertion failed.\nAbort.");
    Global::exit_process(1);
  } catch (const Valeur::ZELExn& e) {
    std::string shown;
    // Needs its own try: an exception thrown inside a catch clause is not seen by the neighbouring
    // clauses and would leave the handler.
    try {
      shown = Valeur::to_string(Printer::pfsvalue(e.value));
    } catch (const Global::Erreur& printing) {
      // The value cannot be printed: that error is reported instead.
      return trap_error(printing.msg);
    } catch (...) {
      return trap_error("ZEL exception not catched: " + e.symbol + " (its value cannot be printed)\n");
    }
    return trap_error("ZEL exception not catched: " + e.symbol + " " + shown + "\n");
  } catch (const std::bad_alloc&) {
    // Memory exhaustion is reported like an error of the sentence, not as a fatal fault.
    return trap_error("out of memory");
  } catch (...) {
    Channel::err().printf("\nInternal error (?):\n\tException not catched: %s\n",
                          exception_printed_form(std::current_exception()).c_str());
    Channel::out().flush();
    // start_up_files and file_option absorb the exception; from the interactive loop it reaches
    // entry, which exits with code 2.
    throw;
  }
}

// The result is false even for the last sentence: the end of input arrives as Lexer::Eof, which
// the handler turns into true.
bool default_toplevel(LexBuf& lexbuf) {
  Parser::command_ptr c = Parser::reader(lexbuf);
  Toplevel::affiche_from_parse(*c);
  Channel::out().write("\n");
  Channel::flush_all();
  return false;
}

bool analyse_et_exec(bool verbose, LexBuf& lexbuf) {
  return top_level_exception_handler(verbose, [&] { return default_toplevel(lexbuf); });
}

// Refill function of the terminal's LexBuf. It stops after a newline, so a typed line is handed
// over at once instead of waiting for n characters. End of input or an interrupt gives 0, which
// LexBuf takes as a lasting end.
size_t read_a_line(char* buf, size_t n) {
  size_t i = 0;
  try {
    while (i < n) {
      Global::poll_interrupt();
      char c = char_reader();
      buf[i++] = c;
      if (c == '\n') break;
    }
  } catch (const End_of_file&) {
    return 0;
  } catch (const Interrupt&) {
    return 0;
  }
  // Notices a signal that came after the last poll, while char_reader was waiting for the final
  // character.
  if (Global::interrupt_pending) {
    Global::interrupt_pending = 0;
    return 0;
  }
  return i;
}

// A sentence that fails is reported and the next one still runs, unless exit_on_error is set.
void eval_a_file(const std::string& name) {
  std::shared_ptr<Channel> ch;
  try {
    ch = Channel::open_file(name, Channel::Direction::In);
  } catch (const Sys_error& e) {
    throw Global::Erreur("file " + name + " cannot be opened for input : " + e.text);
  }
  // The buffer keeps a reference to the channel, so ch is declared first and outlives it.
  auto lexbuf = LexBuf::from_channel(*ch);
  while (!analyse_et_exec(false, *lexbuf)) {
  }
  ch->close();
}

bool user_top_level_step() {
  return Auxfct::bool_from_val(Valeur::top_level->apply(Valeur::v_undef));
}

void start_up_files(const std::string& local, const std::string& system,
                    void (*evaluate)(const std::string&)) {
  bool local_done = false;
  // Opened only to test that it can be read; evaluate receives the name, not this handle.
  if (FILE* f = std::fopen(local.c_str(), "r")) {
    std::fclose(f);
    try {
      evaluate(local);
      // Also reached when single sentences failed, since eval_a_file reports those itself; the
      // system file is then skipped.
      local_done = true;
    } catch (...) {
    }
  }
  if (!local_done) {
    // Failure is silent here, so a missing system file does not stop the start.
    try {
      evaluate(system);
    } catch (...) {
    }
  }
}

// The options come before the editor is set up, because they may exit or switch it off. 'args is
// bound before the start-up file runs, so its sentences can use it.
void main() {
  banner();
  bool args_handled = parse_command_line();
  if (!args_handled) bind_args(Valeur::mk_undef("args"));
  if (Global::line_editor_on) {
    Ledit::prompt = "zel> ";
    Ledit::set_edit();
    Ledit::set_max_len(132);
    Completion::start_completion();
  } else {
    char_reader = plain_input_char;
  }
  // One buffer serves the whole session: what follows a sentence on the same line stays available
  // for the next step.
  auto terminal = LexBuf::from_function(read_a_line);
  start_up_files(".zel", "/etc/zelrc");
  bool stop = false;
  while (!stop) {
    // Tested on each round, so a step that changes top_level affects the very next one.
    if (Valeur::top_level)
      stop = top_level_exception_handler(true, user_top_level_step);
    else
      stop = analyse_et_exec(true, *terminal);
  }
  if (Global::line_editor_on) Ledit::unset_edit();
  Input_output::close_all();
  Global::exit_process(0);
}

void entry() {
  Global::register_version("$RCSfile: eval.cpp,v $", "$Revision: 1.7 $", "$Date: 2008-04-08 21:05:41 $");
  char_reader = Ledit::input_char;
  Global::analyse_et_exec_hook = analyse_et_exec;
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  // Mixes the time with both process ids, so that runs started close together are likely to get
  // different seeds.
  std::srand(static_cast<unsigned>(tv.tv_sec ^ tv.tv_usec ^ (getpid() << 16) ^ getppid()));
  install_sigint();
  // Last resort for what gets past the handlers inside main.
  try {
    main();
  } catch (...) {
    std::string form = exception_printed_form(std::current_exception());
    Channel::err().printf("Uncaught exception: %s\n", form.c_str());
    Channel::flush_all();
    Channel::err().printf("Fatal error: exception %s\n", form.c_str());
    Global::exit_process(2);
  }
}

}  // namespace zel::Eval
