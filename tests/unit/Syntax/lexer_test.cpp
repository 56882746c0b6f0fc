// Tests of the lexer and the keyword tables: tokenisation over the three kinds of source,
// lookahead and pushback, comments, strings, command words and the word tables.
#include "Syntax/lexer.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "../support.hpp"
#include "Common/channel.hpp"
#include "Common/global.hpp"
#include "Syntax/keywords.hpp"

namespace zel {
namespace {

using Lexer::token_kind;

void ensure_units() {
  test::init_units();
  if (Keyword::keyword_table().size() == 0) Keyword::entry();
  if (!Lexer::initialised()) Lexer::entry();
}

// Every token up to the end of the input in the compact form, separated by blanks; errors
// appear in angle brackets and lexing goes on after them, as the top level does.
std::string lex_all(LexBuf& lb) {
  std::string r;
  for (int i = 0; i < 1000; ++i) {
    std::string item;
    try {
      item = Lexer::to_string(Lexer::token(lb));
    } catch (const Lexer::Eof&) {
      return r;
    } catch (const Lexer::Unknown_character&) {
      item = "<Unknown_character>";
    } catch (const Global::Erreur& e) {
      item = "<Erreur:" + e.msg + ">";
    }
    if (!r.empty()) r += ' ';
    r += item;
  }
  return r + " <no end>";
}

// A refill function that hands out one byte per call.
LexBuf::Refill one_byte_at_a_time(std::string text) {
  auto pos = std::make_shared<size_t>(0);
  return [text = std::move(text), pos](char* buf, size_t) -> size_t {
    if (*pos >= text.size()) return 0;
    buf[0] = text[(*pos)++];
    return 1;
  };
}

struct LexCase {
  const char* input;
  const char* tokens;
  const char* out = "";  // what the lexer writes on standard output
};

// The lexer case by case: an input and every token it gives, with what is written on the way.
const LexCase lex_cases[] = {
    // Keywords, "begin" and "end".
    {"If IF if", "IF IF IF"},
    {"BEGIN End begin end beginx", "ID(BEGIN) ID(End) BEGIN END ID(beginx)"},
    {"nil fi trans2 additive", "UNDEF() ENDIF TRANSFORM2 PARALL"},
    // Quoted names, symbols and identifiers.
    {"' '1x 'a '' '_ '_x", "ID(') ID('1x) QID('a) QID('') ID('_) QID('_x)"},
    {"` `a", "<Unknown_character> BQID(`a)"},
    {"? ?x! x' a?b a-b", "ID(?) ID(?x!) ID(x') ID(a?b) ID(a) MINUS ID(b)"},
    {"x!=y", "ID(x!) EQUAL ID(y)"},
    {"_ __ _x", "UNDERSCORE ID(__) ID(_x)"},
    // Generators.
    {"a<b>c", "ID(a) GENDIR(<b>) ID(c)"},
    {"a < b > c", "ID(a) LT ID(b) GT ID(c)"},
    {"|x> | x >", "GENID(|x>) PIPE ID(x) GT"},
    {"'seq |a> <a| <a>", "QID('seq) GENID(|a>) GENID_INV(<a|) GENDIR(<a>)"},
    {"<<a|", "INF2 ID(a) PIPE"},
    // Arrows.
    {"{a}->x", "LBRACKET ID(a) ARROW_END ID(x)"},
    {"{a} ->x", "LBRACKET ID(a) RBRACKET ABSTRACT_ARROW ID(x)"},
    {"--> -x-> !-> -{", "MINUS ABSTRACT_ARROW IDENT_ARROW(-x->) IDENT_ARROW(!->) ARROW_BEGIN"},
    {"(x)=> e", "LPARENT ID(x) IDENT_ARROW()=>) ID(e)"},
    {"(x) => e", "LPARENT ID(x) RPARENT ARROW ID(e)"},
    {"x*=> e", "ID(x) IDENT_ARROW(*=>) ID(e)"},
    {"x+=> e", "ID(x) PLUS_ARROW ID(e)"},
    {"|-> **=> -name-> =name=>>",
     "IDENT_ARROW(|->) IDENT_ARROW(**=>) IDENT_ARROW(-name->) IDENT_ARROW(=name=>>)"},
    {"-{ ={ _{ }-> }=> }>", "ARROW_BEGIN ARROW_BEGIN ARROW_BEGIN ARROW_END ARROW_END ARROW_END"},
    {"=>> ==> $->", "ARROW GT EQ GT IDENT_ARROW($->)"},
    // Undefined values.
    {"undef <undef> nil <undef:no value> <undef:>",
     "ID(undef) UNDEF() UNDEF() UNDEF(no value) LT ID(undef) COLUMN GT"},
    // Numbers.
    {"0x1F 0b101 0o17 007 1_x 12abc",
     "INT(31) INT(5) INT(15) INT(7) INT(1) ID(_x) INT(12) ID(abc)"},
    {"1. 1e5 .5", "REAL(1) REAL(1e+05) DOT INT(5)"},
    {"1.5e-3 2E10 3.25", "REAL(0.0015) REAL(2e+10) REAL(3.25)"},
    {"1073741823 1073741824 -1073741824",
     "INT(1073741823) INT(-1073741824) MINUS INT(-1073741824)"},
    {"0x7FFFFFFF 0x3FFFFFFF 0X40000000 0o17777777777 0B11",
     "INT(-1) INT(1073741823) INT(-1073741824) INT(-1) INT(3)"},
    {"1073741825 0x80000000 99999999999999999999 2",
     "<Erreur:Error: integer literal out of range: 1073741825> "
     "<Erreur:Error: integer literal out of range: 0x80000000> "
     "<Erreur:Error: integer literal out of range: 99999999999999999999> INT(2)"},
    // Cells.
    {"/12/ / 12/", "ACELL(12) DIV INT(12) DIV"},
    {"/1073741824/ /1073741825/",
     "ACELL(-1073741824) <Erreur:Error: integer literal out of range: /1073741825/>"},
    // Longest match falling back several bytes.
    {"1e 1e+ 0x <undef /12 **= -x- }-",
     "INT(1) ID(e) INT(1) ID(e) PLUS INT(0) ID(x) LT ID(undef) DIV INT(12) DTIME EQUAL "
     "MINUS ID(x) MINUS RBRACKET MINUS"},
    // Every operator and punctuation lexeme.
    {"=> +=> -> +-> = := == === <> ~= != =!= < <= > >= << <<< <| |> {| |} + ++ - * ** / % :: & "
     "| || ~ ^ # @ \\/ /\\ ( ) [ ] { } : ; ;; , . _ \\ !! begin end >> >>> ,, ,,, @=",
     "ARROW PLUS_ARROW ABSTRACT_ARROW PLUS_ABSTRACT_ARROW EQUAL UPDATE EQ EQ3 NEQ NEQ NEQ NEQ LT "
     "LE GT GE INF2 INF3 LTB GTB LENUMER RENUMER PLUS DPLUS MINUS TIME DTIME DIV MOD CONS AND "
     "PIPE PIPEPIPE NOT HAT SHARP AT DOWNARROW UPARROW LPARENT RPARENT LCROCHET RCROCHET "
     "LBRACKET RBRACKET COLUMN SEMI_COLUMN TERMINATOR COMMA DOT UNDERSCORE LAMBDA ASSERTION_MARK "
     "BEGIN END SUP2 SUP3 COMMA2 COMMA3 ATEQUAL"},
    {"a;;b ;;; f(x)", "ID(a) TERMINATOR ID(b) TERMINATOR SEMI_COLUMN ID(f) LPARENT ID(x) RPARENT"},
    // Unknown bytes.
    {"$ \xA4 \xB0 \x01 \xFF x",
     "<Unknown_character> <Unknown_character> <Unknown_character> "
     "<Unknown_character> <Unknown_character> ID(x)"},
    {"$$ x", "<Unknown_character> <Unknown_character> ID(x)"},
    // Command words.
    {"!QUIT ! quit !exit !Struct !set", "QUIT QUIT QUIT STATE SETPARAM"},
    {"!foo;;", "TERMINATOR", "\nNon existing command.\n\n"},
    {"!run;;", "RUN TERMINATOR"},
    {"!quit2", "QUIT INT(2)"},
    {"!\tquit;;\nx", "ID(x)", "\nUnrecognized command\n\n"},
    {"!1 skipped\ny", "ID(y)", "\nUnrecognized command\n\n"},
    {"!\nx;;", "ID(x) TERMINATOR", "\nUnrecognized command\n\n"},
    {"!   ", ""},
    // Comments.
    {"(* a (* b *) c *)x", "ID(x)"},
    {"(* a */y", "ID(y)"},
    {"/* a (* b */ c *)z", "ID(z)"},
    {"(*) x *) y", "ID(y)"},
    {"(* **) y", "ID(y)"},
    {"a // text ;;\nz", "ID(a) ID(z)"},
    {"a \\\\ text ;;\nz", "ID(a) ID(z)"},
    {"(* never closed", ""},
    {"// no newline", ""},
    {"\r\n\t x \r", "ID(x)"},
    // Strings.
    {"\"a\nb\"", "STRING(a\\nb)"},
    {"\"\\255\" \"\\000\"", "STRING(\\xFF) STRING(\\x00)"},
    {"\"ab\\\n   cd\" \"e\\\r\n\t f\" \"g\\\r h\"", "STRING(abcd) STRING(ef) STRING(gh)"},
    {"\"\\\"\\\\\\b\\n\\r\\t\"", "STRING(\"\\\\\\x08\\n\\r\\t)"},
    {"\"\\q\" \"\\1a\" \"\\12\" \"\\\"",
     "STRING(\\\\q) STRING(\\\\1a) STRING(\\\\12) <Erreur:Unterminated string>"},
    {"\"abc", "<Erreur:Unterminated string>"},
    {"\"\" \"(* ;; *)\"", "STRING() STRING((* ;; *))"},
    // A bad decimal escape consumes its literal: nothing of it is lexed as program text.
    {"\"\\256 x\" y", "<Erreur:Illegal escape char> ID(y)"},
    {"\"\\999 \\\" ;; \\300\" z", "<Erreur:Illegal escape char> ID(z)"},
    {"\"\\256 never closed", "<Erreur:Illegal escape char>"},
    // Character literals with an escape.
    {"'\\n' '\\'' x", "<Erreur:Illegal escape char> <Erreur:Illegal escape char> ID(x)"},
};

std::string case_name(const LexCase& c) { return testing::PrintToString(std::string(c.input)); }

// Runs one case on one source; the tokens and the output must match.
void check_case(const LexCase& c, LexBuf& lb, const char* source) {
  std::string got;
  test::Captured io = test::capture([&] { got = lex_all(lb); });
  EXPECT_EQ(got, c.tokens) << case_name(c) << " from " << source;
  EXPECT_EQ(io.out, c.out) << case_name(c) << " from " << source;
  EXPECT_EQ(Lexer::comment_depth(), 0) << case_name(c);
}

TEST(LexerTokens, CasesOnEverySource) {
  ensure_units();
  std::string path = testing::TempDir() + "/zel_lexer_case";
  for (const LexCase& c : lex_cases) {
    auto from_string = LexBuf::from_string(c.input);
    check_case(c, *from_string, "a string");

    auto from_function = LexBuf::from_function(one_byte_at_a_time(c.input));
    check_case(c, *from_function, "one-byte refills");

    std::ofstream(path, std::ios::binary) << c.input;
    auto ch = Channel::open_file(path, Channel::Direction::In);
    auto from_channel = LexBuf::from_channel(*ch);
    check_case(c, *from_channel, "a channel");
    ch->close();
  }
  std::remove(path.c_str());
}

// Every keyword, in any case, through the lexer; every command word after "!".
TEST(LexerTokens, EveryTableWord) {
  ensure_units();
  Keyword::keyword_table().iter([](const std::string& word, token_kind k) {
    std::string upper = word;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    auto lb = LexBuf::from_string(word + " " + upper);
    std::string expected(Lexer::kind_name(k));
    if (k == token_kind::UNDEF) expected += "()";
    EXPECT_EQ(lex_all(*lb), expected + " " + expected) << word;
  });
  Keyword::command_table().iter([](const std::string& word, token_kind k) {
    auto lb = LexBuf::from_string("!" + word + ";;");
    EXPECT_EQ(lex_all(*lb), std::string(Lexer::kind_name(k)) + " TERMINATOR") << word;
  });
}

// At the terminal the next line does not exist yet: after ";;" nothing more may be read.
TEST(LexerLookahead, NothingReadAfterTerminator) {
  ensure_units();
  std::string text = "f(x) ;;g;;";
  size_t served = 0;
  auto lb = LexBuf::from_function([&](char* buf, size_t) -> size_t {
    if (served >= text.size()) return 0;
    buf[0] = text[served++];
    return 1;
  });
  for (const char* k : {"ID(f)", "LPARENT", "ID(x)", "RPARENT", "TERMINATOR"})
    EXPECT_EQ(Lexer::to_string(Lexer::token(*lb)), k);
  EXPECT_EQ(served, 7u);  // up to the second ";" and no further
  EXPECT_EQ(lex_all(*lb), "ID(g) TERMINATOR");
  EXPECT_THROW(Lexer::token(*lb), Lexer::Eof);  // and again at the end
}

// Bytes read ahead and given back belong to their own buffer.
TEST(LexerLookahead, PushbackStaysWithItsBuffer) {
  ensure_units();
  auto a = LexBuf::from_function(one_byte_at_a_time("<undefa;;"));
  auto b = LexBuf::from_string("<undefb 1");
  EXPECT_EQ(Lexer::to_string(Lexer::token(*a)), "LT");
  EXPECT_EQ(Lexer::to_string(Lexer::token(*b)), "LT");
  EXPECT_EQ(lex_all(*b), "ID(undefb) INT(1)");
  EXPECT_EQ(lex_all(*a), "ID(undefa) TERMINATOR");

  // A buffer dropped with bytes held back leaves nothing to the buffers after it.
  for (int i = 0; i < 4; ++i) {
    auto dead = LexBuf::from_string("<undefdead");
    EXPECT_EQ(Lexer::to_string(Lexer::token(*dead)), "LT");
    dead.reset();
    auto fresh = LexBuf::from_string("7");
    EXPECT_EQ(lex_all(*fresh), "INT(7)");
  }
}

// The end of the input inside a comment ends it: the depth is 0 for the next buffer.
TEST(LexerLookahead, LongRunsOfSymbolCharacters) {
  ensure_units();
  // Each "(" could start a named arrow; the tokens stay single parentheses, and a named arrow
  // after the run, or in another buffer over the same text, is still found.
  std::string run(900, '(');  // lex_all stops at 1000 tokens
  std::string expected;
  for (int i = 0; i < 900; ++i) expected += "LPARENT ";
  for (auto make : {+[](const std::string& t) { return LexBuf::from_string(t); },
                    +[](const std::string& t) { return LexBuf::from_function(one_byte_at_a_time(t)); }}) {
    auto lb = make(run + " x (=> y");
    EXPECT_EQ(lex_all(*lb), expected + "ID(x) IDENT_ARROW((=>) ID(y)");
    auto again = make(run + "=> z");
    EXPECT_EQ(lex_all(*again), "IDENT_ARROW(" + run + "=>) ID(z)");
  }
}

TEST(LexerComments, EndOfInputResetsDepth) {
  ensure_units();
  auto lb = LexBuf::from_string("(* (* (* deep");
  EXPECT_THROW(Lexer::token(*lb), Lexer::Eof);
  EXPECT_EQ(Lexer::comment_depth(), 0);
  auto next = LexBuf::from_string("(* c *) x");
  EXPECT_EQ(lex_all(*next), "ID(x)");

  // A failure of the source inside a comment leaves no depth behind either.
  bool first = true;
  auto failing = LexBuf::from_function([&](char* buf, size_t) -> size_t {
    if (!first) throw Interrupt();
    first = false;
    buf[0] = '(', buf[1] = '*';
    return 2;
  });
  EXPECT_THROW(Lexer::token(*failing), Interrupt);
  EXPECT_EQ(Lexer::comment_depth(), 0);
}

TEST(LexerStrings, LongLiteralKeepsEveryByte) {
  ensure_units();
  std::string body, expected;
  for (int i = 0; i < 1500; ++i) {
    char c = static_cast<char>('a' + i % 26);
    body += c;
    expected += c;
    if (i % 97 == 0) {
      body += "\\t\\065";
      expected += "\tA";
    }
  }
  auto lb = LexBuf::from_function(one_byte_at_a_time("\"" + body + "\";;"));
  Lexer::token_t t = Lexer::token(*lb);
  EXPECT_EQ(t.kind, token_kind::STRING);
  EXPECT_EQ(t.text, expected);
  EXPECT_EQ(Lexer::token(*lb).kind, token_kind::TERMINATOR);
}

TEST(LexerEscapes, ChosenByHostSystem) {
  EXPECT_EQ(Lexer::host_system_type(), "Unix");
  for (const char* unix_like : {"Unix", "Cygwin", "Win32"}) {
    Lexer::escape_function f = Lexer::escape_for_system(unix_like);
    EXPECT_EQ(f('n'), '\n') << unix_like;
    EXPECT_EQ(f('r'), '\r') << unix_like;
    EXPECT_EQ(f('t'), '\t') << unix_like;
    EXPECT_EQ(f('b'), '\b') << unix_like;
    EXPECT_EQ(f('"'), '"') << unix_like;
  }
  Lexer::escape_function mac = Lexer::escape_for_system("MacOS");
  EXPECT_EQ(mac('n'), '\r');
  EXPECT_EQ(mac('r'), '\n');
  EXPECT_EQ(mac('t'), '\t');
  try {
    Lexer::escape_for_system("Plan9");
    ADD_FAILURE() << "no error";
  } catch (const Global::Erreur& e) {
    EXPECT_EQ(e.msg, "unknown system type");
  }
}

TEST(KeywordTables, ContentAndLookup) {
  ensure_units();
  EXPECT_EQ(Keyword::keyword_table().size(), 43);
  EXPECT_EQ(Keyword::command_table().size(), 22);
  EXPECT_EQ(Keyword::keyword_table().find_all("try").size(), 2u);

  EXPECT_EQ(Keyword::get_keyword("If"), token_kind::IF);
  EXPECT_EQ(Keyword::get_keyword("TRANS2"), token_kind::TRANSFORM2);
  EXPECT_EQ(Keyword::get_keyword("additive"), token_kind::PARALL);
  EXPECT_EQ(Keyword::get_keyword("nil"), token_kind::UNDEF);
  EXPECT_EQ(Keyword::get_keyword("try"), token_kind::TRY);
  EXPECT_EQ(Keyword::get_commande("EXIT"), token_kind::QUIT);
  EXPECT_EQ(Keyword::get_commande("struct"), token_kind::STATE);
  EXPECT_EQ(Keyword::get_commande("set"), token_kind::SETPARAM);
  EXPECT_EQ(Keyword::get_commande("Collection"), token_kind::COLLECTION);
  EXPECT_EQ(Keyword::get_keyword("collection"), token_kind::COLLECTION);
  // Not words of the tables: "begin" and "end" are lexemes of their own, "undef" a plain name.
  for (const char* w : {"begin", "end", "undef", "quit", ""})
    EXPECT_THROW(Keyword::get_keyword(w), Not_found) << w;
  for (const char* w : {"if", "exi", "quitx"})
    EXPECT_THROW(Keyword::get_commande(w), Not_found) << w;
}

TEST(LexerTokens, PrintedForm) {
  Lexer::token_t t;
  t.kind = token_kind::STRING;
  t.text = std::string("a\\\"\x01\xA7", 5);
  EXPECT_EQ(Lexer::to_string(t), "STRING(a\\\\\"\\x01\\xA7)");
  t.kind = token_kind::REAL;
  t.float_value = -0.5;
  EXPECT_EQ(Lexer::to_string(t), "REAL(-0.5)");
  t.kind = token_kind::TERMINATOR;
  EXPECT_EQ(Lexer::to_string(t), "TERMINATOR");
  EXPECT_EQ(Lexer::kind_name(token_kind::VERSION), "VERSION");
}

}  // namespace
}  // namespace zel
