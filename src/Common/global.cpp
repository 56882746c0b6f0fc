// Global: shared settings, exceptions, the version registry, fresh names and small utilities.
#include "Common/global.hpp"

#include <cstdio>
#include <cstdlib>

#include "Common/channel.hpp"

namespace zel::Global {

// Holds the interpreter's process-wide settings and hooks as plain globals, together with a
// version registry, a counter for fresh names, string helpers and a stack-depth guard. entry()
// puts the registry, the counter, the hooks and nearly all settings back to their start values;
// opt_ac, opt_bag_matching and the stack bounds keep what they had. The stack guard stays off
// until set_stack_limit has run, because check_stack ignores a null low-water mark.
bool trace_opt = false;
bool trace_input = false;
int match_random = 0;
std::string opt_delaunay;
bool abort_on_error = true;
bool silent_error = false;
bool exit_on_error = false;
int random_string_max_length = 11;
bool line_editor_on = true;
bool opt_ac = true;
bool opt_bag_matching = true;

std::string version_text;
std::string pager_command;
std::string remove_command;

namespace {
std::vector<VersionEntry> registry;
int fresh_counter = 0;

// Stands in the hook until another function is stored there, so a call made too early raises
// Failure instead of going through a null pointer.
bool analyse_et_exec_initial(bool, LexBuf&) {
  throw Failure("internal error : forward on analyse_et_exec");
}
}  // namespace

analyse_et_exec_fn analyse_et_exec_hook = analyse_et_exec_initial;
std::function<void(const std::string&)> completion_hook = [](const std::string&) {};

bool analyse_et_exec(bool verbose, LexBuf& lexbuf) { return analyse_et_exec_hook(verbose, lexbuf); }

// Strips a revision-control wrapper of `head` leading and `tail` trailing characters.
static std::string unwrap(std::string_view kw, size_t head, size_t tail) {
  // Tested first because the unsigned subtraction below would wrap for a keyword shorter than its
  // wrapper.
  if (kw.size() < head + tail) throw Invalid_argument("String.sub");
  return std::string(kw.substr(head, kw.size() - head - tail));
}

void register_version(std::string_view file_keyword, std::string_view revision_keyword,
                      std::string_view date_keyword) {
  // The counts are the wrapper lengths: "$Revision: " is 11 characters and " $" is 2, so the 16
  // characters of "$Revision: 1.4 $" leave the 3 of "1.4".
  registry.push_back({unwrap(file_keyword, 10, 4), unwrap(revision_keyword, 11, 2),
                      unwrap(date_keyword, 7, 2)});
}

std::vector<VersionEntry> version_table() { return registry; }

void entry() {
  // Drops earlier registrations, so a unit must register after this call to appear in the table.
  registry.clear();
  registry.reserve(128);
  version_text =
      "2_ZEL (2005) -- a rule-based language on topological collections "
      "(eval. by combinators, higher dimensional topologies)";
  pager_command = "/bin/more -d -c ";
  remove_command = "/bin/rm ";
  line_editor_on = true;
  register_version("$RCSfile: global.cpp,v $", "$Revision: 1.4 $", "$Date: 2005-07-12 15:14:17 $");
  fresh_counter = 0;
  trace_opt = false;
  trace_input = false;
  match_random = 0;
  opt_delaunay.clear();
  abort_on_error = true;
  silent_error = false;
  exit_on_error = false;
  random_string_max_length = 11;
  analyse_et_exec_hook = analyse_et_exec_initial;
  completion_hook = [](const std::string&) {};
  Channel::out().write("\n\n(* ZEL: Start of initializations *)\n");
}

// One counter serves all prefixes: after entry(), asking for "x" and then "y" gives "x_1" and
// "y_2".
std::string fresh_name(std::string_view prefix) {
  ++fresh_counter;
  return std::string(prefix) + "_" + std::to_string(fresh_counter);
}

std::string make_symbol_name(std::string_view name) {
  if (!name.empty() && name[0] == '`') return std::string(name);
  return "`" + std::string(name);
}

bool is_sys_var(std::string_view name) { return !name.empty() && name[0] == '\''; }
bool is_symbol(std::string_view name) { return !name.empty() && name[0] == '`'; }

// Gives 0 to n - 1 when match_random is positive, else 0; the test on n also prevents a modulo by
// zero.
int crandom(int n) {
  if (n <= 0 || match_random <= 0) return 0;
  return static_cast<int>(std::rand() % n);
}

void exit_process(int status) {
  // _Exit runs no destructors or atexit handlers, so buffered output has to be flushed by hand
  // first.
  Channel::flush_all();
  std::fflush(nullptr);
  std::_Exit(status);
}

std::string pad_name(size_t n, std::string_view s) {
  std::string r(s);
  if (r.size() < n) r.append(n - r.size(), ' ');
  return r;
}

std::string remove_empty(const std::function<std::string(const std::string&)>& printer,
                         const std::string& sep, const std::string& x, const std::string& acc) {
  std::string t = printer(x);
  return t.empty() ? acc : t + sep + acc;
}

// Drops n + 1 trailing characters, the separator and its blank: with n = 1, "a, b, " becomes "a,
// b".
std::string without_comma(size_t n, const std::string& s) {
  if (s.size() < n + 1) return "";
  return s.substr(0, s.size() - (n + 1));
}

std::string clean_comma_string_of_string_list(const std::vector<std::string>& l) {
  return clean_comma_string_of_general_list([](const std::string& s) { return s; }, l);
}

std::string string_of_STRING(const std::string& s) {
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

volatile std::sig_atomic_t interrupt_pending = 0;
const char* stack_low_water = nullptr;
static const char* stack_hard_bound = nullptr;

void set_stack_limit(const void* low, size_t size, size_t budget) {
  const char* top = static_cast<const char*>(low) + size;
  // Keeps the mark inside the stack: with size 8000 and budget 6000 it lies 2000 bytes above low.
  if (budget > size) budget = size;
  stack_hard_bound = static_cast<const char*>(low);
  stack_low_water = top - budget;
}

void check_stack() {
  // The address of a local stands for the current depth; the stack grows downwards, so lower means
  // deeper.
  char here;
  if (stack_low_water && &here < stack_low_water)
    throw Erreur("stack overflow: recursion too deep");
}

}  // namespace zel::Global
