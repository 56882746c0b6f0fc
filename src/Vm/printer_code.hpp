// Printer_code: the text of combinator code, for the traces of the translator and the
// evaluator and for their internal-error reports.
//
// Every print builds its text in a buffer of its own (reentrant).
#pragma once

#include <string>

#include "Common/channel.hpp"
#include "Common/valeur.hpp"
#include "Vm/byte_code.hpp"

namespace zel::Printer_code {

void entry();

void prbcode(std::string& buf, const combinator_code& c);  // appends the text to buf
combinator_code prcode(const combinator_code& c);          // on standard output; returns c
combinator_code prfcode(Channel& ch, const combinator_code& c);  // on ch; returns c
zel_value prscode(const combinator_code& c);               // a new string value
void prfcode2(Channel& ch, const combinator_code& c);
std::string string_of_code(const combinator_code& c);      // the text as a host string

// Writes "\nError: ", the code's text and "\n" on standard output.
void error_c(const combinator_code& c);

}  // namespace zel::Printer_code
