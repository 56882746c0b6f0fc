// Input_output: the table of named input/output descriptors and the builtins that read, write
// and close them, run commands and tell the time.
#include "System/input_output.hpp"

#include <stdio_ext.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>

#include "Common/channel.hpp"
#include "Common/global.hpp"
#include "Common/printer.hpp"
#include "Libs/hash.hpp"
#include "Seq/core_seq.hpp"
#include "System/process.hpp"
#include "Vm/auxfct.hpp"
#include "Vm/environnement.hpp"

namespace zel::Input_output {

namespace {

using Global::Erreur;

enum class DescKind { Standard = 0, File = 1, Pipe = 2 };

struct Descriptor {
  DescKind kind;
  bool output;                       // the mode: true for output, false for input
  std::shared_ptr<Channel> channel;  // the channel of that mode
};

/* The descriptor table, from name to record. A record's channel is open as long as the record
   is in the table; removing a record is the moment its file or process is closed (a standard
   stream is never closed). Forced opens register under "name`n" with a counter that only grows,
   so they never reuse one of their own names. */
Hash::Table<std::string, Descriptor>* table = nullptr;
int forced_counter = 0;

const char* mode_name(bool output) { return output ? "output" : "input"; }

// The standard streams live for the whole run: their records must not close them.
std::shared_ptr<Channel> standard(Channel& c) {
  return std::shared_ptr<Channel>(&c, [](Channel*) {});
}

// --- Opening ---------------------------------------------------------------------------------

// A path the system would cut short is refused rather than silently opening another file.
void check_no_nul(const std::string& text, const char* who, const char* what) {
  if (text.find('\0') != std::string::npos)
    throw Erreur(std::string(who) + " : " + what + " cannot contain a NUL byte");
}

// Whether the real user may read and execute the file, from its permission bits alone (the
// superuser gets no exemption): the owner class when the user owns it, then the group class
// when the user's group owns it, then the others class; a class that lacks a bit falls through.
bool runnable(const struct stat& st) {
  auto grants = [&](mode_t r, mode_t x) { return (st.st_mode & (r | x)) == (r | x); };
  if (st.st_uid == ::getuid() && grants(S_IRUSR, S_IXUSR)) return true;
  if (st.st_gid == ::getgid() && grants(S_IRGRP, S_IXGRP)) return true;
  return grants(S_IROTH, S_IXOTH);
}

// A regular file that the running user may read and execute is run as a program through a
// pipe; anything else is opened as a file.
Descriptor open_or_pipe(const std::string& name, bool output) {
  check_no_nul(name, "open_or_pipe", "a descriptor name");
  Channel::Direction dir = output ? Channel::Direction::Out : Channel::Direction::In;
  struct stat st;
  if (::stat(name.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode) && runnable(st)) {
      try {
        return {DescKind::Pipe, output, Process::open_pipe(name, dir)};
      } catch (const Sys_error& e) {
        throw Erreur("open_or_pipe : cannot run " + name + ": " + e.text);
      }
    }
  } else if (errno != ENOENT && errno != ENOTDIR) {
    throw Erreur("open_or_pipe : " + name + ": " + std::strerror(errno));
  }
  try {
    return {DescKind::File, output, Channel::open_file(name, dir)};
  } catch (const Sys_error& e) {
    throw Erreur("open_or_pipe : " + e.text);
  }
}

// The descriptor of a name for a mode, opened and registered under the name when absent.
Descriptor lookup(const std::string& name, bool output) {
  if (const Descriptor* d = table->find_ptr(name)) {
    if (d->output != output)
      throw Erreur("trying to use " + name + " that was opened in " + mode_name(d->output) +
                   " mode for a " + mode_name(output) + " action ");
    return *d;
  }
  Descriptor d = open_or_pipe(name, output);
  table->add(name, d);
  return d;
}

// Opens the name whatever the table holds and registers it under a fresh name.
std::string forced_open(const std::string& name, bool output) {
  Descriptor d = open_or_pipe(name, output);
  std::string fresh = name + "`" + std::to_string(++forced_counter);
  table->add(fresh, d);
  return fresh;
}

// --- Reading and writing ---------------------------------------------------------------------

// Around an output to a process: its end becomes a write error rather than the end of ours.
struct PipeScope {
  std::optional<Process::BrokenPipeScope> scope;
  explicit PipeScope(const Descriptor& d) {
    if (d.kind == DescKind::Pipe) scope.emplace();
  }
};

// Turns a failed write or read on the channel into a language error (an interrupt stays one).
// Output that could not be written is dropped, so that no later flush meets the error again.
void check_stream(Channel& c, const std::string& name, const char* action) {
  FILE* f = c.file();
  if (!f || !std::ferror(f)) return;
  int e = errno;
  std::clearerr(f);
  if (c.direction() == Channel::Direction::Out) __fpurge(f);
  Global::poll_interrupt();
  throw Erreur(std::string("error while ") + action + " on " + name + ": " + std::strerror(e));
}

void write_text(const Descriptor& d, const std::string& name, const std::string& text) {
  PipeScope pipe(d);
  d.channel->write(text);
  d.channel->flush();
  check_stream(*d.channel, name, "writing");
}

// One line without its newline; false at the end of the input, which stays readable again.
bool read_line(const Descriptor& d, const std::string& name, std::string& line) {
  bool got = d.channel->get_line(line);
  check_stream(*d.channel, name, "reading");
  if (!got && d.channel->file()) std::clearerr(d.channel->file());
  return got;
}

// --- Closing ---------------------------------------------------------------------------------

// Closes a record already removed from the table, with its line on standard output.
void close_descriptor(const std::string& name, const Descriptor& d) {
  Channel& out = Channel::out();
  switch (d.kind) {
    case DescKind::Standard:
      return;
    case DescKind::File:
      out.write("Closing file descriptor " + name + " opened in " + mode_name(d.output) +
                " mode.\n");
      out.flush();
      d.channel->close();
      return;
    case DescKind::Pipe: {
      int status;
      {
        PipeScope pipe(d);
        status = d.channel->close();
      }
      out.write("Closing process descriptor " + name + " with return " + describe_end(status) +
                "\n");
      out.flush();
      return;
    }
  }
}

// --- Printing collections --------------------------------------------------------------------

const std::vector<zel_value>& seq_elements(const collection_payload& seq) {
  return static_cast<const seq_content&>(*seq.content).a;
}

// The first rule [predicate, printer, opening, separator, closing] whose predicate accepts v
// prints it; without one, v gets the default printer.
void print_by_rules(Format::Formatter& ff, const zel_value& v, const collection_payload& rules) {
  for (const zel_value& r : seq_elements(rules)) {
    if (!Valeur::is_seq(r)) continue;
    const std::vector<zel_value>& rule = Core_seq::elements(r);
    if (rule.size() != 5)
      throw Erreur(
          "fprintcollrec : a rule is a sequence of 5 elements (predicate, printer, opening, "
          "separator, closing)");
    if (Auxfct::bool_from_val(Valeur::to_funct(rule[0])->apply(v))) {
      Printer::pobval2(ff, rule[2], rule[3], rule[4], rule[1], v);
      return;
    }
  }
  Printer::pfbvalue2(ff, v);
}

}  // namespace

