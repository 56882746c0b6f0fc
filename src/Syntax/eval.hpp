// Eval: the program's entry, its command line, the start-up file and the read-eval-print loop
// with its top-level error policy.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "Syntax/lexbuf.hpp"

namespace zel::Eval {

// The command line, stored before the units initialise.
extern std::vector<std::string> argv;

void entry();
[[noreturn]] void main();
void banner();
bool analyse_et_exec(bool verbose, LexBuf& lexbuf);
bool default_toplevel(LexBuf& lexbuf);
bool top_level_exception_handler(bool verbose, const std::function<bool()>& step);
bool trap_error(const std::string& msg);
size_t read_a_line(char* buf, size_t n);
void eval_a_file(const std::string& name);
bool user_top_level_step();
// Evaluates `local` when it can be opened, and `system` when it cannot or its evaluation
// ended by an exception.
void start_up_files(const std::string& local, const std::string& system,
                    void (*evaluate)(const std::string&) = eval_a_file);
// Splits the text of "-args" into its words (a trailing blank is added first).
std::vector<std::string> split_args(const std::string& text);
// The printed form of an exception, as the fatal paths show it.
std::string exception_printed_form(const std::exception_ptr& e);
// The usage text of the command line.
std::string usage_text();

}  // namespace zel::Eval
