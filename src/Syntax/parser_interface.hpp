// The interface between the top level and the front end: reading one sentence and executing it.
#pragma once

#include <memory>
#include <string>

#include "Common/global.hpp"
#include "Syntax/command.hpp"
#include "Syntax/lexbuf.hpp"

namespace zel {

namespace Lexer {
// End of input (also raised by the quit and exit commands).
struct Eof : std::exception {
  const char* what() const noexcept override { return "Lexer.Eof"; }
};
struct Unknown_character : std::exception {
  const char* what() const noexcept override { return "Lexer.Unknown_character"; }
};
}  // namespace Lexer

namespace Parser {
struct Parse_error : std::exception {
  const char* what() const noexcept override { return "Parse_error"; }
};
// The parsed form of one sentence (Syntax/command.hpp).
struct command;
struct command_deleter {
  void operator()(command* c) const;
};
using command_ptr = std::unique_ptr<command, command_deleter>;
// Reads exactly one sentence ended by ";;".
command_ptr reader(LexBuf& lexbuf);
}  // namespace Parser

namespace Toplevel {
// Executes one parsed sentence.
void affiche_from_parse(const Parser::command& c);
}  // namespace Toplevel

}  // namespace zel