// --- Unit life -------------------------------------------------------------------------------

void reset_descriptors() {
  delete table;
  table = new Hash::Table<std::string, Descriptor>(7);
  table->add("stdout", {DescKind::Standard, true, standard(Channel::out())});
  table->add("stderr", {DescKind::Standard, true, standard(Channel::err())});
  table->add("stdin", {DescKind::Standard, false, standard(Channel::in())});
  forced_counter = 0;
}

void entry() {
  Global::register_version("$RCSfile: input_output.cpp,v $", "$Revision: 1.1 $",
                           "$Date: 2006-04-24 10:00:00 $");
  Channel& out = Channel::out();
  out.write("(* registering file descriptors...");
  out.flush();
  Environnement::addenv_unique("'stdin", Environnement::var_mode::Pur, Valeur::mk_string("stdin"));
  Environnement::addenv_unique("'stdout", Environnement::var_mode::Pur, Valeur::mk_string("stdout"));
  Environnement::addenv_unique("'stderr", Environnement::var_mode::Pur, Valeur::mk_string("stderr"));
  reset_descriptors();
  out.write(" done *)\n");
  out.flush();
}

void close_all() {
  if (!table) return;
  // The records present now, in visiting order; each is removed before it is closed.
  std::vector<std::pair<std::string, Descriptor>> present;
  table->iter([&](const std::string& name, const Descriptor& d) { present.emplace_back(name, d); });
  for (const auto& [name, d] : present) {
    table->remove(name);
    close_descriptor(name, d);
  }
}

std::vector<std::string> descriptor_names() {
  std::vector<std::string> names;
  table->iter([&](const std::string& name, const Descriptor&) { names.push_back(name); });
  return names;
}

std::string written_text(const zel_value& v) {
  return Global::string_of_STRING(Printer::prsvalue2(v));
}

std::string describe_end(int status) {
  if (WIFEXITED(status)) {
    int code = WEXITSTATUS(status);
    return code == 0 ? "...ok exited" : "...hum, exited with code " + std::to_string(code);
  }
  if (WIFSIGNALED(status)) return "...hum, killed by signal " + std::to_string(WTERMSIG(status));
  if (WIFSTOPPED(status)) return "...hum, stopped by signal " + std::to_string(WSTOPSIG(status));
  return "...hum, ended with status " + std::to_string(status);
}

