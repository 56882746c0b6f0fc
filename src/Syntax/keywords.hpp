// Keyword: the tables that turn words into tokens, the language keywords and the top-level
// command words written after "!".
#pragma once

#include <string>
#include <string_view>

#include "Libs/hash.hpp"
#include "Syntax/lexer.hpp"

namespace zel::Keyword {

// Word (lower case) to token kind. The keyword "nil" maps to UNDEF, whose text is then empty.
using table = Hash::Table<std::string, Lexer::token_kind>;

// Lower-cases the word and returns its token kind; `Not_found` when it is no keyword.
Lexer::token_kind get_keyword(std::string_view word);
// The same on the command words.
Lexer::token_kind get_commande(std::string_view word);

// The tables themselves, filled once by `entry` and never changed afterwards (the completion
// reads their keys).
const table& keyword_table();
const table& command_table();

// ASCII lower case, as the tables' words are stored.
std::string lower(std::string_view word);

// Registers the unit's version; creates and fills both tables.
void entry();

}  // namespace zel::Keyword
