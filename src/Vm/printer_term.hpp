// Printer_term: the text of terms and patterns, and the listings of the global bindings.
//
// Texts are unformatted (plain text, for traces, error messages and listings). Every print
// builds its text in a buffer of its own, so a print may run while another one is under way.
#pragma once

#include <string>
#include <vector>

#include "Common/channel.hpp"
#include "Common/valeur.hpp"
#include "Vm/environnement.hpp"
#include "Vm/terme.hpp"

namespace zel::Printer_term {

void entry();

// --- Terms ------------------------------------------------------------------------------------
void prbterm(std::string& buf, const term& t);  // appends the text to buf
term prterm(const term& t);                     // on standard output; returns t
term prfterm(Channel& c, const term& t);        // on c; returns t
zel_value prsterm(const term& t);               // a new string value
void prfterm2(Channel& c, const term& t);
std::string string_of_term(const term& t);      // the text as a host string

// --- Patterns ---------------------------------------------------------------------------------
void prbpat(std::string& buf, const pattern& p);
pattern prpat(const pattern& p);
pattern prfpat(Channel& c, const pattern& p);
zel_value prspat(const pattern& p);
void prfpat2(Channel& c, const pattern& p);
std::string string_of_pattern(const pattern& p);

// The text of one field test of a record pattern; the constrained form (record types only)
// raises Global::Erreur.
std::string fieldspec_to_string(const fieldspec& f);

// --- Bindings ---------------------------------------------------------------------------------
// Hidden from the listings: "'copyright", the empty name, and names beginning with "$", "%",
// the section sign or the pound sign (single bytes 0xA7, 0xA3).
bool is_hidden_name(const std::string& name);
// The bindings sorted by name (byte-wise, stable).
std::vector<Environnement::Binding> sortvar(std::vector<Environnement::Binding> bindings);
// The listing of the visible global bindings with their values, and its closing line.
void listing_bindings(Channel& c);
std::string listing_bindings();
// The visible names in name order, as a sequence of string values.
zel_value list_var_in_seq();

}  // namespace zel::Printer_term