// --- Builtins --------------------------------------------------------------------------------

zel_value _out_string_any(const std::string& name, const zel_value& v) {
  Descriptor d = lookup(name, true);
  write_text(d, name, written_text(v));
  return Valeur::mk_string(name);
}

zel_value _forceout_string_any(const std::string& name, const zel_value& v) {
  std::string fresh = forced_open(name, true);
  write_text(table->find(fresh), fresh, written_text(v));
  return Valeur::mk_string(fresh);
}

zel_value _openio_string_int(const std::string& name, int32_t mode) {
  return Valeur::mk_string(forced_open(name, mode != 0));
}

zel_value _close_string(const std::string& name) {
  const Descriptor* p = table->find_ptr(name);
  if (!p) throw Erreur("while closing, descriptor for " + name + " not found.");
  Descriptor d = *p;
  table->remove(name);
  close_descriptor(name, d);
  return Valeur::mk_undef("close");
}

zel_value _isopened_string(const std::string& name) { return Valeur::mk_bool(table->mem(name)); }

zel_value _readline_string(const std::string& name) {
  Descriptor d = lookup(name, false);
  std::string line;
  if (!read_line(d, name, line)) throw Erreur("EOF encountered while reading on " + name);
  return Valeur::mk_string(std::move(line));
}

zel_value _foldio_funct_any_string(Fn* f, const zel_value& z, const std::string& name) {
  Descriptor d = lookup(name, false);
  // Every line is read before f is applied; the fold is from the right.
  std::vector<zel_value> lines;
  std::string line;
  while (read_line(d, name, line)) {
    lines.push_back(Valeur::mk_string(line));
    Global::poll_interrupt();
  }
  zel_value acc = z;
  for (size_t i = lines.size(); i-- > 0;) acc = Valeur::app_2(f, lines[i], acc);
  return acc;
}

zel_value _printcoll_string_any_funct_any_any_any(const std::string& name, const zel_value& coll,
                                                  Fn* f, const zel_value& opening,
                                                  const zel_value& separator,
                                                  const zel_value& closing) {
  if (!Valeur::is_collection(coll)) throw Erreur("printcoll : defined on collections only");
  Descriptor d = lookup(name, true);
  PipeScope pipe(d);
  {
    Format::Formatter ff(*d.channel);
    Printer::pobval2(ff, opening, separator, closing, zel_value(f), coll);
    ff.print_newline();
  }
  check_stream(*d.channel, name, "writing");
  return Valeur::mk_string(name);
}

zel_value _uprintcoll_string_any_funct_any_any_any(const std::string& name, const zel_value& coll,
                                                   Fn* f, const zel_value& opening,
                                                   const zel_value& separator,
                                                   const zel_value& closing) {
  if (!Valeur::is_collection(coll)) throw Erreur("uprintcoll : defined on collections only");
  Descriptor d = lookup(name, true);
  PipeScope pipe(d);
  Printer::upofvalue(*d.channel, opening, separator, closing, zel_value(f), coll);
  write_text(d, name, "\n");
  return Valeur::mk_string(name);
}

zel_value _fprintcollrec_string_any_seq(const std::string& name, const zel_value& v,
                                        const collection_payload& rules) {
  if (!Valeur::is_collection(v)) throw Erreur("printcoll : defined on collections only");
  Descriptor d = lookup(name, true);
  PipeScope pipe(d);
  {
    Format::Formatter ff(*d.channel);
    print_by_rules(ff, v, rules);
    ff.print_newline();
  }
  check_stream(*d.channel, name, "writing");
  return Valeur::mk_string(name);
}

zel_value _fprintcollrecpar_outBufferF_any_seq(Format::Formatter& ff, const zel_value& v,
                                               const collection_payload& rules) {
  if (!Valeur::is_collection(v)) throw Erreur("printcoll : defined on collections only");
  print_by_rules(ff, v, rules);
  return v;
}

zel_value _system_string(const std::string& command) {
  std::string text = Global::string_of_STRING(command);
  check_no_nul(text, "system", "a command");
  pid_t pid;
  try {
    pid = Process::spawn({"/bin/sh", "-c", "--", text}, -1, -1, false);
  } catch (const Sys_error& e) {
    throw Erreur("system : cannot run the shell /bin/sh: " + e.text);
  }
  // A command that stops itself is reported as stopped rather than waited for forever.
  return Valeur::mk_undef(describe_end(Process::wait(pid, true)));
}

zel_value _time_any(const zel_value&) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return Valeur::mk_float(static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9);
}

}  // namespace zel::Input_output
