// Printer: the printing layer. Every value print of the system goes through here, formatted
// (boxes and breaks, names beginning with p) or unformatted (plain text, names beginning with
// up), to standard output, a channel, a new string value, or a given buffer or formatter.
//
// The text of a value comes from the printing builtins pfbval, uprbval, pobval1 and upobval1,
// reached through their forward slots. Every print works in a buffer or formatter of its own,
// so a print started while another one runs (a value printer that prints, an error raised in
// the middle of a print) leaves both texts intact.
#pragma once

#include <string>
#include <string_view>

#include "Common/channel.hpp"
#include "Common/format.hpp"
#include "Common/rc.hpp"
#include "Common/valeur.hpp"

namespace zel::Printer {

void entry();

// --- One value, unformatted (builtin uprbval) ------------------------------------------------
void uprbval2(std::string& buf, const zel_value& v);  // appends the text to buf
zel_value uprvalue(const zel_value& v);               // on standard output; returns v
zel_value uprfvalue(Channel& c, const zel_value& v);  // on c; returns v
zel_value uprsvalue(const zel_value& v);              // a new string value
void uprfvalue2(Channel& c, const zel_value& v);
void uprvalue2(const zel_value& v);
// The unformatted text as a host string (the value layer's value-to-text hook).
std::string uprstring(const zel_value& v);

// --- One value, formatted (builtin pfbval) ---------------------------------------------------
void pfbvalue2(Format::Formatter& ff, const zel_value& v);  // prints on ff, no flush
zel_value pfvalue(const zel_value& v);                      // on standard output; returns v
zel_value pffvalue(Channel& c, const zel_value& v);         // on c; returns v
zel_value pfsvalue(const zel_value& v);                     // a new string value
// The value printer of error messages ("%a" on a channel).
void pffvalue2(Channel& c, const zel_value& v);
void pfvalue2(const zel_value& v);
// The formatted text as a host string ("%a" of a string-producing format).
std::string prsvalue2(const zel_value& v);

// --- A collection with user delimiters -------------------------------------------------------
// The opening, separator and closing are values; each is printed in the style of the
// operation into a text of its own (opening, then closing, then separator), and one pair of
// surrounding double quotes is removed from that text. `pe` is the element printer (a
// function value), `coll` the collection. The delimiters are printed before anything reaches
// the destination.

// Formatted: builtin pobval1 with the opening's length as box indentation.
void pobval2(Format::Formatter& ff, const zel_value& open, const zel_value& sep,
             const zel_value& close, const zel_value& pe, const zel_value& coll);
// pobval2 on a new formatter over buf, then a newline on it (which flushes it); returns the
// builtin's result.
zel_value pobval(std::string& buf, const zel_value& open, const zel_value& sep,
                 const zel_value& close, const zel_value& pe, const zel_value& coll);
zel_value posvalue(const zel_value& open, const zel_value& sep, const zel_value& close,
                   const zel_value& pe, const zel_value& coll);  // a new string value
zel_value pofvalue(Channel& c, const zel_value& open, const zel_value& sep,
                   const zel_value& close, const zel_value& pe, const zel_value& coll);  // coll
zel_value povalue(const zel_value& open, const zel_value& sep, const zel_value& close,
                  const zel_value& pe, const zel_value& coll);  // coll
void pofvalue2(Channel& c, const zel_value& open, const zel_value& sep, const zel_value& close,
               const zel_value& pe, const zel_value& coll);
void povalue2(const zel_value& open, const zel_value& sep, const zel_value& close,
              const zel_value& pe, const zel_value& coll);
inline void pobvalue2(Format::Formatter& ff, const zel_value& open, const zel_value& sep,
                      const zel_value& close, const zel_value& pe, const zel_value& coll) {
  pobval2(ff, open, sep, close, pe, coll);
}
inline zel_value pobvalue(std::string& buf, const zel_value& open, const zel_value& sep,
                          const zel_value& close, const zel_value& pe, const zel_value& coll) {
  return pobval(buf, open, sep, close, pe, coll);
}

// Unformatted: builtin upobval1 (no indentation).
void upobval2(std::string& buf, const zel_value& open, const zel_value& sep,
              const zel_value& close, const zel_value& pe, const zel_value& coll);
// upobval2, then a newline appended to buf.
void upobval(std::string& buf, const zel_value& open, const zel_value& sep,
             const zel_value& close, const zel_value& pe, const zel_value& coll);
zel_value uposvalue(const zel_value& open, const zel_value& sep, const zel_value& close,
                    const zel_value& pe, const zel_value& coll);  // a new string value
zel_value upofvalue(Channel& c, const zel_value& open, const zel_value& sep,
                    const zel_value& close, const zel_value& pe, const zel_value& coll);  // coll
zel_value upovalue(const zel_value& open, const zel_value& sep, const zel_value& close,
                   const zel_value& pe, const zel_value& coll);  // coll
void upofvalue2(Channel& c, const zel_value& open, const zel_value& sep, const zel_value& close,
                const zel_value& pe, const zel_value& coll);
void upovalue2(const zel_value& open, const zel_value& sep, const zel_value& close,
               const zel_value& pe, const zel_value& coll);
inline void upobvalue2(std::string& buf, const zel_value& open, const zel_value& sep,
                       const zel_value& close, const zel_value& pe, const zel_value& coll) {
  upobval2(buf, open, sep, close, pe, coll);
}
inline void upobvalue(std::string& buf, const zel_value& open, const zel_value& sep,
                      const zel_value& close, const zel_value& pe, const zel_value& coll) {
  upobval(buf, open, sep, close, pe, coll);
}

// --- Function conversion ---------------------------------------------------------------------
// The host function of a function value; any other value goes through `erreur_pf`
// (`pf_other`), whose result must then be a function value (else Global::Erreur with the context and
// "\n(irrecoverable error: the error handler does not return a function)").
Ref<Fn> pf_other(std::string_view context, const zel_value& v);
inline Ref<Fn> pf(std::string_view context, const zel_value& v) {
  // Fast path: every well-typed application.
  if (v.kind() == Kind::Funct) return Ref<Fn>(static_cast<Fn*>(v.cell()));
  return pf_other(context, v);
}
// The error protocol for a non-function applied as one: the message
// "Error: <context>: expect a function, got\n\t<value>\n" goes to standard error unless
// `silent_error`; then Global::Erreur under `abort_on_error`, else the current error
// handler's result for the message.
zel_value erreur_pf(std::string_view context, const zel_value& v);

}  // namespace zel::Printer
