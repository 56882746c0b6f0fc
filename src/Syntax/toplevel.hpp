// Toplevel: executes one parsed sentence: expressions, type declarations and the top-level
// commands (help, listings through the pager, the version listing, the set command, ...).
#pragma once

#include <functional>
#include <string>

#include "Common/channel.hpp"

#include "Syntax/parser_interface.hpp"
#include "Vm/terme.hpp"

namespace zel::Toplevel {

void show_help();
// The version listing of the registered units, sorted by file name.
void print_version_listing();
// Writes a listing into a temporary file, shows it with the pager and removes the file.
void page(const std::function<void(Channel&)>& write, bool remove_force);
// The set command: parameter name and its (unevaluated) term.
void set_parameter(const std::string& name, const term& t);

}  // namespace zel::Toplevel
