// Global: shared settings, exceptions, the version registry, fresh names and small utilities.
#pragma once

#include <csignal>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zel {

class LexBuf;

// Host failures: the exceptions the runtime itself can raise. `printed()` is the form the
// top level shows for an exception that no row of its policy names.
struct HostException : std::exception {
  virtual std::string printed() const = 0;
  const char* what() const noexcept override { return "host exception"; }
};

struct Failure : HostException {
  std::string text;
  explicit Failure(std::string t) : text(std::move(t)) {}
  std::string printed() const override { return "Failure(\"" + text + "\")"; }
};
struct Not_found : HostException {
  std::string printed() const override { return "Not_found"; }
};
struct End_of_file : HostException {
  std::string printed() const override { return "End_of_file"; }
};
struct Division_by_zero : HostException {
  std::string printed() const override { return "Division_by_zero"; }
};
struct Invalid_argument : HostException {
  std::string text;
  explicit Invalid_argument(std::string t) : text(std::move(t)) {}
  std::string printed() const override { return "Invalid_argument(\"" + text + "\")"; }
};
// The interrupt exception: SIGINT sets a flag, safe points turn it into this.
struct Interrupt : HostException {
  std::string printed() const override { return "Interrupt"; }
};
// A system call failed (opening or reading a file); `text` is the system's message.
struct Sys_error : HostException {
  std::string text;
  explicit Sys_error(std::string t) : text(std::move(t)) {}
  std::string printed() const override { return "Sys_error(\"" + text + "\")"; }
};

namespace Global {

// The language's error exception.
struct Erreur : std::exception {
  std::string msg;
  explicit Erreur(std::string m) : msg(std::move(m)) {}
  const char* what() const noexcept override { return msg.c_str(); }
};
struct ZelAssertionFailed : std::exception {
  const char* what() const noexcept override { return "ZelAssertionFailed"; }
};
struct BreakLoop : std::exception {
  const char* what() const noexcept override { return "BreakLoop"; }
};

// Interpreter parameters (read at the moment of use).
extern bool trace_opt;
extern bool trace_input;
extern int match_random;
extern std::string opt_delaunay;
extern bool abort_on_error;
extern bool silent_error;
extern bool exit_on_error;
extern int random_string_max_length;
extern bool line_editor_on;
// Parameters of the rule engine's set and bag matching (set command; start value true).
extern bool opt_ac;
extern bool opt_bag_matching;

// Fixed texts.
extern std::string version_text;
extern std::string pager_command;
extern std::string remove_command;

struct VersionEntry {
  std::string file, revision, date;
};

void entry();

// Records a unit's source file, revision and date from its three revision-control keywords.
void register_version(std::string_view file_keyword, std::string_view revision_keyword,
                      std::string_view date_keyword);
// The registry in its visiting order (every registration, duplicates included).
std::vector<VersionEntry> version_table();

std::string fresh_name(std::string_view prefix);
std::string make_symbol_name(std::string_view name);
bool is_sys_var(std::string_view name);
bool is_symbol(std::string_view name);

int crandom(int n);

// Ends the process: flushes every output channel, then exits with the status.
[[noreturn]] void exit_process(int status);

// Hooks reaching the top level.
using analyse_et_exec_fn = bool (*)(bool verbose, LexBuf& lexbuf);
extern analyse_et_exec_fn analyse_et_exec_hook;
extern std::function<void(const std::string&)> completion_hook;
bool analyse_et_exec(bool verbose, LexBuf& lexbuf);

// Small utilities.
std::string pad_name(size_t n, std::string_view s);
template <class T>
const T& from_option(const std::optional<T>& x) {
  if (!x) throw Erreur("Error: internal: from_option: access None instead of something");
  return *x;
}
template <class T>
const T& of_some(const std::optional<T>& x) {
  if (!x) throw Not_found();
  return *x;
}
template <class T>
std::vector<T> union_list(const std::vector<T>& a, const std::vector<T>& b) {
  // Elements of a not yet present go to the front, in the order a is folded from the left.
  std::vector<T> acc(b.rbegin(), b.rend());  // reversed: the back is the list's front
  for (const T& x : a) {
    bool found = false;
    for (const T& y : acc)
      if (y == x) { found = true; break; }
    if (!found) acc.push_back(x);
  }
  return std::vector<T>(acc.rbegin(), acc.rend());
}
template <class T>
std::vector<T> without_double(const std::vector<T>& l) {
  std::vector<T> r;
  for (const T& x : l) {
    bool found = false;
    for (const T& y : r)
      if (y == x) { found = true; break; }
    if (!found) r.push_back(x);
  }
  return r;
}
std::string remove_empty(const std::function<std::string(const std::string&)>& printer,
                         const std::string& sep, const std::string& x, const std::string& acc);
std::string without_comma(size_t n, const std::string& s);
template <class T, class P>
std::string clean_comma_string_of_general_list(P printer, const std::vector<T>& l) {
  std::string acc;
  for (auto it = l.rbegin(); it != l.rend(); ++it) {
    std::string t = printer(*it);
    acc = t.empty() ? acc : t + ", " + acc;
  }
  return without_comma(1, acc);
}
std::string clean_comma_string_of_string_list(const std::vector<std::string>& l);
std::string string_of_STRING(const std::string& s);
inline int pre_inc(int& c) { return ++c; }
inline int post_inc(int& c) { return c++; }
template <class T, class P>
bool array_forall(P p, const std::vector<T>& a) {
  for (const T& x : a)
    if (!p(x)) return false;
  return true;
}
template <class T, class P>
bool array_exists(P p, const std::vector<T>& a) {
  for (const T& x : a)
    if (p(x)) return true;
  return false;
}
template <class T>
bool array_in_bound(const std::vector<T>& a, long i) {
  return i >= 0 && static_cast<size_t>(i) < a.size();
}

// --- Interrupt flag and stack guard -------------------------------------------------------
extern volatile std::sig_atomic_t interrupt_pending;
// Safe point: raises the interrupt exception when SIGINT arrived since the last poll.
inline void poll_interrupt() {
  if (interrupt_pending) {
    interrupt_pending = 0;
    throw Interrupt();
  }
}
// Declares the current thread's stack (set by the interpreter thread at its start): recursion
// may use `budget` bytes of it below its top before check_stack raises a language error.
void set_stack_limit(const void* stack_low_bound, size_t stack_size, size_t budget);
// Raises a language error when the stack is nearly exhausted (deep recursion).
void check_stack();
extern const char* stack_low_water;
inline void guard_depth() {
  char here;
  if (&here < stack_low_water) check_stack();
}

}  // namespace Global
}  // namespace zel
