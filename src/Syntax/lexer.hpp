// Lexer: cuts ZEL source text into tokens, longest match first, one byte at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Syntax/lexbuf.hpp"
#include "Syntax/parser_interface.hpp"  // Lexer::Eof, Lexer::Unknown_character

// Some C headers define TRUE and FALSE as macros; the token kinds of those names must survive.
#pragma push_macro("TRUE")
#pragma push_macro("FALSE")
#undef TRUE
#undef FALSE

// Every token kind, in one list: value-carrying kinds, operators and punctuation, arrow
// brackets, keywords, command words. Reserved kinds are produced but accepted by no grammar rule.
// clang-format off
#define ZEL_LEXER_TOKEN_KINDS(X)                                                               \
  /* kinds with a value */                                                                     \
  X(INT) X(REAL) X(STRING) X(ID) X(QID) X(BQID) X(GENID) X(GENID_INV) X(GENDIR) X(ACELL)       \
  X(UNDEF) X(IDENT_ARROW)                                                                      \
  /* operators and punctuation */                                                              \
  X(ARROW) X(PLUS_ARROW) X(ABSTRACT_ARROW) X(PLUS_ABSTRACT_ARROW) X(EQUAL) X(UPDATE) X(EQ)     \
  X(EQ3) X(NEQ) X(LT) X(LE) X(GT) X(GE) X(INF2) X(INF3) X(LTB) X(GTB) X(LENUMER) X(RENUMER)    \
  X(PLUS) X(DPLUS) X(MINUS) X(TIME) X(DTIME) X(DIV) X(MOD) X(CONS) X(AND) X(PIPE) X(PIPEPIPE)  \
  X(NOT) X(HAT) X(SHARP) X(AT) X(DOWNARROW) X(UPARROW) X(LPARENT) X(RPARENT) X(LCROCHET)       \
  X(RCROCHET) X(LBRACKET) X(RBRACKET) X(COLUMN) X(SEMI_COLUMN) X(TERMINATOR) X(COMMA) X(DOT)   \
  X(UNDERSCORE) X(LAMBDA) X(ASSERTION_MARK) X(BEGIN) X(END) X(SUP2) X(SUP3) X(COMMA2)          \
  X(COMMA3) X(ATEQUAL) X(ARROW_BEGIN) X(ARROW_END)                                             \
  /* keywords */                                                                               \
  X(ABSTRACT) X(PARALL) X(ANDDEF) X(ARROW_SPEC) X(AS) X(CASE) X(COLLECTION) X(CONSTRAINT)      \
  X(DEFAULT) X(DELAUNAY) X(DO) X(ELSE) X(ENDSWITCH) X(EVAL) X(FALSE) X(ENDIF) X(FLAT)          \
  X(FOLLOWING) X(FUN) X(GBF) X(IF) X(IN) X(LET) X(NOTIN) X(ON) X(PATCH) X(PRIORITY)            \
  X(PROXIMAL) X(QMF) X(RAISE) X(RECORD) X(RETURN) X(SWITCH) X(THEN) X(TRANSFORM)               \
  X(TRANSFORM2) X(TRUE) X(TRY) X(WHEN) X(WHILE) X(WITH)                                        \
  /* command words (COLLECTION, EVAL and RECORD are shared with the keywords) */               \
  X(CLEAR) X(COMPILE) X(QUIT) X(GC) X(HELP) X(INCLUDE) X(LEGAL) X(LIST) X(OUTPUT) X(POSITION)  \
  X(RUN) X(SETPARAM) X(STATE) X(TRACE) X(TYPE) X(UNTRACE) X(VERSION)
// clang-format on

namespace zel::Lexer {

enum class token_kind : uint8_t {
#define ZEL_LEXER_ENUM_ENTRY(name) name,
  ZEL_LEXER_TOKEN_KINDS(ZEL_LEXER_ENUM_ENTRY)
#undef ZEL_LEXER_ENUM_ENTRY
};

inline constexpr int token_kind_count = 0
#define ZEL_LEXER_COUNT_ENTRY(name) +1
    ZEL_LEXER_TOKEN_KINDS(ZEL_LEXER_COUNT_ENTRY)
#undef ZEL_LEXER_COUNT_ENTRY
    ;

// One token. Which field holds the value depends on the kind:
//   int_value   INT (wrapped to 31 bits), ACELL;
//   float_value REAL;
//   text        STRING (after escapes), ID (case kept), QID and BQID (with their leading quote),
//               GENID, GENID_INV, GENDIR and IDENT_ARROW (the whole lexeme), UNDEF (the reason:
//               empty for "<undef>" and "nil").
// Every other kind carries nothing.
struct token {
  token_kind kind = token_kind::TERMINATOR;
  int32_t int_value = 0;
  double float_value = 0.0;
  std::string text;
};
// The function `token` below hides the class name: name the type `token_t` (or `struct token`).
using token_t = token;

// The next token of the buffer. Raises `Eof` at the end of the input (also inside a comment),
// `Unknown_character` on a byte that starts no lexeme (the byte is consumed), and
// `Global::Erreur` on a bad string literal, a bad character literal or an integer literal out
// of range. Never reads a byte past the end of the token it returns unless some lexeme could
// still go on with it: after ";;" nothing more is read.
token_t token(LexBuf& lexbuf);

// The kind's name as the grammar writes it ("INT", "TERMINATOR", ...).
std::string_view kind_name(token_kind k);
// A compact printed form: the kind's name, then its value in parentheses for the kinds that
// carry one ("INT(31)", "ID(x)", "STRING(\"a\\n\")"); bytes outside 0x20..0x7E are escaped.
std::string to_string(const token_t& t);

// The backslash escape of the string literals: the byte stored for "\" followed by c.
using escape_function = char (*)(char c);
// The escape function of a kind of host system ("Unix", "Cygwin", "Win32", "MacOS");
// `Global::Erreur` "unknown system type" for any other.
escape_function escape_for_system(std::string_view system_type);
// The kind of system this program runs on, in the names above ("" when unknown).
std::string_view host_system_type();

// Registers the unit's version and selects the escape function for the host system.
// Runs once at start-up, after the keyword unit.
void entry();
// True once `entry` has run.
bool initialised();

// The nesting depth of the block comment being read (0 between tokens).
int comment_depth();

}  // namespace zel::Lexer

#pragma pop_macro("FALSE")
#pragma pop_macro("TRUE")
