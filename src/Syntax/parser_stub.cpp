// Sentence reader used until the grammar exists: it reads one sentence up to ";;" and
// rejects it as a syntax error; the end of the input is reported as such.
#include <cctype>

#include "Syntax/parser_interface.hpp"

namespace zel::Parser {

struct command {};

void command_deleter::operator()(command* c) const { delete c; }

command_ptr reader(LexBuf& lexbuf) {
  bool blank = true;
  int prev = -1;
  for (;;) {
    int c = lexbuf.next_char();
    if (c < 0) {
      if (blank) throw Lexer::Eof();
      throw Parse_error();
    }
    if (c == ';' && prev == ';') throw Parse_error();
    if (!std::isspace(c)) blank = false;
    prev = c;
  }
}

}  // namespace zel::Parser

namespace zel::Toplevel {
void affiche_from_parse(const Parser::command&) {}
}  // namespace zel::Toplevel
