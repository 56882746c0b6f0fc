// Printer: the printing layer over the printing builtins' forward slots.
#include "Common/printer.hpp"

#include "Common/global.hpp"
#include "dispatch_sig.hpp"

namespace zel::Printer {

// Turns values into text and delivers it to a string, a formatter, a channel or a string value.
// Two families run in parallel: one appends raw text through uprbval and upobval1, the other lays
// text out on a Format::Formatter through pfbval and pobval1. The channel functions build the
// whole text in a local string before a single write, so a printer that throws leaves the channel
// without partial text. entry() must run before anything relies on Valeur::prsvalue_hook, which it
// points at uprstring.
void entry() {
  Global::register_version("$RCSfile: printer.cpp,v $", "$Revision: 1.1 $",
                           "$Date: 2004-07-19 16:32:05 $");
  Valeur::prsvalue_hook = uprstring;
}

// --- One value, unformatted ------------------------------------------------------------------

void uprbval2(std::string& buf, const zel_value& v) { Dispatch_sig::uprbval(buf, v); }

// The builtin appends to its buffer, so the text starts from an empty local; the other
// single-value functions of this family that return or write text get it from here.
std::string uprstring(const zel_value& v) {
  std::string buf;
  Dispatch_sig::uprbval(buf, v);
  return buf;
}

zel_value uprsvalue(const zel_value& v) { return Valeur::mk_string(uprstring(v)); }

void uprfvalue2(Channel& c, const zel_value& v) { c.write(uprstring(v)); }
void uprvalue2(const zel_value& v) { uprfvalue2(Channel::out(), v); }
// Hands back v itself, so printing can be used as an expression without changing its value.
zel_value uprfvalue(Channel& c, const zel_value& v) {
  uprfvalue2(c, v);
  return v;
}
zel_value uprvalue(const zel_value& v) { return uprfvalue(Channel::out(), v); }

// --- One value, formatted --------------------------------------------------------------------

void pfbvalue2(Format::Formatter& ff, const zel_value& v) { Dispatch_sig::pfbval(ff, v); }

// A fresh formatter starts at column 0 with no box open, as a flushed shared one would.
std::string prsvalue2(const zel_value& v) {
  Format::Formatter ff;
  Dispatch_sig::pfbval(ff, v);
  // Text can still be queued here, waiting for a break decision; take() without this flush would
  // miss it.
  ff.flush();
  return ff.take();
}

zel_value pfsvalue(const zel_value& v) { return Valeur::mk_string(prsvalue2(v)); }

// The layout is done on a private formatter from column 0, so the column the channel has already
// reached plays no part in where lines break.
void pffvalue2(Channel& c, const zel_value& v) { c.write(prsvalue2(v)); }
void pfvalue2(const zel_value& v) { pffvalue2(Channel::out(), v); }
zel_value pffvalue(Channel& c, const zel_value& v) {
  pffvalue2(c, v);
  return v;
}
zel_value pfvalue(const zel_value& v) { return pffvalue(Channel::out(), v); }

// --- A collection with user delimiters -------------------------------------------------------

namespace {

// Kept as plain strings because the length of the opening text is needed as well as the text; they
// become string values only when the builtin is called.
struct Delimiters {
  std::string open, sep, close;
};

// The texts of the three delimiters, printed in the order opening, closing, separator.
template <class Text>
Delimiters delimiters(Text text, const zel_value& open, const zel_value& sep,
                      const zel_value& close) {
  Delimiters d;
  // Separate statements fix the order of the three calls, which matters if printing a delimiter
  // throws or has effects. One pair of surrounding quotes is removed, so a delimiter printed as
  // "[" with its quotes yields the single character [.
  d.open = Global::string_of_STRING(text(open));
  d.close = Global::string_of_STRING(text(close));
  d.sep = Global::string_of_STRING(text(sep));
  return d;
}

// Passes the length of the opening text ahead of the text itself: "<<" gives 2. The length is in
// bytes, so a multi-byte UTF-8 character counts more than once.
zel_value call_pobval1(Format::Formatter& ff, const Delimiters& d, const zel_value& pe,
                       const zel_value& coll) {
  return Dispatch_sig::pobval1(ff, Valeur::mk_int(static_cast<int64_t>(d.open.size())),
                               Valeur::mk_string(d.open), Valeur::mk_string(d.sep),
                               Valeur::mk_string(d.close), pe, coll);
}

// Unlike the formatted call, this one passes no length, as no formatter is involved.
zel_value call_upobval1(std::string& buf, const Delimiters& d, const zel_value& pe,
                        const zel_value& coll) {
  return Dispatch_sig::upobval1(buf, Valeur::mk_string(d.open), Valeur::mk_string(d.sep),
                                Valeur::mk_string(d.close), pe, coll);
}

}  // namespace

// The delimiters are rendered first, each on its own formatter, so nothing reaches ff if one of
// them throws. ff is not flushed: pending text and open boxes remain the caller's business.
void pobval2(Format::Formatter& ff, const zel_value& open, const zel_value& sep,
             const zel_value& close, const zel_value& pe, const zel_value& coll) {
  Delimiters d = delimiters(prsvalue2, open, sep, close);
  call_pobval1(ff, d, pe, coll);
}

zel_value pobval(std::string& buf, const zel_value& open, const zel_value& sep,
                 const zel_value& close, const zel_value& pe, const zel_value& coll) {
  Delimiters d = delimiters(prsvalue2, open, sep, close);
  // Appends after whatever buf already holds, yet counts columns from 0, even if buf ends in the
  // middle of a line.
  Format::Formatter ff(buf);
  zel_value r = call_pobval1(ff, d, pe, coll);
  // Closes the boxes and moves queued text into buf before the caller reads it, then ends it with
  // a newline.
  ff.print_newline();
  // This is the builtin's own result, not coll; the callers below drop it.
  return r;
}

// The string value includes the final newline that pobval adds.
zel_value posvalue(const zel_value& open, const zel_value& sep, const zel_value& close,
                   const zel_value& pe, const zel_value& coll) {
  std::string buf;
  pobval(buf, open, sep, close, pe, coll);
  return Valeur::mk_string(std::move(buf));
}

void pofvalue2(Channel& c, const zel_value& open, const zel_value& sep, const zel_value& close,
               const zel_value& pe, const zel_value& coll) {
  std::string buf;
  pobval(buf, open, sep, close, pe, coll);
  c.write(buf);
}
// Returns the collection, as pffvalue returns its value, and not the result of the builtin.
zel_value pofvalue(Channel& c, const zel_value& open, const zel_value& sep,
                   const zel_value& close, const zel_value& pe, const zel_value& coll) {
  pofvalue2(c, open, sep, close, pe, coll);
  return coll;
}
void povalue2(const zel_value& open, const zel_value& sep, const zel_value& close,
              const zel_value& pe, const zel_value& coll) {
  pofvalue2(Channel::out(), open, sep, close, pe, coll);
}
zel_value povalue(const zel_value& open, const zel_value& sep, const zel_value& close,
                  const zel_value& pe, const zel_value& coll) {
  return pofvalue(Channel::out(), open, sep, close, pe, coll);
}

// Adds no newline, so further text can follow on the same line; upobval is the variant that ends
// the line.
void upobval2(std::string& buf, const zel_value& open, const zel_value& sep,
              const zel_value& close, const zel_value& pe, const zel_value& coll) {
  Delimiters d = delimiters(uprstring, open, sep, close);
  call_upobval1(buf, d, pe, coll);
}

// The newline is added by hand, matching what print_newline does in the formatted family.
void upobval(std::string& buf, const zel_value& open, const zel_value& sep,
             const zel_value& close, const zel_value& pe, const zel_value& coll) {
  upobval2(buf, open, sep, close, pe, coll);
  buf += '\n';
}

zel_value uposvalue(const zel_value& open, const zel_value& sep, const zel_value& close,
                    const zel_value& pe, const zel_value& coll) {
  std::string buf;
  upobval(buf, open, sep, close, pe, coll);
  return Valeur::mk_string(std::move(buf));
}

void upofvalue2(Channel& c, const zel_value& open, const zel_value& sep, const zel_value& close,
                const zel_value& pe, const zel_value& coll) {
  std::string buf;
  upobval(buf, open, sep, close, pe, coll);
  // Reached only once the text is complete, so an exception from pe or from a delimiter writes
  // nothing to c.
  c.write(buf);
}
zel_value upofvalue(Channel& c, const zel_value& open, const zel_value& sep,
                    const zel_value& close, const zel_value& pe, const zel_value& coll) {
  upofvalue2(c, open, sep, close, pe, coll);
  return coll;
}
void upovalue2(const zel_value& open, const zel_value& sep, const zel_value& close,
               const zel_value& pe, const zel_value& coll) {
  upofvalue2(Channel::out(), open, sep, close, pe, coll);
}
zel_value upovalue(const zel_value& open, const zel_value& sep, const zel_value& close,
                   const zel_value& pe, const zel_value& coll) {
  return upofvalue(Channel::out(), open, sep, close, pe, coll);
}

// --- Function conversion ---------------------------------------------------------------------

zel_value erreur_pf(std::string_view context, const zel_value& v) {
  std::string msg = "Error: ";
  msg += context;
  msg += ": expect a function, got\n\t";
  msg += prsvalue2(v);
  msg += "\n";
  // The same message serves the writer callback and both text arguments. The value returned is
  // whatever the error protocol yields, which is why pf_other tests it.
  return Valeur::error_protocol([&](Channel& err) { err.write(msg); }, msg, msg);
}

Ref<Fn> pf_other(std::string_view context, const zel_value& v) {
  // The error protocol may return instead of throwing, and a function it returns then takes the
  // place of v.
  zel_value r = erreur_pf(context, v);
  if (!Valeur::is_funct(r))
    throw Global::Erreur(std::string(context) +
                         "\n(irrecoverable error: the error handler does not return a function)");
  // The cast relies on the is_funct test just above; a result that is not a function has already
  // raised Erreur.
  return Ref<Fn>(static_cast<Fn*>(r.cell()));
}

}  // namespace zel::Printer
