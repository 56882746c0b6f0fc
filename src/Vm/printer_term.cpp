// Printer_term: the text of terms and patterns, and the listings of the global bindings.
#include "Vm/printer_term.hpp"

#include <algorithm>

#include "Common/global.hpp"
#include "Common/printer.hpp"
#include "Seq/core_seq.hpp"

namespace zel::Printer_term {

namespace {

// --- Terms ------------------------------------------------------------------------------------

void term_text(std::string& out, const term& t) {
  // The depth guard runs on entry to each nested term, before any child is visited, so a deep term
  // meets it at every level of the recursion.
  Global::guard_depth();
  switch (t->tag) {
    case term_tag::NYI: out += "<NYI>"; return;
    case term_tag::Cnil: out += "<cNIL>"; return;
    case term_tag::Cte: Printer::uprbval2(out, t->value); return;
    case term_tag::Id: out += t->name; return;
    case term_tag::App:
      out += "(";
      term_text(out, t->fn());
      // This space is written whether or not arguments follow: f with x and y gives (f x y), while
      // f with an empty argument list gives (f ).
      out += " ";
      for (size_t i = 0; i < t->args.size(); ++i) {
        if (i) out += " ";
        term_text(out, t->args[i]);
      }
      out += ")";
      return;
    case term_tag::Abs:
      out += "\\" + t->name + ".";
      term_text(out, t->body());
      return;
    case term_tag::Cond:
      out += "if ";
      term_text(out, t->test());
      out += " then ";
      term_text(out, t->ifso());
      out += " else ";
      term_text(out, t->ifnot());
      out += " fi";
      return;
    case term_tag::Fby:
      // A sequence gets no parentheses, so the grouping is lost in the text: a Fby nested on the
      // left and one nested on the right both print as a; b; c.
      term_text(out, t->first());
      out += "; ";
      term_text(out, t->second());
      return;
    case term_tag::Update:
      out += t->name + " := ";
      term_text(out, t->assigned());
      return;
  }
}

// --- Patterns ---------------------------------------------------------------------------------

// Direction values, unformatted, separated by ", ".
void directions(std::string& out, const std::vector<zel_value>& dirs) {
  for (size_t i = 0; i < dirs.size(); ++i) {
    if (i) out += ", ";
    Printer::uprbval2(out, dirs[i]);
  }
}

void pattern_text(std::string& out, const pattern& p) {
  Global::guard_depth();
  switch (p->tag) {
    case pattern_tag::NotImplemented: out += "<not yet implemented pattern>"; return;
    case pattern_tag::Wildcard: out += "_"; return;
    case pattern_tag::Ctepat:
      // A count of 1 is implied and left out; a count of 3 with the value 5 prints as "3 5".
      if (p->count != 1) out += std::to_string(p->count) + " ";
      Printer::uprbval2(out, p->value);
      return;
    case pattern_tag::Aspat:
      // A name around a Wildcard prints as the bare name x, not as "_ as x".
      if (p->left->tag == pattern_tag::Wildcard) {
        out += p->name;
        return;
      }
      pattern_text(out, p->left);
      out += " as " + p->name;
      return;
    case pattern_tag::Commapat:
      pattern_text(out, p->left);
      // What is tested is the presence of the direction list, not its length: no list prints a
      // comma, while a list that is present but empty prints <||>.
      if (p->direction) {
        out += " <|";
        directions(out, *p->direction);
        out += "|> ";
      } else {
        out += ", ";
      }
      // A direction variable is written before the right-hand pattern, which then needs
      // parentheses to show where it ends: with direction d and variable v the whole reads l <|d|>
      // as v (r).
      if (p->dirvar) {
        out += "as " + *p->dirvar + " (";
        pattern_text(out, p->right);
        out += ")";
      } else {
        pattern_text(out, p->right);
      }
      return;
    case pattern_tag::Downpat:
      pattern_text(out, p->left);
      out += " \\/ ";
      pattern_text(out, p->right);
      return;
    case pattern_tag::Guardedpat:
      pattern_text(out, p->left);
      out += " / ";
      term_text(out, p->guard);
      return;
    case pattern_tag::Orpat:
      pattern_text(out, p->left);
      out += " | ";
      pattern_text(out, p->right);
      return;
    case pattern_tag::Recordpat:
      out += "{ ";
      for (size_t i = 0; i < p->items.size(); ++i) {
        if (i) out += ", ";
        const record_item& it = p->items[i];
        out += fieldspec_to_string(it.spec);
        if (it.binding) out += " as " + *it.binding;
      }
      out += " }";
      return;
    // The braces confine k and mark to this case, since the jump to the Notpat label below may not
    // cross their initialisation.
    case pattern_tag::Iterpat: {
      out += "(";
      pattern_text(out, p->left);
      out += ")";
      const iter_kind& k = p->kind;
      if (k.directions) {
        out += "<|";
        directions(out, *k.directions);
        out += "|>";
      }
      const char* mark = k.plus ? "+" : "*";
      out += mark;
      // Doubling repeats the same mark, so plus with doubled gives (x)++ and doubled alone gives
      // (x)**; a direction list goes between the parenthesis and the marks.
      if (k.doubled) out += mark;
      return;
    }
    case pattern_tag::Notpat:
      out += "~ ";
      pattern_text(out, p->left);
      return;
  }
}

}  // namespace

void entry() {
  Global::register_version("$RCSfile: printer_term.cpp,v $", "$Revision: 1.8 $",
                           "$Date: 2005-06-30 15:39:11 $");
}

// --- Terms ------------------------------------------------------------------------------------

void prbterm(std::string& buf, const term& t) { term_text(buf, t); }

std::string string_of_term(const term& t) {
  std::string buf;
  term_text(buf, t);
  return buf;
}

// The text is complete before the single write, so an exception raised while it is being built
// leaves the channel untouched.
void prfterm2(Channel& c, const term& t) { c.write(string_of_term(t)); }
term prfterm(Channel& c, const term& t) {
  prfterm2(c, t);
  return t;
}
term prterm(const term& t) { return prfterm(Channel::out(), t); }
zel_value prsterm(const term& t) { return Valeur::mk_string(string_of_term(t)); }

// --- Patterns ---------------------------------------------------------------------------------

void prbpat(std::string& buf, const pattern& p) { pattern_text(buf, p); }

std::string string_of_pattern(const pattern& p) {
  std::string buf;
  pattern_text(buf, p);
  return buf;
}

void prfpat2(Channel& c, const pattern& p) { c.write(string_of_pattern(p)); }
pattern prfpat(Channel& c, const pattern& p) {
  prfpat2(c, p);
  return p;
}
pattern prpat(const pattern& p) { return prfpat(Channel::out(), p); }
zel_value prspat(const pattern& p) { return Valeur::mk_string(string_of_pattern(p)); }

std::string fieldspec_to_string(const fieldspec& f) {
  switch (f.form) {
    case fieldspec_form::Present: return f.field;
    case fieldspec_form::Absent: return "~" + f.field;
    case fieldspec_form::Typed: return f.field + " : " + Printer::prsvalue2(f.value);
    case fieldspec_form::Equal: return f.field + " = " + Printer::prsvalue2(f.value);
    case fieldspec_form::NotEqual: return f.field + " ~= " + Printer::prsvalue2(f.value);
    // Leaves the switch to reach the throw below. A record pattern holding such a field therefore
    // cannot be printed, and prbpat leaves in the caller's buffer whatever it had appended before
    // the error.
    case fieldspec_form::Constrained: break;
  }
  throw Global::Erreur("Type_rec: fieldspec_to_string: internal error: this case shouldn't happen");
}

// --- Bindings ---------------------------------------------------------------------------------

bool is_hidden_name(const std::string& name) {
  if (name.empty() || name == "'copyright") return true;
  // Plain char may be signed, in which case the byte 0xA7 would read as -89 and never equal the
  // constants below; the conversion makes the comparison work on either kind of platform.
  const unsigned char c = static_cast<unsigned char>(name[0]);
  return c == '$' || c == '%' || c == 0xA7 || c == 0xA3;
}

// The list is taken by value, so the sort rearranges this function's own copy and the caller's
// order is kept.
std::vector<Environnement::Binding> sortvar(std::vector<Environnement::Binding> bindings) {
  // Names are host strings: the byte-wise order is a strict weak order.
  std::stable_sort(bindings.begin(), bindings.end(),
                   [](const Environnement::Binding& a, const Environnement::Binding& b) {
                     // Bytes are compared as unsigned values, so "Z" comes before "a" and names
                     // starting with a byte above 127 come after the ASCII ones.
                     return a.name < b.name;
                   });
  return bindings;
}

std::string listing_bindings() {
  std::string out;
  // The loop runs over the vector that sortvar returns by value, which lives until the loop ends;
  // returning a reference to the parameter instead would leave it dangling.
  for (const auto& b : sortvar(Environnement::bindings())) {
    if (is_hidden_name(b.name)) continue;
    // The sign shows the binding's mode, == for pure and := for the others, and the value is
    // fetched through the slot, so the listing shows what the slot holds at the time of the call.
    out += "\t" + Global::pad_name(10, b.name) +
           (Environnement::mode_is_pur(b.mode) ? " == " : " := ") +
           Printer::prsvalue2(Environnement::get_varidx(b.slot)) + "\n";
  }
  out += "\n\n\n\n(* --- end of listing ---- *)\n\n\n";
  return out;
}

void listing_bindings(Channel& c) { c.write(listing_bindings()); }

zel_value list_var_in_seq() {
  std::vector<zel_value> names;
  // Uses the same order and the same filter as listing_bindings, so the two agree name for name as
  // long as both keep calling sortvar and is_hidden_name.
  for (const auto& b : sortvar(Environnement::bindings()))
    if (!is_hidden_name(b.name)) names.push_back(Valeur::mk_string(b.name));
  return Core_seq::make_seq(std::move(names));
}

}  // namespace zel::Printer_term
