// Keyword: the keyword table and the command-word table.
#include "Syntax/keywords.hpp"

#include <utility>

#include "Common/global.hpp"

namespace zel::Keyword {

namespace {

using Lexer::token_kind;

// Maps words to token kinds through two hash tables, one for the language and one for the
// commands. entry fills both from the constant arrays below. Lookups lower-case the word first, so
// the arrays must hold lower-case words. Each table is a static inside its accessor, created on
// first use, so it exists whatever order the units initialise in, but it holds no words until
// entry has run.
table& keywords() {
  static table t;
  return t;
}
table& commands() {
  static table t;
  return t;
}

// In the order they are added; "try" twice, the later entry being the visible one.
constexpr std::pair<const char*, token_kind> keyword_entries[] = {
    {"abstract", token_kind::ABSTRACT},
    {"additive", token_kind::PARALL},
    {"and", token_kind::ANDDEF},
    {"arrow", token_kind::ARROW_SPEC},
    {"as", token_kind::AS},
    {"case", token_kind::CASE},
    {"collection", token_kind::COLLECTION},
    {"constraint", token_kind::CONSTRAINT},
    {"default", token_kind::DEFAULT},
    {"delaunay", token_kind::DELAUNAY},
    {"do", token_kind::DO},
    {"else", token_kind::ELSE},
    {"endswitch", token_kind::ENDSWITCH},
    {"eval", token_kind::EVAL},
    {"false", token_kind::FALSE},
    {"fi", token_kind::ENDIF},
    {"flat", token_kind::FLAT},
    {"following", token_kind::FOLLOWING},
    {"fun", token_kind::FUN},
    {"gbf", token_kind::GBF},
    {"if", token_kind::IF},
    {"in", token_kind::IN},
    {"let", token_kind::LET},
    {"nil", token_kind::UNDEF},
    {"notin", token_kind::NOTIN},
    {"on", token_kind::ON},
    {"patch", token_kind::PATCH},
    {"priority", token_kind::PRIORITY},
    {"proximal", token_kind::PROXIMAL},
    {"qmf", token_kind::QMF},
    {"raise", token_kind::RAISE},
    {"record", token_kind::RECORD},
    {"return", token_kind::RETURN},
    {"switch", token_kind::SWITCH},
    {"then", token_kind::THEN},
    {"trans", token_kind::TRANSFORM},
    {"trans2", token_kind::TRANSFORM2},
    {"true", token_kind::TRUE},
    {"try", token_kind::TRY},
    {"try", token_kind::TRY},
    {"when", token_kind::WHEN},
    {"while", token_kind::WHILE},
    {"with", token_kind::WITH},
};

// Kept apart from the keywords because some words are in both, such as "eval" and "record", while
// others, such as "run", remain ordinary identifiers in programs. Two spellings may share a kind:
// "exit" and "quit" both give QUIT.
constexpr std::pair<const char*, token_kind> command_entries[] = {
    {"clear", token_kind::CLEAR},     {"collection", token_kind::COLLECTION},
    {"compile", token_kind::COMPILE}, {"eval", token_kind::EVAL},
    {"exit", token_kind::QUIT},       {"gc", token_kind::GC},
    {"help", token_kind::HELP},       {"include", token_kind::INCLUDE},
    {"legal", token_kind::LEGAL},     {"list", token_kind::LIST},
    {"output", token_kind::OUTPUT},   {"position", token_kind::POSITION},
    {"quit", token_kind::QUIT},       {"record", token_kind::RECORD},
    {"run", token_kind::RUN},         {"set", token_kind::SETPARAM},
    {"state", token_kind::STATE},     {"struct", token_kind::STATE},
    {"trace", token_kind::TRACE},     {"type", token_kind::TYPE},
    {"untrace", token_kind::UNTRACE}, {"version", token_kind::VERSION},
};

// Counts entries, not distinct words: with "try" twice, 42 words make 43. Adding or removing an
// entry means changing this number.
static_assert(std::size(keyword_entries) == 43);
static_assert(std::size(command_entries) == 22);

// N is deduced from the array, so one function serves both lengths.
template <size_t N>
table make_table(const std::pair<const char*, token_kind> (&entries)[N]) {
  table t = Hash::create<std::string, token_kind>(7);
  for (const auto& [word, kind] : entries) t.add(word, kind);
  return t;
}

}  // namespace

// Leaves bytes outside A to Z alone, whatever the locale: "Try" gives "try".
std::string lower(std::string_view word) {
  std::string r(word);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// The lexer calls find_ptr on keyword_table instead, since a word that is no keyword is ordinary
// there.
token_kind get_keyword(std::string_view word) { return keywords().find(lower(word)); }

token_kind get_commande(std::string_view word) { return commands().find(lower(word)); }

const table& keyword_table() { return keywords(); }
const table& command_table() { return commands(); }

void entry() {
  Global::register_version("$RCSfile: keywords.cpp,v $", "$Revision: 1.6 $",
                           "$Date: 2008-05-20 10:13:50 $");
  // Assigns into the existing objects, so references handed out by keyword_table and command_table
  // stay valid, and a second call starts afresh instead of adding duplicates.
  keywords() = make_table(keyword_entries);
  commands() = make_table(command_entries);
}

}  // namespace zel::Keyword
