// Toplevel: executes one parsed sentence: expressions, type declarations and the top-level
// commands (help, listings through the pager, the version listing, the set command, ...).
#include "Syntax/toplevel.hpp"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <sstream>

#include "Common/channel.hpp"
#include "Common/format.hpp"
#include "Common/global.hpp"
#include "Common/printer.hpp"
#include "Common/type.hpp"
#include "Syntax/checksum.hpp"
#include "Syntax/command.hpp"
#include "Syntax/eval.hpp"
#include "System/process.hpp"
#include "System/stub_unix.hpp"
#include "Vm/auxfct.hpp"
#include "Vm/compile.hpp"
#include "Vm/environnement.hpp"
#include "Vm/printer_term.hpp"

namespace zel::Toplevel {

namespace {

using Parser::command;
using Parser::command_tag;

// Both rules are 74 columns wide, and the help screen uses them to frame its title and sections.
const std::string rule_eq(74, '=');
const std::string rule_dash(74, '-');

// Splits a command text such as "/bin/more -d -c " into its words.
std::vector<std::string> words_of(const std::string& cmd) {
  std::vector<std::string> w;
  // Extraction with >> skips runs of blanks, so the trailing space in the example adds no empty
  // word and the result is three words. Quotes have no special meaning: a quoted argument
  // containing a space would be split.
  std::istringstream in(cmd);
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// Runs a fixed command (from the shared settings) on a file name, without a shell.
void run_on_file(const std::string& cmd, const std::string& file) {
  std::vector<std::string> argv = words_of(cmd);
  // Appended after the splitting, as one argument, so a file name containing blanks stays whole.
  argv.push_back(file);
  try {
    // Waiting is essential: page() removes the file straight after the pager's call, and must not
    // do so while the pager is still reading. The exit status is ignored.
    Process::wait(Process::spawn(argv, -1, -1, false));
  } catch (const Sys_error&) {
    // A missing pager or remover is not reported.
  }
}

std::string formatted(const zel_value& v) { return Valeur::to_string(Printer::pfsvalue(v)); }

std::string help_text() {
  std::string t;
  // The 34 spaces place the four letters of HELP near the middle of the 74-column rule.
  t += "\n\n" + rule_eq + "\n" + std::string(34, ' ') + "HELP\n" + rule_dash + "\n\n";
  t += "For more complete information about all the functions available, see the ZEL\n"
       "reference documentation on the project's web site.\n\n";
  t += "The line editor knows the usual keys: ^A (beginning of the line), ^E (end of the\n"
       "line), ^P and ^N (previous and next lines of the history), esc+tab (completion of\n"
       "the current word), etc.\n\n";
  t += "Three kinds of sentences are possible at top-level:\n"
       "   ! <command> ;;\n"
       "   <type definition (collection or arrow or record or gbf)> ;;\n"
       "   <expression (including function and transformation definition)> ;;\n\n";
  t += rule_dash + "\nCommands: (begin with an exclamation mark and end with a double semicolon)\n\n";
  // Lays out one command line of the help. An empty command gives a continuation line, with its
  // text aligned under the purpose of the row above.
  auto row = [](const std::string& cmd, const std::string& what) {
    return "   " + Global::pad_name(28, cmd) + what + "\n";
  };
  t += row("include <identifier>", "include a file");
  t += row("include \"<file name>\"", "include a file");
  t += "\n";
  t += row("help", "this help");
  t += row("legal", "legal disclaimer and copyright notice");
  t += row("quit", "command to quit zel");
  t += row("exit", "command to quit zel");
  t += "\n";
  t += row("list", "lists the environment (named functions and variables)");
  t += row("type", "lists all collections definitions");
  t += row("trace idlist", "trace the calls of the functions in idlist");
  t += row("untrace idlist", "untrace the calls of the functions in idlist");
  t += "\n";
  t += row("gc", "prints the current gc status and forces a new cycle");
  t += row("version", "lists the name and the version of the implementation");
  t += row("", "files of this zel interpreter");
  t += "\n";
  t += row("set <identifier> := <expr>", "set an interpreter parameter. Currently you can set:");
  t += "\n";
  // The defaults shown are literals passed in by the calls below, not read from the settings, so a
  // default changed elsewhere must be changed here as well.
  auto param = [](const std::string& name, const std::string& def, const std::string& what) {
    return "      " + Global::pad_name(17, name) + Global::pad_name(10, def) + what + "\n";
  };
  // The headings follow the widths used by param: six spaces of indent, 17 columns for the name
  // and 10 for the default.
  t += "      [name]           [default] [purpose]\n";
  t += param("opt_ac", "true", "Optimization by patterns rewriting for AC matching");
  t += param("opt_bag_matching", "true", "Optimization topoloical structure for AC matching");
  t += param("trace_opt", "false", "Debug trace");
  t += param("trace_input", "false", "Verbose read-eval loop");
  t += param("top_level", "<undef>", "set a user-defined top_level");
  t += param("silent_error", "false", "No message are emitted by the default");
  t += param("", "", "error handler");
  t += param("exit_on_error", "false", "Exit the interpreter on error");
  t += param("abort_on_error", "true", "On error, abort evaluation and jump to top-level");
  t += param("match_random", "0", "Randomize matching:");
  t += param("", "", "0 = deterministic");
  t += param("", "", "1 = random starting point for path");
  t += param("", "", "2 = 1+more random choices in path construction");
  t += rule_dash + "\n\n\n";
  return t;
}

// Reports on standard output and returns normally, so the sentence counts as executed and no error
// is raised.
void not_implemented(const char* name) { Channel::out().printf("!! commande %s nyi\n", name); }

// The conversion runs before the assignment, so if it throws, the parameter keeps its previous
// value.
void set_bool(bool& param, const zel_value& v) { param = Auxfct::bool_from_val(v); }

}  // namespace

// Runs in strict order: create the file, let write fill it, close it, show it, remove it. The
// callback is called once, before page returns, so it may capture the caller's locals by
// reference.
void page(const std::function<void(Channel&)>& write, bool remove_force) {
  auto [file, fd] = Stub_unix::unix_mkstemp("/tmp/tempXXXXXX");
  // On success the stream owns the descriptor and closing the stream closes it too. The descriptor
  // is closed by hand only when fdopen fails.
  FILE* f = fdopen(fd, "w");
  if (!f) {
    ::close(fd);
    throw Sys_error(file + ": cannot be opened for output");
  }
  try {
    // Declared inside the try block, so the channel is destroyed before the handler below unlinks
    // the file.
    auto ch = Channel::adopt(f, Channel::Direction::Out, Channel::Origin::File);
    write(*ch);
    // Closing pushes the buffered text out to the file. The pager is another process and would
    // otherwise see a truncated listing.
    ch->close();
  } catch (...) {
    ::unlink(file.c_str());  // a failed listing leaves no temporary file behind
    // The caller still gets the original exception, and the pager is not started.
    throw;
  }
  // Output still held in our own buffers must reach the terminal before the pager writes there, or
  // it would appear after the listing.
  Channel::flush_all();
  run_on_file(Global::pager_command, file);
  run_on_file(remove_force ? "/bin/rm -f " : Global::remove_command, file);
}

void show_help() {
  std::string t = help_text();
  t += "\n(** ----- List of current bindings ----- *)\n\n";
  t += Printer_term::listing_bindings();
  t += "\n\n--------------------------------------------------------------------------\n"
       "Copyright and legal notice\n\n";
  t += formatted(Environnement::get_var("'copyright"));
  t += "\n\n\n==========================================================================\n\n\n";
  page([&](Channel& ch) { ch.write(t); }, false);
}

void print_version_listing() {
  Channel& out = Channel::out();
  out.write("\n(** --- Version:\n ** ---      `" + Global::version_text +
            "'\n ** --- of the ZEL implementation files\n **)\n");
  struct Row {
    std::string file, revision, date, digest;
  };
  // The rows are copies, so sorting them leaves the order of the version table itself untouched.
  std::vector<Row> rows;
  for (const auto& e : Global::version_table())
    rows.push_back({e.file, e.revision, e.date, Checksum::lookup(e.file)});
  // The comparison looks at the file name alone. Being stable, the sort keeps entries with equal
  // names in the order of the version table.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.file < b.file; });
  for (const auto& r : rows)
    out.printf("  %s\t%s\t%s\t%s\n", Global::pad_name(23, r.file).c_str(), r.revision.c_str(),
               r.date.c_str(), r.digest.c_str());
}

void set_parameter(const std::string& name, const term& t) {
  // This list and the chain of tests below must change together. The chain's last branch has no
  // test of its own and stands for trace_opt, so a name added here without a branch would set
  // trace_opt.
  static const char* const names[] = {"abort_on_error", "exit_on_error",  "match_random",
                                      "opt_ac",         "opt_bag_matching", "opt_delaunay",
                                      "silent_error",   "top_level",      "trace_input",
                                      "trace_opt"};
  // The name is checked before the term is evaluated, so a misspelt parameter runs none of the
  // expression's side effects and changes no setting.
  if (std::find(std::begin(names), std::end(names), name) == std::end(names)) {
    Channel::err().printf("Error: commande !set: parameter %s not recognized\n", name.c_str());
    return;
  }
  zel_value v = Compile::eval(t);
  if (name == "abort_on_error") {
    set_bool(Global::abort_on_error, v);
  } else if (name == "exit_on_error") {
    set_bool(Global::exit_on_error, v);
  } else if (name == "match_random") {
    // Any int is stored as it is, with no range check. A value of another type is reported and
    // replaced by 1, so the previous setting is not kept.
    if (Valeur::is_int(v)) {
      Global::match_random = Valeur::to_int(v);
    } else {
      Channel::err().write("\nError: parameter match_random expects an int, got:\n\t" +
                           formatted(v) + "\nmatch_random is now set to 1\n");
      Global::match_random = 1;
    }
  } else if (name == "opt_ac") {
    set_bool(Global::opt_ac, v);
  } else if (name == "opt_bag_matching") {
    set_bool(Global::opt_bag_matching, v);
  } else if (name == "opt_delaunay") {
    // As with match_random, a value of the wrong type does not leave the old setting in place: it
    // is reported and the parameter is emptied.
    if (Valeur::is_string(v)) {
      Global::opt_delaunay = Valeur::to_string(v);
    } else {
      Channel::err().write("\nError: parameter delaunay_opt expects a string, got:\n\t" +
                           formatted(v) + "\ndelaunay_opt is now set to the empty string\n");
      Global::opt_delaunay.clear();
    }
  } else if (name == "silent_error") {
    set_bool(Global::silent_error, v);
  } else if (name == "top_level") {
    // Passed on with no type check here, unlike the int and string parameters.
    Valeur::set_top_level(v);
  } else if (name == "trace_input") {
    set_bool(Global::trace_input, v);
  } else {
    set_bool(Global::trace_opt, v);
  }
}

// Dispatches on the sentence's tag. Errors are not caught here: an exception from an evaluation or
// a listing goes straight to the caller.
void affiche_from_parse(const Parser::command& c) {
  Channel& out = Channel::out();
  switch (c.tag) {
    case command_tag::Ceval:
      // Done before each expression sentence. The set command evaluates its term without this
      // step.
      Environnement::raz_tabulation();
      Compile::traduit_evalue(c.t);
      break;
    case command_tag::Ctypedecls:
      // The sentence already carries finished descriptors, so executing a declaration only prints
      // them, one per line group, in the order of the list.
      for (type_descriptor* d : c.types) {
        Type::prtype(d);
        out.write("\n");
      }
      break;
    case command_tag::Cnothing:
      not_implemented("Cnothing");
      break;
    case command_tag::Cexp:
      not_implemented("Cexp");
      break;
    case command_tag::Cclear:
      not_implemented("Cclear");
      break;
    case command_tag::Ccompil:
      not_implemented("Ccompil");
      break;
    case command_tag::Coutput:
      not_implemented("Coutput");
      break;
    case command_tag::Cpositionprinter:
      not_implemented("Cpositionprinter");
      break;
    case command_tag::Cquit:
      // Leaves by the same exception as the end of the input, so a caller handles both in one
      // place.
      throw Lexer::Eof();
    case command_tag::Chelp:
      show_help();
      break;
    case command_tag::Clegal:
      // Prints the same value that ends the help text, but directly and without the pager.
      Printer::pfvalue(Environnement::get_var("'copyright"));
      break;
    case command_tag::Clist:
      // The listing is produced inside the callback, while the temporary file is open. If it
      // throws, page() removes the file.
      page(
          [](Channel& ch) {
            ch.printf("\n(** --- %d Bindings --- *)\n\n", Environnement::next_slot());
            ch.write(Printer_term::listing_bindings());
          },
          true);
      break;
    case command_tag::Ctype:
      // Only the value 3 selects the record listing; any other value shows the collection types.
      if (c.listing == 3) {
        // No record type exists until records can be declared.
        page([](Channel& ch) { ch.printf("\n(** --- %d Record Types --- *)\n\n", 0); }, true);
      } else {
        page(
            [](Channel& ch) {
              ch.printf("\n(** --- %d Collection Types --- *)\n\n", Type::number_defined());
              Type::listing(ch);
            },
            true);
      }
      break;
    case command_tag::Cversion:
      print_version_listing();
      break;
    case command_tag::Cgc: {
      // The figures go to the error channel, so they stay out of redirected standard output.
      Channel& err = Channel::err();
      err.printf("\nbindings: %d\nslots: %zu\n", Environnement::next_slot(), Environnement::capacity());
      err.write("Force gc.");
      err.flush();
      err.write("\n");
      break;
    }
    case command_tag::Cset:
      set_parameter(c.name, c.t);
      break;
    case command_tag::Ctrace:
      // Names are handled one at a time, so if one of them raises an error, those before it stay
      // traced.
      for (const auto& n : c.names) Environnement::trace_fct(n);
      break;
    case command_tag::Cuntrace:
      for (const auto& n : c.names) Environnement::untrace_fct(n);
      break;
    case command_tag::Cinclude:
      Eval::eval_a_file(c.text);
      break;
  }
}

}  // namespace zel::Toplevel
