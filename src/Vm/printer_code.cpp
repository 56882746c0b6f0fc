// Printer_code: the text of combinator code.
#include "Vm/printer_code.hpp"

#include "Common/global.hpp"
#include "Vm/environnement.hpp"
#include "dispatch_sig.hpp"

namespace zel::Printer_code {

namespace {

// Turns combinator code into text by recursive descent. code appends the text of one node to the
// caller's string and passes Cupl nodes to cupl, which calls back into code for its operands, so
// code has to be declared ahead of both. The printing functions at the end share this descent and
// differ only in where the text goes: a caller's buffer, a channel, a string value or standard
// output.
void code(std::string& out, const combinator_code& c);

void code_list(std::string& out, const std::vector<combinator_code>& cs, const char* sep) {
  for (size_t i = 0; i < cs.size(); ++i) {
    if (i) out += sep;
    code(out, cs[i]);
  }
}

// A Cupl whose operator does not take the codes it holds (If needs three, Set one).
void malformed(std::string& out, const std::vector<combinator_code>& cs) {
  out += "\nERROR: Cupl syntax: [";
  code_list(out, cs, "/");
  out += "]\n\n";
}

void cupl(std::string& out, const code_node& c) {
  const auto& xs = c.args;
  const std::string n = std::to_string(c.pending);
  switch (c.op.tag) {
    case cupl_tag::If:
      // The operand count is tested before xs[0] to xs[2] are read, so an If with two codes prints
      // as an error text, its codes separated by slashes, and nothing is indexed past the end.
      if (xs.size() != 3) return malformed(out, xs);
      out += "IF<" + n + "> ";
      code(out, xs[0]);
      out += " Then ";
      code(out, xs[1]);
      out += " Else ";
      code(out, xs[2]);
      out += " Fi";
      return;
    case cupl_tag::Fby:
      out += "FBY<" + n + "> ";
      code_list(out, xs, " ; ");
      out += " YBF";
      return;
    case cupl_tag::Var:
      out += Environnement::name_of_var(c.op.slot) + "<" + n + ">";
      if (!xs.empty()) {
        out += "@(";
        code_list(out, xs, ", ");
        out += ")";
      }
      return;
    case cupl_tag::Set:
      if (xs.size() != 1) return malformed(out, xs);
      out += Environnement::name_of_var(c.op.slot) + "<" + n + "> := ";
      code(out, xs[0]);
      return;
  }
}

void code(std::string& out, const combinator_code& c) {
  switch (c->tag) {
    case code_tag::I: out += "I"; return;
    case code_tag::K: out += "K"; return;
    case code_tag::B: out += "B"; return;
    case code_tag::C: out += "C"; return;
    case code_tag::S: out += "S"; return;
    case code_tag::S4: out += "S4"; return;
    case code_tag::App:
      out += "(";
      code(out, c->fn);
      out += " ";
      code(out, c->arg);
      out += ")";
      return;
    case code_tag::Abs:
      out += "(" + c->name + ")[";
      code(out, c->body());
      out += "]";
      return;
    // The # keeps a parameter apart from a Name of the same spelling, which prints bare.
    case code_tag::Param: out += "#" + c->name; return;
    case code_tag::Name: out += c->name; return;
    case code_tag::Value: Dispatch_sig::uprbval(out, c->value); return;
    case code_tag::Cupl: cupl(out, *c); return;
  }
}

}  // namespace

void entry() {
  Global::register_version("$RCSfile: printer_code.cpp,v $", "$Revision: 1.3 $",
                           "$Date: 2005-02-14 11:20:41 $");
}

void prbcode(std::string& buf, const combinator_code& c) { code(buf, c); }

std::string string_of_code(const combinator_code& c) {
  std::string buf;
  code(buf, c);
  return buf;
}

void prfcode2(Channel& ch, const combinator_code& c) { ch.write(string_of_code(c)); }

combinator_code prfcode(Channel& ch, const combinator_code& c) {
  prfcode2(ch, c);
  return c;
}

combinator_code prcode(const combinator_code& c) { return prfcode(Channel::out(), c); }

zel_value prscode(const combinator_code& c) { return Valeur::mk_string(string_of_code(c)); }

void error_c(const combinator_code& c) { Channel::out().write("\nError: " + string_of_code(c) + "\n"); }

}  // namespace zel::Printer_code
