// Parser driver: one parse of one sentence over a lexer buffer, the adaptation of the lexer's
// tokens to the grammar, and the syntax-error path.
//
// A sentence that fails (a syntax error, an error raised by an action or by the lexer) is
// read on up to and including its ";;" before the error goes on, so that nothing of it runs
// after the error; what the actions did before the error stays done.
#include "Syntax/parser_driver.hpp"

#include "Common/channel.hpp"
#include "Common/global.hpp"
#include "Syntax/lexer.hpp"
#include "parser.hpp"

namespace zel {

namespace Grammar {

// The grammar's symbol for one token of the lexer.
parser::symbol_type yylex(Parser::parse_context& ctx) {
  Lexer::token_t t = Lexer::token(ctx.lexbuf);
  using K = Lexer::token_kind;
  ctx.last_was_terminator = t.kind == K::TERMINATOR;
  switch (t.kind) {
    case K::INT: return parser::make_INT(t.int_value);
    case K::ACELL: return parser::make_ACELL(t.int_value);
    case K::REAL: return parser::make_REAL(t.float_value);
    case K::STRING: return parser::make_STRING(std::move(t.text));
    case K::ID: return parser::make_ID(std::move(t.text));
    case K::QID: return parser::make_QID(std::move(t.text));
    case K::BQID: return parser::make_BQID(std::move(t.text));
    case K::GENID: return parser::make_GENID(std::move(t.text));
    case K::GENID_INV: return parser::make_GENID_INV(std::move(t.text));
    case K::GENDIR: return parser::make_GENDIR(std::move(t.text));
    case K::UNDEF: return parser::make_UNDEF(std::move(t.text));
    case K::IDENT_ARROW: return parser::make_IDENT_ARROW(std::move(t.text));
    default: break;
  }
  // Every other kind carries nothing: same name on both sides.
  static constexpr parser::token::token_kind_type kinds[] = {
#define ZEL_GRAMMAR_TOKEN(name) parser::token::TOK_##name,
      ZEL_LEXER_TOKEN_KINDS(ZEL_GRAMMAR_TOKEN)
#undef ZEL_GRAMMAR_TOKEN
  };
  return parser::symbol_type(kinds[static_cast<int>(t.kind)]);
}

}  // namespace Grammar

namespace Parser {

namespace {

bool state_warning_pending = true;

// Reads up to and including the ";;" that ends the current sentence; errors of the lexer on
// the way are part of the rejected sentence and are dropped. Stops at the end of the input.
void skip_rest_of_sentence(parse_context& ctx) {
  while (!ctx.last_was_terminator) {
    try {
      ctx.last_was_terminator = Lexer::token(ctx.lexbuf).kind == Lexer::token_kind::TERMINATOR;
    } catch (const Lexer::Eof&) {
      return;
    } catch (const Lexer::Unknown_character&) {
    } catch (const Global::Erreur&) {
    }
  }
}

}  // namespace

void command_deleter::operator()(command* c) const { delete c; }

command_ptr reader(LexBuf& lexbuf, const parse_observer* observer) {
  parse_context ctx{lexbuf, observer, {}, false, false};
  Grammar::parser p(ctx);
  int status;
  try {
    status = p.parse();
  } catch (const Lexer::Eof&) {
    throw;
  } catch (const Interrupt&) {
    throw;
  } catch (...) {
    skip_rest_of_sentence(ctx);
    throw;
  }
  if (status != 0 || !ctx.have_result) {
    skip_rest_of_sentence(ctx);
    throw Parse_error();
  }
  return command_ptr(new command(std::move(ctx.result)));
}

command_ptr reader(LexBuf& lexbuf) { return reader(lexbuf, nullptr); }

void entry() {
  Global::register_version("$RCSfile: parser.yy,v $", "$Revision: 1.33 $",
                           "$Date: 2008-05-20 10:13:51 $");
  state_warning_pending = true;
}

void observe_rules(parse_context& ctx, const std::vector<parsed_rule>& rules) {
  if (ctx.observer && ctx.observer->rules) ctx.observer->rules(rules);
}

void observe_patch_pattern(parse_context& ctx, const parsed_patch_pattern& p) {
  if (ctx.observer && ctx.observer->patch_pattern) ctx.observer->patch_pattern(p);
}

void observe_declarations(parse_context& ctx, const std::vector<type_declaration>& decls) {
  if (ctx.observer && ctx.observer->declarations) ctx.observer->declarations(decls);
}

void obsolete_state_warning() {
  if (!state_warning_pending) return;
  state_warning_pending = false;
  Channel::out().write("\nWARNING: the keyword 'STATE' is now obsolete: use 'RECORD' instead\n\n");
}

}  // namespace Parser
}  // namespace zel
