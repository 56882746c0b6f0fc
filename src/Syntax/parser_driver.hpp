// Parser driver: one parse of one sentence over a lexer buffer, the adaptation of the lexer's
// tokens to the grammar, and the syntax-error path.
#pragma once

#include <functional>
#include <vector>

#include "PTopo/patch.hpp"
#include "Syntax/command.hpp"
#include "Syntax/lexbuf.hpp"
#include "Syntax/parser_interface.hpp"
#include "Topo/transformation.hpp"
#include "Vm/macro.hpp"

namespace zel::Parser {

// Sees what the grammar hands to the transformation builder, the patch engine and the type
// declarations, before they run (inspection by tests and tools). Lists as handed over.
struct parse_observer {
  std::function<void(const std::vector<parsed_rule>&)> rules;
  std::function<void(const parsed_patch_pattern&)> patch_pattern;
  std::function<void(const std::vector<type_declaration>&)> declarations;
};

// The state of one parse; a nested parse (an included file, a parsed text) has its own.
struct parse_context {
  LexBuf& lexbuf;
  const parse_observer* observer = nullptr;
  command result;
  bool have_result = false;
  bool last_was_terminator = false;  // the last token read was ";;"
};

// Reads one sentence, telling the observer what it sees.
command_ptr reader(LexBuf& lexbuf, const parse_observer* observer);

// Registers the unit's version and arms the once-only warning of the obsolete word STATE.
void entry();

// Grammar callbacks.
void observe_rules(parse_context& ctx, const std::vector<parsed_rule>& rules);
void observe_patch_pattern(parse_context& ctx, const parsed_patch_pattern& p);
void observe_declarations(parse_context& ctx, const std::vector<type_declaration>& decls);
void obsolete_state_warning();

}  // namespace zel::Parser
