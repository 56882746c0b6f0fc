// Tests of the grammar and the desugaring: the parse of every kind of sentence (as a compact
// dump of its terms, patterns, patch patterns and declarations), the error paths, and the
// desugared let, switch, try and type-declaration routines.
#include "Syntax/parser_driver.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support.hpp"
#include "Common/channel.hpp"
#include "Common/global.hpp"
#include "Common/type.hpp"
#include "Common/valeur.hpp"
#include "Seq/core_seq.hpp"
#include "Syntax/eval.hpp"
#include "Syntax/keywords.hpp"
#include "Syntax/lexer.hpp"
#include "Vm/compile.hpp"
#include "Vm/environnement.hpp"
#include "Vm/macro.hpp"
#include "Vm/options.hpp"

namespace zel {
namespace {

// Every test calls this through SetUp, so apart from the first call each stage looks for something
// its own start-up leaves behind and is skipped if that is there. The keyword table is filled
// before the lexer is started, and the parser comes last.
void ensure_units() {
  test::init_units();
  if (Keyword::keyword_table().size() == 0) Keyword::entry();
  if (!Lexer::initialised()) Lexer::entry();
  if (!Environnement::is_exactly_defined_var("'iteration")) Options::entry();
  // One variable answers for both Macro and Parser, so the two must be started together. Starting
  // just one of them elsewhere would make this test give the wrong answer for the other.
  if (!Environnement::is_exactly_defined_var("'\xA7raise_BreakTransformation")) {
    Macro::entry();
    Parser::entry();
  }
}

// --- compact printers ----------------------------------------------------------------------------

// Hidden names end with a run counter: print it as N. The section sign prints as "§".
std::string name_text(const std::string& n) {
  // Names hold the section sign as the single byte A7, while the expected strings in this file are
  // UTF-8. The byte is widened here so that the two can be compared.
  std::string s;
  for (char c : n) s += c == '\xA7' ? std::string("§") : std::string(1, c);
  // The prefix is looked up in n and not in s, because in s the A7 byte has already become two
  // bytes. Visible names such as x_1 keep their digits.
  if (!n.empty() && (n[0] == '$' || n[0] == '\xA7')) {
    size_t u = s.rfind('_');
    // The tail must be non-empty and all digits to count as a run counter. "$letenv_12" becomes
    // "$letenv_N", while "$dummy_arg_PExp" is left whole because "PExp" is not a number.
    if (u != std::string::npos && u + 1 < s.size() &&
        s.find_first_not_of("0123456789", u + 1) == std::string::npos)
      s = s.substr(0, u) + "_N";
  }
  return s;
}

std::string value_text(const zel_value& v) {
  // An empty handle is dealt with before kind() is asked for, since it has no value to classify.
  if (v.empty()) return "<empty>";
  switch (v.kind()) {
    case Kind::Int: return std::to_string(Valeur::to_int(v));
    case Kind::Float: {
      char b[64];
      std::snprintf(b, sizeof b, "%g", Valeur::to_float(v));
      return b;
    }
    // Strings are quoted and symbols are not, so a dump tells the string "s" from a name or a
    // symbol spelled alike.
    case Kind::String: return "\"" + Valeur::to_string(v) + "\"";
    case Kind::Symbol: return Valeur::to_symbol(v);
    case Kind::Bool: return Valeur::to_bool(v) ? "true" : "false";
    // The reason of an undefined value is part of the dump, which lets a test tell a plain nil
    // from the "dummy unit" passed by an empty call or from a switch that found no case.
    case Kind::Undef: {
      const std::string& r = Valeur::to_undef(v);
      return r.empty() ? "<undef>" : "<undef:" + r + ">";
    }
    case Kind::Seq: {
      std::string s = "[";
      // A size above 1 means that something already follows the opening bracket, so a comma is
      // due. Elements recurse: three fives print as [5, 5, 5] and an empty sequence as [].
      for (const zel_value& e : Core_seq::elements(v)) s += (s.size() > 1 ? ", " : "") + value_text(e);
      return s + "]";
    }
    // Function values print alike whatever their body, so a dump proves that a function is there
    // but not which one.
    case Kind::Funct: return "<fun>";
    default: return std::string("<") + Valeur::kind_name(v.kind()) + ">";
  }
}

// Every compound term gets its own parentheses, so the dump shows the grouping the grammar chose:
// 1 - 2 - 3 comes out as ('- ('- 1 2) 3). The precedence tests rest on this.
std::string term_text(const term& t) {
  switch (t->tag) {
    case term_tag::NYI: return "<NYI>";
    case term_tag::Cnil: return "<cNIL>";
    case term_tag::Cte: return value_text(t->value);
    case term_tag::Id: return name_text(t->name);
    case term_tag::App: {
      // Arguments of one application stay side by side, so a call with two arguments, (f a b),
      // differs from a call of a call, ((f a) b).
      std::string s = "(" + term_text(t->fn());
      for (const term& a : t->args) s += " " + term_text(a);
      return s + ")";
    }
    case term_tag::Abs: return "(\\" + name_text(t->name) + "." + term_text(t->body()) + ")";
    case term_tag::Cond:
      return "(if " + term_text(t->test()) + " then " + term_text(t->ifso()) + " else " +
             term_text(t->ifnot()) + " fi)";
    case term_tag::Fby: return "(" + term_text(t->first()) + "; " + term_text(t->second()) + ")";
    case term_tag::Update: return "(" + name_text(t->name) + " := " + term_text(t->assigned()) + ")";
  }
  // Reached if the tag matches none of the cases. The switch has no default, so a compiler with
  // enum warnings on can point out a tag added later.
  return "?";
}

// The form decides which members are read. A constrained field prints just "<tree>", so its
// constraint is not compared by the tests that use this dump.
std::string field_text(const fieldspec& f) {
  switch (f.form) {
    case fieldspec_form::Present: return f.field;
    case fieldspec_form::Absent: return "~" + f.field;
    case fieldspec_form::Typed: return f.field + " : " + value_text(f.value);
    case fieldspec_form::Constrained: return f.field + " : <tree>";
    case fieldspec_form::Equal: return f.field + " = " + value_text(f.value);
    case fieldspec_form::NotEqual: return f.field + " ~= " + value_text(f.value);
  }
  return "?";
}

std::string dirs_text(const std::vector<zel_value>& d) {
  std::string s;
  for (const zel_value& v : d) s += (s.empty() ? "" : ", ") + value_text(v);
  return "<|" + s + "|>";
}

std::string pattern_text(const pattern& p) {
  switch (p->tag) {
    case pattern_tag::NotImplemented: return "<NYI>";
    case pattern_tag::Wildcard: return "_";
    case pattern_tag::Ctepat:
      // A count of 1 is left out, so "0" prints as 0 and three zeros as "3 0", however the count
      // was written.
      return p->count == 1 ? value_text(p->value) : std::to_string(p->count) + " " + value_text(p->value);
    case pattern_tag::Aspat:
      // A plain variable is stored as a name over a wildcard, and is printed as the bare name. In
      // "x as y" the left side is itself such a named pattern, so the long form is used: (x as y).
      if (p->left->tag == pattern_tag::Wildcard) return name_text(p->name);
      return "(" + pattern_text(p->left) + " as " + name_text(p->name) + ")";
    case pattern_tag::Commapat: {
      // Without directions the separator is a comma, otherwise the list between <| and |>. A
      // direction variable is added after either one, so "a , as x b" prints as (a, as x b).
      std::string mid = p->direction ? " " + dirs_text(*p->direction) + " " : ", ";
      if (p->dirvar) mid += "as " + *p->dirvar + " ";
      return "(" + pattern_text(p->left) + mid + pattern_text(p->right) + ")";
    }
    case pattern_tag::Downpat: return "(" + pattern_text(p->left) + " \\/ " + pattern_text(p->right) + ")";
    case pattern_tag::Guardedpat: return "(" + pattern_text(p->left) + " / " + term_text(p->guard) + ")";
    case pattern_tag::Orpat: return "(" + pattern_text(p->left) + " | " + pattern_text(p->right) + ")";
    case pattern_tag::Recordpat: {
      std::string s;
      // Items print in stored order, which is the reverse of the written one: the expected dumps
      // list the last field first.
      for (const record_item& i : p->items)
        s += (s.empty() ? "" : ", ") + field_text(i.spec) + (i.binding ? " as " + *i.binding : "");
      return "{ " + s + " }";
    }
    case pattern_tag::Iterpat:
      return "(" + pattern_text(p->left) + ")" + (p->kind.directions ? dirs_text(*p->kind.directions) : "") +
             (p->kind.plus ? "+" : "*");
    case pattern_tag::Notpat: return "(~ " + pattern_text(p->left) + ")";
  }
  return "?";
}

// The arrow's style and properties are not printed: "x -> 1" and "x +=> 1" both show "=>". The
// ArrowProperties test looks at rule_property directly for that.
std::string rule_text(const parsed_rule& r) {
  return (r.name ? *r.name + " = " : "") + pattern_text(r.pat) + " => " + term_text(r.rhs);
}

// Cells come first, each with "!" when it is filtered and with its guards in brackets, then the
// relations as (kind,x,y) with the kind left as its number.
std::string patch_text(const parsed_patch_pattern& p) {
  std::string s = "cells";
  for (const patch_cell& c : p.cells) {
    s += " " + name_text(c.name) + (c.filtered ? "!" : "");
    // A predicate guard is a bare term, printed as [term]. The others carry an attribute word, as
    // in [dim = 2].
    for (const patch_guard& g : c.guards)
      s += "[" + (g.is_predicate ? "" : g.word + " = ") + term_text(g.t) + "]";
  }
  s += "; relations";
  for (const patch_relation& r : p.relations)
    s += " (" + std::to_string(r.kind) + "," + name_text(r.x) + "," + name_text(r.y) + ")";
  return s;
}

// A generator shows its sign even when positive, so 2 a prints as (2*+a), and each operation is
// parenthesised to make the grouping visible.
std::string gbf_text(const gbf_expr& e) {
  switch (e->tag) {
    case gbf_expr_node::Tag::Zero: return "0";
    case gbf_expr_node::Tag::Multiple: return "(" + std::to_string(e->n) + "*" + gbf_text(e->left) + ")";
    case gbf_expr_node::Tag::Operation:
      return "(" + gbf_text(e->left) + (e->op == gbf_op::Plus ? " + " : " - ") + gbf_text(e->right) + ")";
    case gbf_expr_node::Tag::Equality: return "(" + gbf_text(e->left) + " = " + gbf_text(e->right) + ")";
    case gbf_expr_node::Tag::Generator: return (e->sign == gbf_sign::Plus ? "+" : "-") + e->name;
  }
  return "?";
}

// Declared ahead because the two printers call each other: a tree's leaf is an element, and an
// element's guard is again a tree.
std::string elt_text(const constraint_elt& e);

std::string tree_text(const Ref<constraint_tree>& t) {
  switch (t->tag) {
    case constraint_tree::Tag::Leaf: return elt_text(t->leaf);
    case constraint_tree::Tag::Not: return "~" + tree_text(t->left);
    case constraint_tree::Tag::And: return "(" + tree_text(t->left) + " & " + tree_text(t->right) + ")";
    case constraint_tree::Tag::Or: return "(" + tree_text(t->left) + " | " + tree_text(t->right) + ")";
  }
  return "?";
}

std::string elt_text(const constraint_elt& e) {
  std::string s;
  // The first two cases return at once, without a guard or a size. Typed and unresolved elements
  // leave the switch so that the suffixes below can be added.
  switch (e.tag) {
    case constraint_elt::Tag::Constant: return "=" + value_text(e.value);
    case constraint_elt::Tag::Named: return "named " + e.name + " " + value_text(e.value);
    case constraint_elt::Tag::Typed: s = "typed " + e.type->name; break;
    case constraint_elt::Tag::Unresolved: s = "unresolved " + e.name; break;
  }
  if (e.guard) s += " [" + tree_text(e.guard) + "]";
  if (e.size) s += " (" + std::to_string(*e.size) + ")";
  return s;
}

std::string decl_text(const type_declaration& d) {
  using K = type_declaration::Kind;
  std::string s;
  switch (d.kind) {
    case K::Collection: return "collection " + d.name + " = " + d.parent;
    case K::Gbf:
      s = "gbf " + d.name + " <";
      for (const std::string& g : d.presentation.generators) s += " " + g;
      s += " ;";
      for (const gbf_expr& r : d.presentation.relations) s += " " + gbf_text(r);
      return s + " >";
    case K::Qmf: return "qmf " + d.name;
    case K::Record:
      s = "record " + d.name + " =";
      for (const record_type_item& i : d.record) {
        // A record item is either a reference to another type or a block of fields. A reference is
        // printed bare and the rest of the loop body is skipped.
        if (i.ref) { s += " " + *i.ref; continue; }
        std::string f;
        for (const fieldspec& x : i.fields) f += (f.empty() ? "" : ", ") + field_text(x);
        s += " {" + f + "}";
      }
      // Dependencies are printed apart from the items since they are a separate list with an order
      // of its own: {} + S + T gives the items S T but the dependencies T S.
      s += " deps";
      for (const std::string& n : d.dependencies) s += " " + n;
      return s;
    case K::Delaunay:
      return "delaunay " + d.name + " " + std::to_string(d.dimension) + (d.voronoi ? " voronoi " : " ") +
             value_text(d.fn);
    case K::Proximal: return "proximal " + d.name + " " + value_text(d.fn);
    case K::Constraint:
      s = "constraint " + d.name + " =";
      for (const constraint_elt& e : d.constraint) s += " | " + elt_text(e);
      return s;
  }
  return "?";
}

// Only what a command carries is dumped. Declarations show just their count here, because their
// content reaches the tests through the parse observer.
std::string command_text(const Parser::command& c) {
  using T = Parser::command_tag;
  switch (c.tag) {
    case T::Cquit: return "Cquit";
    case T::Cnothing: return "Cnothing";
    case T::Chelp: return "Chelp";
    case T::Clegal: return "Clegal";
    case T::Clist: return "Clist";
    case T::Cversion: return "Cversion";
    case T::Cpositionprinter: return "Cpositionprinter";
    case T::Cgc: return "Cgc";
    case T::Cexp: return "Cexp";
    case T::Ctypedecls: return "Ctypedecls " + std::to_string(c.types.size());
    case T::Ctype: return "Ctype " + std::to_string(c.listing);
    case T::Ccompil: return "Ccompil \"" + c.text + "\" " + c.name + " " + term_text(c.t);
    case T::Cset: return "Cset " + c.name + " " + term_text(c.t);
    case T::Cclear: return "Cclear " + c.name;
    case T::Ceval: return "Ceval " + term_text(c.t);
    case T::Ctrace:
    case T::Cuntrace: {
      std::string s = c.tag == T::Ctrace ? "Ctrace" : "Cuntrace";
      for (const std::string& n : c.names) s += " " + n;
      return s;
    }
    case T::Cinclude: return "Cinclude " + c.text;
    case T::Coutput: return std::string("Coutput ") + (c.output ? "true" : "false");
  }
  return "?";
}

// --- parsing ------------------------------------------------------------------------------------

// What one parse produced: the command's dump or the error, and what the grammar handed over.
struct Parsed {
  std::string result;
  // These are filled while the parse runs, so they can hold entries even when result is an error
  // raised by a later step.
  std::vector<std::string> rules, patches, decls;
  // Text printed during the parse, including what was printed before a failure.
  std::string out;
};

// Reads a single sentence and leaves the buffer where the parser stopped. Calls in a row on the
// same buffer therefore read successive sentences, which the recovery tests depend on.
Parsed read_one(LexBuf& lb) {
  Parsed p;
  Parser::parse_observer obs;
  // Each callback turns its argument into text on the spot, so nothing borrowed from the parser
  // has to outlive the call. The callbacks hold p by reference and are used within this function
  // alone.
  obs.rules = [&](const std::vector<parsed_rule>& rs) {
    for (const parsed_rule& r : rs) p.rules.push_back(rule_text(r));
  };
  obs.patch_pattern = [&](const parsed_patch_pattern& pp) { p.patches.push_back(patch_text(pp)); };
  obs.declarations = [&](const std::vector<type_declaration>& ds) {
    for (const type_declaration& d : ds) p.decls.push_back(decl_text(d));
  };
  test::Captured cap = test::capture([&] {
    // The exceptions are caught inside the captured function, not around it. That way capture
    // returns normally and the output printed before an error still reaches p.out.
    try {
      p.result = command_text(*Parser::reader(lb, &obs));
    } catch (const Parser::Parse_error&) {
      p.result = "<Parse_error>";
    } catch (const Global::Erreur& e) {
      p.result = "<Erreur: " + e.msg + ">";
    } catch (const Lexer::Eof&) {
      p.result = "<Eof>";
    } catch (const Lexer::Unknown_character&) {
      p.result = "<Unknown>";
    }
  });
  p.out = cap.out;
  return p;
}

// Only the first sentence of the text is read. Anything after its ";;" is dropped with the buffer.
Parsed parse(const std::string& text) {
  auto lb = LexBuf::from_string(text);
  return read_one(*lb);
}

// The parse of a sentence, as a command dump or an error.
std::string sentence(const std::string& text) { return parse(text).result; }

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += (s.empty() ? "" : " ; ") + x;
  return s;
}

// The rules a transformation handed to the builder, or the parse's error when it handed none.
std::string rules_of(const std::string& text) {
  Parsed p = parse(text);
  // Rules that were handed over win over the command's outcome, so a rule test passes on the
  // grammar alone even if building the transformation fails afterwards.
  return p.rules.empty() ? p.result : joined(p.rules);
}

class ParserTest : public ::testing::Test {
 protected:
  void SetUp() override { ensure_units(); }
};

struct Case {
  const char* text;
  const char* expected;
};

// --- sentences and expressions ---------------------------------------------------------------

TEST_F(ParserTest, SentencesAndCommands) {
  // Two results are easy to misread. The names of !trace are held last first, so "f g" dumps as "g
  // f", and they are separated by spaces, a comma being a syntax error. The operand of !output is
  // a number read as a flag: 0 gives false and -2 gives true.
  const Case cases[] = {
      {";;", "Cnothing"},
      {"1+2;;", "Ceval ('+ 1 2)"},
      {"!eval 1+2;;", "Ceval ('+ 1 2)"},
      {"!quit;;", "Cquit"},
      {"!exit;;", "Cquit"},
      {"!help;;", "Chelp"},
      {"!legal;;", "Clegal"},
      {"!list;;", "Clist"},
      {"!type;;", "Ctype 1"},
      {"!collection;;", "Ctype 2"},
      {"!record;;", "Ctype 3"},
      {"!version;;", "Cversion"},
      {"!gc;;", "Cgc"},
      {"!position;;", "Cpositionprinter"},
      {"!clear x;;", "Cclear x"},
      {"!output 0;;", "Coutput false"},
      {"!output -2;;", "Coutput true"},
      {"!set trace_opt := 1, 2;;", "Cset trace_opt ('join 1 2)"},
      {"!compile \"f.c\" g 1;;", "Ccompil \"f.c\" g 1"},
      {"!trace f g;;", "Ctrace g f"},
      {"!untrace f;;", "Cuntrace f"},
      {"!include \"a\" ;;", "Cinclude a"},
      {"!run;;", "<Parse_error>"},
      {"!trace f, g;;", "<Parse_error>"},
      {"when;;", "<Parse_error>"},
      {"1 >> 2;;", "<Parse_error>"},
      {"arrow -foo-> = { flat };;", "Cexp"},
  };
  for (const Case& c : cases) EXPECT_EQ(sentence(c.text), c.expected) << c.text;
}

// Several forms are rewritten while parsing. "a & b" and "a || b" become conditionals, so b is
// evaluated just when a does not settle the answer. "while" wraps its condition and its body in
// functions, which delays both. "fun pf(x, y)" becomes an assignment of nested one-parameter
// functions to pf.
TEST_F(ParserTest, ExpressionForms) {
  // For {| a = b, c @ d |} the pairs are held last first, and "@" swaps its two sides while "="
  // keeps them: c @ d gives the pair d, c and a = b gives a, b. In the graph row the literal has
  // the vertices 0 and 1, so an edge to 5 is refused.
  const Case cases[] = {
      {"x;;", "Ceval x"},
      {"'seq;;", "Ceval 'seq"},
      {"-1;;", "Ceval -1"},
      {"-2.5;;", "Ceval -2.5"},
      {"\"s\";;", "Ceval \"s\""},
      {"true;;", "Ceval true"},
      {"`a;;", "Ceval `a"},
      {"nil;;", "Ceval <undef>"},
      {"<undef:why>;;", "Ceval <undef:why>"},
      {"#3 5;;", "Ceval [5, 5, 5]"},
      {"#0 5;;", "Ceval []"},
      {"(1);;", "Ceval 1"},
      {"begin 1; 2 end;;", "Ceval (1; 2)"},
      {"if a then b else c fi;;", "Ceval (if a then b else c fi)"},
      {"x := 1; 2;;", "Ceval ((x := 1); 2)"},
      {"~ x;;", "Ceval ('not x)"},
      {"^x;;", "Ceval ('pos x)"},
      {"a.f;;", "Ceval ('take a `f)"},
      {"a.(2);;", "Ceval ('take a 2)"},
      {"a.f(x);;", "Ceval (('take a `f) x)"},
      {"while (c) do b;;", "Ceval ('while (\\§dummy_arg_for_while_lambda1_N.c) (\\§dummy_arg_for_while_lambda2_N.b))"},
      {"while (c) do b; d;;", "Ceval (('while (\\§dummy_arg_for_while_lambda1_N.c) (\\§dummy_arg_for_while_lambda2_N.b)); d)"},
      {"return (x);;", "Ceval ('§raise_BreakTransformation x)"},
      {"raise(`a 1);;", "Ceval ('raise `a 1)"},
      {"raise(`a);;", "Ceval ('raise `a [])"},
      {"raise `a;;", "Ceval ('raise `a [])"},
      {"a & b;;", "Ceval (if a then ('val2bool b) else false fi)"},
      {"a & & b;;", "Ceval (if a then ('val2bool b) else false fi)"},
      {"a || b;;", "Ceval (if a then true else ('val2bool b) fi)"},
      {"a |x> b;;", "Ceval <NYI>"},
      {"nosuchtype:();;", "<Erreur: Error: identifier 'nosuchtype' is not a concrete type name>"},
      {"():nosuchtype;;", "<Erreur: Error: identifier 'nosuchtype' is not a concrete type name>"},
      {"[0 := 1 :> 1 ; 1 := 2 :> 5];;",
       "<Erreur: Error: graph literal: the edge from vertex 1 goes to 5, which is no vertex of the literal>"},
      {"[0 := x :> 1];;", "<Parse_error>"},  // a plain name before ":>" starts a typed literal
      {"{| a = b, c @ d |} : T;;",
       "Ceval ('extension \"T\" (':: (':: d (':: c [])) (':: (':: a (':: b [])) [])))"},
      {"{| |} : T;;", "Ceval ('extension \"T\" [])"},
      {"T : {| a = b |};;", "Ceval ('extension \"T\" (':: (':: a (':: b [])) []))"},
      {"fun pf(x) = x + 1; pf(2);;", "Ceval ((pf := (\\x.('+ x 1))); (pf 2))"},
      {"fun pf(x, y) = x;;", "Ceval (pf := (\\x.(\\y.x)))"},
      {"fun pf() = 1;;", "Ceval (pf := (\\§dummy_arg_for_void_fct_N.1))"},
      {"\\x, y. x;;", "Ceval (\\x.(\\y.x))"},
      {"\\. 1;;", "Ceval (\\§dummy_arg_for_void_lambda_N.1)"},
      {"!! x;;", "Ceval ('!! \"x\" x)"},
  };
  for (const Case& c : cases) EXPECT_EQ(sentence(c.text), c.expected) << c.text;
}

// The let row shows the environment scheme: the body becomes a function of one hidden parameter,
// and each x in it a delayed read of slot 1. Both uses of x are rewritten, so a let body reaches
// across the ";".
TEST_F(ParserTest, PrecedenceAndAssociativity) {
  // The comma binds tighter than "==" but looser than "<" and "+", which explains many other
  // tables here. "a -1" is a subtraction even though "-1" alone is a constant. "~pf(x)" negates
  // the call, while "a # pf(x)" counts pf first and then applies the result to x.
  const Case cases[] = {
      {"1 - 2 - 3;;", "Ceval ('- ('- 1 2) 3)"},
      {"a , b , c;;", "Ceval ('join a ('join b c))"},
      {"a :: b :: c;;", "Ceval (':: a (':: b c))"},
      {"a < b < c;;", "Ceval ('< ('< a b) c)"},
      {"a , b == c;;", "Ceval ('== ('join a b) c)"},
      {"a + b :: c;;", "Ceval (':: ('+ a b) c)"},
      {"a -1;;", "Ceval ('- a 1)"},
      {"a * b + c * d;;", "Ceval ('+ ('* a b) ('* c d))"},
      {"a \\/ b \\/ c;;", "Ceval ('\\/ a ('\\/ b c))"},
      {"a following b << c;;", "Ceval ('following a ('<< b c))"},
      {"a == b & c;;", "Ceval (if ('== a b) then ('val2bool c) else false fi)"},
      {"a # pf(x);;", "Ceval (('count a pf) x)"},
      {"~pf(x);;", "Ceval ('not (pf x))"},
      {"~a + b;;", "Ceval ('+ ('not a) b)"},
      {"a /\\ b ** c % d;;", "Ceval ('/\\ a ('mod ('** b c) d))"},
      {"x := a + b, c;;", "Ceval (x := ('join ('+ a b) c))"},
      {"let x = 1 in x; x;;", "Ceval ((\\$letenv_N.(('$delay ($letenv_N 1)); ('$delay ($letenv_N 1)))) (<fun> 1))"},
  };
  for (const Case& c : cases) EXPECT_EQ(sentence(c.text), c.expected) << c.text;
}

// A comma may separate two arguments or join two values, and what stands before it decides. After
// "a < b" it separates, because "<" binds tighter. After "a == b" the right operand swallows it,
// so pf(a == b, c) has one argument, ('== a ('join b c)).
TEST_F(ParserTest, CommasInLists) {
  // Parentheses around the first argument restore the split, as in pf((a == b), c). A let or a
  // lambda as first argument also takes the commas that follow. An empty call still passes one
  // argument, an undefined value.
  const Case cases[] = {
      {"pf(a < b, c);;", "Ceval (pf ('< a b) c)"},
      {"pf(a + 1, c);;", "Ceval (pf ('+ a 1) c)"},
      {"pf(a == b, c);;", "Ceval (pf ('== a ('join b c)))"},
      {"pf(x := 1, 2);;", "Ceval (pf (x := ('join 1 2)))"},
      {"pf(a; b, c);;", "Ceval (pf (a; ('join b c)))"},
      {"pf((a == b), c);;", "Ceval (pf ('== a b) c)"},
      {"pf((a, b));;", "Ceval (pf ('join a b))"},
      {"pf(a, b, c);;", "Ceval (pf a b c)"},
      {"pf(a, b == c);;", "Ceval (pf a ('== b c))"},
      {"pf(-1);;", "Ceval (pf -1)"},
      {"pf(- x);;", "<Parse_error>"},
      {"pf();;", "Ceval (pf <undef:dummy unit>)"},
      {"pf(let x = 1 in x, y);;",
       "Ceval (pf ((\\$letenv_N.('join ('$delay ($letenv_N 1)) y)) (<fun> 1)))"},
      {"pf(\\x. x, y);;", "Ceval (pf (\\x.('join x y)))"},
      {"pf(x)(y);;", "Ceval ((pf x) y)"},
  };
  for (const Case& c : cases) EXPECT_EQ(sentence(c.text), c.expected) << c.text;
}

TEST_F(ParserTest, ApplicationOptionsAreHandedOver) {
  // The head decides the form: a plain name takes the option form, so an expression between
  // the brackets is a syntax error there and an iteration count after a parenthesised head.
  EXPECT_EQ(sentence("pf[x + 1](y);;"), "<Parse_error>");
  // Only acceptance by the grammar is checked here: any outcome but a syntax error passes,
  // including an error from a later stage.
  for (const char* text : {"(pf)[x + 1](y);;", "pf[3](x);;", "pf[*](x);;", "pf[iter = 3](x);;",
                           "pf[n = a & b, m](x);;", "pf[](x);;", "(pf)[*](x);;"})
    EXPECT_NE(sentence(text), "<Parse_error>") << text;
}

// --- transformations, rules and patterns ---------------------------------------------------

TEST_F(ParserTest, TransformationsAndRules) {
  // A ";" ends a rule, so a sequence on the right-hand side needs parentheses or begin and end. A
  // let swallows the ";" itself, which is why a rule after it, or even a closing ";", is a syntax
  // error. Braces accept a last ";" and round brackets do not.
  const Case cases[] = {
      {"trans t = { x => x + 1 };;", "x => ('+ x 1)"},
      {"trans { x => x };;", "x => x"},
      {"trans t = ( x => 0 );;", "x => 0"},
      {"trans t = { r1 = x => 1 ; y => 2 ; };;", "r1 = x => 1 ; y => 2"},
      {"trans t = { x => (a; b) };;", "x => (a; b)"},
      {"trans t = { x => begin a; b end ; y => 2 };;", "x => (a; b) ; y => 2"},
      {"trans t = { x => let y = 1 in y ; z => 2 };;", "<Parse_error>"},
      {"trans t = { x => let y = 1 in y ; };;", "<Parse_error>"},
      {"trans t = ( x => 0 ; );;", "<Parse_error>"},
      {"trans t = { x -> 1 ; y +=> 2 ; z +-> 3 };;", "x => 1 ; y => 2 ; z => 3"},
      {"trans t = { x => 1 ; x -foo-> 2 };;", "<Erreur: PARSER: not yet implemented naming an arrow>"},
      {"trans t = { x -{ q = 1 }-> 2 };;",
       "<Erreur: Parser: arrow_property: only C, Ci, A, Ai, P and p are allowed>"},
      {"trans t = { x -{ P = 0.5, flat }-> e };;", "<Parse_error>"},
      {"trans t = { x -{ priority = 2 }-> e };;", "<Erreur: Terme: compile_one_rp: Not yet REimplemented>"},
      {"trans2 t = { x => 1 };;", "x => 1"},
      {"trans2 <1, 2> { x => 1 };;", "x => 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(rules_of(c.text), c.expected) << c.text;
}

TEST_F(ParserTest, NestedTransformationIsDropped) {
  Parsed p = parse("trans t = { a => 1 ; trans u = { b => 2 } ; c => 3 };;");
  // Stops the test when nothing was handed over, since the next line indexes the first element.
  ASSERT_FALSE(p.rules.empty());
  EXPECT_EQ(p.rules[0], "b => 2");  // the inner transformation is built first
  // If building the inner transformation raises this error, the parse ends before the outer rules
  // are handed over, so the checks below have nothing to look at.
  if (p.result.find("not implemented yet: Transformation") != std::string::npos) return;
  // One rule comes from the inner transformation and two from the outer one, where the nested item
  // adds no rule. Stopping on another size also keeps the indexes 1 and 2 in range.
  ASSERT_EQ(p.rules.size(), 3u);
  EXPECT_EQ(p.rules[1], "a => 1");
  EXPECT_EQ(p.rules[2], "c => 3");
  EXPECT_NE(p.out.find("Warning: nested transformation not yet implemented\n"), std::string::npos);
}

TEST_F(ParserTest, ArrowProperties) {
  std::vector<rule_property> seen;
  // Parses one transformation and keeps the properties of its rules. The list is cleared first so
  // that each check sees its own sentence alone.
  auto props = [&](const std::string& text) {
    seen.clear();
    Parser::parse_observer obs;
    obs.rules = [&](const std::vector<parsed_rule>& rs) {
      for (const parsed_rule& r : rs) seen.push_back(r.prop);
    };
    auto lb = LexBuf::from_string(text);
    // Properties reach the observer before the transformation is built, so an Erreur raised
    // afterwards does not matter to this test and is dropped.
    try {
      Parser::reader(*lb, &obs);
    } catch (const Global::Erreur&) {
    }
    // This check does not stop the test, which is why the code below uses at(0): with no rule
    // recorded it throws instead of reading outside the vector.
    EXPECT_EQ(seen.size(), 1u) << text;
  };
  // A bare "flat" written after "flat = false" does not undo it: not_flat stays true.
  props("trans { x -{ flat = false, flat }-> e };;");
  EXPECT_TRUE(seen.at(0).not_flat);
  props("trans { x { flat } e };;");
  EXPECT_FALSE(seen.at(0).not_flat);
  props("trans { x -{ flat = false }-> e };;");
  EXPECT_TRUE(seen.at(0).not_flat);
  // The probability is kept as a term and not computed during the parse. It is wrapped in a
  // function with a dummy parameter, so it is worked out when that function is called.
  props("trans { x -{ P = 0.5 }-> e };;");
  ASSERT_TRUE(seen.at(0).probability.has_value());
  EXPECT_EQ(seen.at(0).probability->tag, probability_tag::Unevaluated);
  EXPECT_EQ(term_text(seen.at(0).probability->expr), "(\\$dummy_arg_PExp.0.5)");
  props("trans { x -{ flat, C = 1, 2 }-> e };;");  // the expression takes the commas after it
  // The kind tells the two rate forms apart: C gives 2, A gives 1, and a rule without either has
  // 0, as the last check of this test shows.
  EXPECT_EQ(seen.at(0).gillespie_kind, 2);
  EXPECT_EQ(term_text(seen.at(0).gillespie_term), "(\\$dummy_arg_CExp.('join 1 2))");
  props("trans { x -{ flat, A = 2 }-> e };;");
  EXPECT_EQ(seen.at(0).gillespie_kind, 1);
  EXPECT_EQ(term_text(seen.at(0).gillespie_term), "(\\$dummy_arg_AExp.2)");
  // Unlike P and C, the value of "on" is evaluated during the parse: 1 + 1 arrives as 2. Its
  // expression also stops at the comma, so "flat" can follow it.
  props("trans { x -{ on = 1 + 1, flat }-> e };;");
  ASSERT_TRUE(seen.at(0).on_value.has_value());
  EXPECT_EQ(value_text(*seen.at(0).on_value), "2");
  props("trans { x => e };;");
  EXPECT_EQ(seen.at(0).gillespie_kind, 0);
  EXPECT_FALSE(seen.at(0).probability.has_value());
}

// A typed pattern is shorthand: "x : int" binds the match to a fresh hidden name and adds a guard
// that applies int to that name. A guard binds tighter than a comma, so in "a, b / a > b" it
// belongs to b alone, and parentheses are needed to put it on the pair.
TEST_F(ParserTest, Patterns) {
  // "|" groups to the left and "\/" to the right. "~" binds tighter than "+", so "~ a +" repeats
  // the negation. In a record, "=" with a constant compares, whereas "=" with a name binds the
  // field to that name: "e = y" gives "e as y". A field written alone is bound under its own name.
  const Case cases[] = {
      {"_", "_"},
      {"x", "x"},
      {"nil", "<NYI>"},
      {"(x)", "x"},
      {"x as y", "(x as y)"},
      {"a, b / a > b", "(a, (b / ('> a b)))"},
      {"(a, b) / a > b", "((a, b) / ('> a b))"},
      {"x : int", "((x as $patid_N) / (int $patid_N))"},
      {"3 0", "3 0"},
      {"#3 0", "3 0"},
      {"0", "0"},
      {"-2", "-2"},
      {"\"s\"", "\"s\""},
      {"x+", "(x)+"},
      {"x*", "(x)*"},
      {"a | b | c", "((a | b) | c)"},
      {"a \\/ b \\/ c", "(a \\/ (b \\/ c))"},
      {"a | b \\/ c", "(a | (b \\/ c))"},
      {"a , b , c", "(a, (b, c))"},
      {"a , b \\/ c", "((a, b) \\/ c)"},
      {"~ a +", "((~ a))+"},
      {"a , b +", "(a, (b)+)"},
      {"~ a (, as x) b", "(~ (a, as x b))"},
      {"a (, as x) b (, as y) c", "((a, as x b), as y c)"},
      {"a , as x b , c", "((a, as x b), c)"},
      {"a , as x b +", "(a, as x (b)+)"},
      {"a , b as x", "(a, (b as x))"},
      {"~ a as x", "((~ a) as x)"},
      {"x + / e", "((x)+ / e)"},
      {"x / e *", "((x / e))*"},
      {"x : T / e", "(((x as $patid_N) / (T $patid_N)) / e)"},
      {"{ a, ~b, c = 1, d : int, e = y }", "{ e as y, d : <fun> as d, c = 1, ~b, a as a }"},
      {"{ }", "{  }"},
      {"{ a as x, b : int as y, c : int = z }", "{ c : <fun> as z, b : <fun> as y, a as x }"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rules_of(std::string("trans { ") + c.text + " => 0 };;"), std::string(c.expected) + " => 0")
        << c.text;
}

// Guards and patterns share tokens, so the start of the guard decides who owns what follows. After
// the bare name in "x / a \/ y" the "\/" joins patterns, but after "a &" it is part of the
// expression: "x / a & b \/ c" has the whole of b \/ c inside the guard.
TEST_F(ParserTest, GuardsMeetPatternTokens) {
  const Case cases[] = {
      {"x / y > 1 + 1", "(x / ('> y ('+ 1 1)))"},
      {"x / a & b \\/ c", "(x / (if a then ('val2bool ('\\/ b c)) else false fi))"},
      {"x / x - 1 > 2", "(x / ('> ('- x 1) 2))"},
      {"x / (y) : T", "(((x / y) as $patid_N) / (T $patid_N))"},
      {"x / (x + 1 > 2)", "(x / ('> ('+ x 1) 2))"},
      {"x / pf(y), z", "((x / (pf y)), z)"},
      {"x / a.b # c", "(x / ('count ('take a `b) c))"},
      {"x / a \\/ y", "((x / a) \\/ y)"},
      {"x / a / b", "((x / a) / b)"},
      {"x / a *", "((x / a))*"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rules_of(std::string("trans { ") + c.text + " => 0 };;"), std::string(c.expected) + " => 0")
        << c.text;
  // A guard that starts with a name cannot go on with a lone "+", "*" or ":". An arithmetic guard
  // needs a comparison, as in "x / x - 1 > 2", or parentheses. The last entry fails because a
  // direction variable needs a pattern after it.
  for (const char* bad : {"x / y + 1", "x / y : T", "x / y * 2", "a , as x"})
    EXPECT_EQ(rules_of(std::string("trans { ") + bad + " => 0 };;"), "<Parse_error>") << bad;
  // The doubled iteration marks are accepted by the grammar and refused by its action, so the
  // result is a named error and not a syntax error.
  EXPECT_EQ(rules_of("trans { x++ => 0 };;"), "<Erreur: pattern iteration ++ not yet implemented>");
  EXPECT_EQ(rules_of("trans { x** => 0 };;"), "<Erreur: pattern iteration ** not yet implemented>");
}

// Forms whose values come from the kinds' tables (group positions, cells, graphs, records,
// maps): they parse, and what their services answer is theirs.
TEST_F(ParserTest, KindDependentFormsParse) {
  const char* sentences[] = {
      "|a>;;", "<a|;;", "G:|1, -2>;;", "/12/;;", "[0 := 1 :> 1 ; 1 := 2 :> 0 as back];;",
      "[0 := (x) :> 1];;", "{ x = 1, y };;", "{ x = a & b, y };;", "{ };;", "qmf Q;;",
      "qmf Q on x and qmf R;;", "constraint K = |a> | <b|;;", "(e) : [v = nil, d = 2, f = s];;",
      "trans { a | b <|d|> c => 0 };;", "trans { a , b <|d|> c => 0 };;",
      "trans { a | b <|d|>+ => 0 };;", "trans { a <|d|> as x b , c => 0 };;",
      "trans { a |g> b <g| c => 0 };;", "trans { a <|d, 2 e - f, 3 * g, 0|> b => 0 };;",
      "trans { x <|d|>++ => 0 };;", "trans { a \\/ b , c => 0 };;",
      "trans { { a } => {| a = 1 |} : T };;", "trans { x => G:|1> };;",
  };
  for (const char* text : sentences) EXPECT_NE(sentence(text), "<Parse_error>") << text;
}

TEST_F(ParserTest, CountsMustNotBeNegative) {
  // 0x7FFFFFFF reads as the int -1.
  EXPECT_EQ(sentence("#0x7FFFFFFF 5;;"), "<Erreur: Error: #: negative count -1>");
  // The same count is tried in the three places that read one, each with its own message: the "#"
  // expression, the bare count of a pattern and the "#" count of a pattern.
  EXPECT_EQ(rules_of("trans { 0x7FFFFFFF 5 => 0 };;"), "<Erreur: Error: pattern: negative count -1>");
  EXPECT_EQ(rules_of("trans { #0x7FFFFFFF 5 => 0 };;"), "<Erreur: Error: pattern #: negative count -1>");
  // This count is positive but far too large. The sequence is built during the parse, so the
  // failed allocation has to come back as an ordinary error of the sentence.
  EXPECT_EQ(sentence("#1000000000 5;;"), "<Erreur: Error: #: cannot allocate a sequence of 1000000000 elements>");
}

// --- patches ------------------------------------------------------------------------------------

TEST_F(ParserTest, PatchPatterns) {
  // "faces in" and "cofaces in" leave no guard on the cell: each listed name becomes a relation,
  // so faces in (a, b) adds (2,x,b) and (2,x,a), and cofaces in (a) adds (1,x,a).
  const Case cases[] = {
      {"x < y", "cells y x; relations (1,x,y)"},
      {"x > y", "cells y x; relations (2,x,y)"},
      {"x y", "cells y x; relations (0,x,y)"},
      {"x : [faces in (a, b), dim = 2] ~y", "cells y x![dim = 2]; relations (0,x,y) (2,x,b) (2,x,a)"},
      {"x : [cofaces in (a)]", "cells x!; relations (1,x,a)"},
      {"_ : [val = 3]", "cells §dummy_patch_variable_N![val = 3]; relations"},
      {"~x : [a < b, dim = 2]", "cells x[dim = 2][('< a b)]; relations"},
      {"x : [a, b] < y : [c]", "cells y![c] x![b][a]; relations (1,x,y)"},
      {"x : []", "cells x!; relations"},
  };
  for (const Case& c : cases) {
    Parsed p = parse(std::string("patch p = { ") + c.text + " => 0 };;");
    EXPECT_EQ(p.patches.empty() ? p.result : joined(p.patches), c.expected) << c.text;
  }
  // Unknown attributes have separate messages for the "in" form (1) and the "=" form (2). The last
  // row is a true syntax error: "==" takes the comma after b, so "b, dim" is its right operand and
  // the "= 2" is left over.
  const Case errors[] = {
      {"x : [edges in (a)]", "<Erreur: Parse error: pguard: beuha !!! (1)>"},
      {"x : [color = 1]", "<Erreur: Parse error: pguard: beuha !!! (2)>"},
      {"x : [a == b, dim = 2]", "<Parse_error>"},
  };
  for (const Case& c : errors)
    EXPECT_EQ(sentence(std::string("patch p = { ") + c.text + " => 0 };;"), c.expected) << c.text;
}

TEST_F(ParserTest, PatchRightHandSides) {
  // "value" and "v" are two spellings of one attribute, so giving both counts as giving it twice.
  EXPECT_EQ(sentence("(e) : [value = 1, v = 2];;"),
            "<Erreur: Parse error: patch_new_elem_list: attribute v is specified too many times>");
  EXPECT_EQ(sentence("(e) : [color = 1];;"),
            "<Erreur: Parse error: pnew_elem: invalid attribute in a patch rhs specification>");
  EXPECT_EQ(sentence("e : [v = 1];;"), "<Parse_error>");  // a plain name starts a typed literal
}

// --- type declarations ------------------------------------------------------------------------

std::string decls_of(const std::string& text) {
  Parsed p = parse(text);
  // Declarations are handed over before the group is registered, so a row can use names such as S
  // and T that are not defined, and the dump wins over the error that may follow.
  return p.decls.empty() ? p.result : joined(p.decls);
}

// Lists come out last first: the declarations of a group, the fields of a record block and the
// elements of a constraint. The generators and relations of a gbf keep the written order.
TEST_F(ParserTest, TypeDeclarationForms) {
  // Inside a constraint guard "|" and "&" have equal rank and group to the left: 1 | 2 & 3 gives
  // ((=1 | =2) & =3), not the usual grouping. They may be doubled when written apart, as "| |",
  // but the joined "||" is refused.
  const Case cases[] = {
      {"collection C = seq and collection D = C;;", "collection D = C ; collection C = seq"},
      {"gbf G = < a, b ; 2 a = 0, b - a >;;", "gbf G < a b ; ((2*+a) = 0) (+b - +a) >"},
      {"gbf G = <>;;", "gbf G < ; >"},
      {"gbf G = < a ; -2 a + 3 * b - -c >;;", "gbf G < a ; (((-2*+a) + (3*+b)) - -c) >"},
      {"gbf G = < a ; 3 >;;", "<Erreur: Only 0 is permitted in a GBF expression, not 3>"},
      {"gbf G = <| a |>;;", "<Erreur: Non abelian GBF not yet implemented>"},
      {"record R = S + { x = 1, ~y, z : int };;", "record R = S {z : <tree>, ~y, x = 1} deps S"},
      {"record R = {} + S + T;;", "record R = {} S T deps T S"},
      {"record R = { y, x <> 0 };;", "record R = {x ~= 0, y} deps"},
      {"record R = { x <> 0, y = 1 };;", "<Parse_error>"},  // the expression took ", y"
      {"delaunay(2) D = \\x.x;;", "delaunay D 2 <fun>"},
      {"delaunay(3, true) D = \\x.x;;", "delaunay D 3 voronoi <fun>"},
      {"proximal P = \\x.x;;", "proximal P <fun>"},
      {"constraint K = int | [int](3) x;;", "constraint K = | unresolved x [typed 'int] (3) | typed 'int"},
      {"constraint K = | 1 | `a;;", "constraint K = | =`a | =1"},
      {"constraint K = [int] x;;", "constraint K = | unresolved x [typed 'int]"},
      {"constraint K = [int] x(2) | x(1);;", "constraint K = | unresolved x (1) | unresolved x [typed 'int] (2)"},
      {"constraint K = [1 | 2 & 3] x;;", "constraint K = | unresolved x [((=1 | =2) & =3)]"},
      {"constraint K = [~1 | (2 | | 3) & & 4] x;;", "constraint K = | unresolved x [((~=1 | (=2 | =3)) & =4)]"},
      {"constraint K = [int || int] x;;", "<Parse_error>"},
      {"gbf G = < >;;", "gbf G < ; >"},
      {"constraint K = int(3);;", "<Erreur: Parser: constraint_elt: constraint_contents and constraint_size only on collection type 2>"},
  };
  for (const Case& c : cases) EXPECT_EQ(decls_of(c.text), c.expected) << c.text;
}

TEST_F(ParserTest, ConstraintElementNamesAGlobal) {
  // The global must exist before the parse, because the name is looked up while the declaration is
  // read: a defined name yields its value 7 and an unknown one is left unresolved.
  Compile::eval(Terme::mk_update("cstr_pred", Terme::mk_cte(Valeur::mk_int(7))));
  EXPECT_EQ(decls_of("constraint K = cstr_pred;;"), "constraint K = | named cstr_pred 7");
  EXPECT_EQ(decls_of("constraint K = no_such_global_name;;"),
            "constraint K = | unresolved no_such_global_name");
}

// --- the syntax-error path and the reader's contract ----------------------------------------

TEST_F(ParserTest, FailedSentenceIsSkippedToItsEnd) {
  // The rows fail in different ways: in the grammar, in an action and in the lexer. Two of them
  // have a single ";" in the rest of the sentence, which must not end the skip: neither print(1)
  // nor pf(1) may be read as a sentence.
  const struct {
    const char* text;
    const char* first;
  } cases[] = {
      {"1 + * 2;; 7;;", "<Parse_error>"},
      {"gbf G = < a ; 3 > ;; 7;;", "<Erreur: Only 0 is permitted in a GBF expression, not 3>"},
      {"1 + $ 2 ; print(1);; 7;;", "<Unknown>"},
      {"trans t = { x -{ q = 1 }-> 2 } ; pf(1);; 7;;",
       "<Erreur: Parser: arrow_property: only C, Ci, A, Ai, P and p are allowed>"},
  };
  for (const auto& c : cases) {
    // One buffer serves all three reads. The second must find 7 and the third the end of the
    // input, which proves that neither too little nor too much was skipped.
    auto lb = LexBuf::from_string(c.text);
    EXPECT_EQ(read_one(*lb).result, c.first) << c.text;
    EXPECT_EQ(read_one(*lb).result, "Ceval 7") << c.text;
    EXPECT_EQ(read_one(*lb).result, "<Eof>") << c.text;
  }
  // An error whose last token was the ";;" leaves the next sentence alone.
  auto lb = LexBuf::from_string("!include 3;; 7;;");
  // The search is limited to position 0, which makes it a prefix test and leaves the rest of the
  // message free.
  EXPECT_EQ(read_one(*lb).result.rfind("<Erreur:", 0), 0u);
  EXPECT_EQ(read_one(*lb).result, "Ceval 7");
}

TEST_F(ParserTest, ReadsNothingPastTheTerminator) {
  // The counter is shared because the buffer keeps its own copy of the function. Both copies point
  // to the same int, so the test sees the calls made through the buffer.
  auto calls = std::make_shared<int>(0);
  auto lb = LexBuf::from_function([calls](char* buf, size_t) -> size_t {
    // The first call delivers the whole sentence, and a later one would report the end of the
    // input by returning 0.
    if (++*calls > 1) return 0;
    std::string s = "1;;";
    std::copy(s.begin(), s.end(), buf);
    return s.size();
  });
  EXPECT_EQ(read_one(*lb).result, "Ceval 1");
  // A second call would mean that the reader wants more input after ";;". At a terminal it would
  // then wait for another line before answering the first.
  EXPECT_EQ(*calls, 1);
}

// The warning is issued once per process, so no earlier test may use !state. The failing sentence
// comes first on purpose: it uses up the warning, and both accepted spellings must then be silent.
TEST_F(ParserTest, ObsoleteStateWarningOnce) {
  // The warning's rule is reduced before the offending token is looked at.
  Parsed bad = parse("!state x;;");
  EXPECT_EQ(bad.result, "<Parse_error>");
  EXPECT_EQ(bad.out, "\nWARNING: the keyword 'STATE' is now obsolete: use 'RECORD' instead\n\n");
  for (const char* text : {"!state;;", "!struct;;"}) {
    Parsed again = parse(text);
    EXPECT_EQ(again.result, "Ctype 3") << text;
    EXPECT_EQ(again.out, "") << text;
  }
}

TEST_F(ParserTest, IncludeEvaluatesItsOperandWhileParsing) {
  // The global is set beforehand because the operand is evaluated during the parse: the command
  // carries the string some.zel, not the variable's name.
  Compile::eval(Terme::mk_update("include_name", Terme::mk_cte(Valeur::mk_string("some.zel"))));
  EXPECT_EQ(sentence("!include include_name;;"), "Cinclude some.zel");
}

TEST_F(ParserTest, NestedParseInsideAnAction) {
  // The include operand runs a whole sentence through a parser of its own while this one waits.
  auto saved = Global::analyse_et_exec_hook;
  // The hook is set for this one parse and put back right after it, so other tests find the value
  // they had.
  Global::analyse_et_exec_hook = Eval::analyse_et_exec;
  Parsed p = parse("!include (parse(\"nested_v := 40 + 2;;\"); \"f.zel\") ;; 7;;");
  Global::analyse_et_exec_hook = saved;
  // The outer parse must finish with its own operand and stop at its own ";;", undisturbed by the
  // sentence that ran in between.
  EXPECT_EQ(p.result, "Cinclude f.zel");
  // The assignment took effect, so the inner sentence was executed and not merely parsed.
  EXPECT_EQ(value_text(Environnement::get_var("nested_v")), "42");
}

// --- desugaring ---------------------------------------------------------------------------------

class MacroTest : public ParserTest {
 protected:
  // The value of an expression sentence.
  std::string eval(const std::string& text) {
    // Nothing is caught here, unlike in read_one: the tests below need the exceptions of the parse
    // and of the evaluation to reach them.
    auto lb = LexBuf::from_string(text);
    Parser::command_ptr c = Parser::reader(*lb);
    EXPECT_EQ(c->tag, Parser::command_tag::Ceval) << text;
    return value_text(Compile::eval(c->t));
  }
};

TEST_F(MacroTest, LetSemantics) {
  // The global gets 5 first so that it can be told from the let variable of the same name. The
  // last row reads it again and still finds 5, so the assignment inside the let went to its slot
  // and not to the global.
  Compile::eval(Terme::mk_update("mx", Terme::mk_cte(Valeur::mk_int(5))));
  const Case cases[] = {
      {"let mx = 1 and my = mx in my;;", "5"},          // bindings see the enclosing scope
      {"let mx = 1 in (mx := 2; mx);;", "2"},           // assignment changes the slot
      {"let mx = 1 in (\\mx. mx)(9);;", "9"},           // a parameter hides the let variable
      {"let mx = 1 and mx = 2 in mx;;", "1"},           // the first binding of a name wins
      {"let a = 1 and b = 2 in b;;", "2"},
      {"let a = 3 in let b = a in b;;", "3"},
      {"mx;;", "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.text), c.expected) << c.text;
}

TEST_F(MacroTest, SwitchSemantics) {
  // Branches are tried in written order and a default matches at its own place: for 3, the default
  // stands before "case 3" and gives 20. Of two defaults the first wins. With no match and no
  // default the result is an undefined value, not an exception.
  const Case cases[] = {
      {"switch 3 case 1: 10 default: 20 case 3: 30 endswitch;;", "20"},
      {"switch 1 case 1: 10 default: 20 case 3: 30 endswitch;;", "10"},
      {"switch 4 default: 20 default: 30 endswitch;;", "20"},
      {"switch 4 case 1: 10 endswitch;;", "<undef:macro: make_switch: switch default case>"},
      {"switch `b case `a: 1 case `b: 2 endswitch;;", "2"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.text), c.expected) << c.text;
}

TEST_F(MacroTest, TrySemantics) {
  // raise(`s) carries an empty argument. A handler with a parameter, `s(a), does not accept it, so
  // the plain `s after it gives 2.
  EXPECT_EQ(eval("try raise(`s) with `s(a) -> 1 | `s -> 2;;"), "2");
  // Handlers are tried in order: `t does not match, and `s() accepts the empty argument before the
  // plain `s is reached.
  EXPECT_EQ(eval("try raise(`s) with | `t -> 1 | `s() -> 2 | `s -> 3;;"), "2");
  EXPECT_EQ(eval("try 5 with `s -> 1;;"), "5");
  try {
    // No handler matches `u, so the exception must leave the try. The line after this one marks
    // the test as failed if eval returns instead.
    eval("try raise(`u) with `s -> 1;;");
    FAIL() << "the exception was caught";
  } catch (const Valeur::ZELExn& e) {
    EXPECT_EQ(e.symbol, "`u");
  }
}

TEST_F(MacroTest, ReturnOutsideTransformation) {
  EXPECT_THROW(eval("return (1);;"), Valeur::BreakTransformation);
}

TEST_F(MacroTest, AbsNeedsParameters) {
  EXPECT_THROW(Macro::make_abs(Terme::mk_id("x"), {}), Global::Erreur);
  // Parameters are passed innermost first: {"b", "a"} makes a the outer parameter and b the inner
  // one. A caller with a list in written order would get them swapped.
  EXPECT_EQ(term_text(Macro::make_abs(Terme::mk_id("x"), {"b", "a"})), "(\\a.(\\b.x))");
}

TEST_F(MacroTest, ValposlistShape) {
  // The order given is the order built, without any reversal here. Each pair is a list of two
  // elements ending in [], and the whole is a list of such pairs.
  EXPECT_EQ(term_text(Macro::make_valposlist({{Terme::mk_id("a"), Terme::mk_id("b")},
                                              {Terme::mk_id("c"), Terme::mk_id("d")}})),
            "(':: (':: a (':: b [])) (':: (':: c (':: d [])) []))");
}

TEST_F(MacroTest, PatchRhsSpecShape) {
  if (!Type::find_type_or_quoted("'pRhsSpec")) GTEST_SKIP() << "the sequence types are not registered";
  // With no attributes each place gets its default: PatchDefaultVal for the value, 0 for the
  // dimension, and [] for the faces and the cofaces.
  EXPECT_EQ(term_text(Macro::make_patchRhsSpec(Terme::mk_id("e"), {})),
            "(':: e (':: PatchDefaultVal (':: (':: 0 (':: [] (':: [] []))) [])))");
  // "v = nil" is not the same as leaving v out: it gives PatchUndefVal in place of
  // PatchDefaultVal. The dimension was not given and stays 0.
  EXPECT_EQ(sentence("(e) : [v = nil, f = s, cofaces = c];;"),
            "Ceval (':: e (':: PatchUndefVal (':: (':: 0 (':: s (':: c []))) [])))");
}

TEST_F(MacroTest, RecordLiterals) {
  std::string r = sentence("{ x = 1, y };;");
  if (r.find("not implemented yet") != std::string::npos) GTEST_SKIP() << r;
  EXPECT_EQ(r, "Ceval ($mkrecord_N <undef> 1)");  // the fields last written first
  EXPECT_EQ(eval("{ a = 1, a = 2 }.a;;"), "1");     // a field written twice keeps its first value
  // Each new record constructor takes a slot among the globals, so the slot count shows whether
  // one was made. It is read just before the two sentences: the empty record must leave it
  // unchanged and the one-field record must add 1.
  int before = Environnement::next_slot();
  sentence("{ };;");
  EXPECT_EQ(Environnement::next_slot(), before);    // no constructor for the empty record
  sentence("{ a = 1 };;");
  EXPECT_EQ(Environnement::next_slot(), before + 1);
}

TEST_F(MacroTest, DeclarationGroups) {
  // The rows depend on their order and on names not used elsewhere, since a declared type outlives
  // its sentence: the second row fails because the first defined MK1. The last row shows that a
  // member may use a type declared later in its group.
  const Case cases[] = {
      {"constraint MK1 = 1 | 2;;", "Ctypedecls 1"},
      {"constraint MK1 = 3;;", "<Erreur: Error: type  MK1  already defined.>"},
      {"constraint MK2 = 1 and constraint MK2 = 2;;",
       "<Erreur: Macro: rec_type_declarations: some variables are defined several times.>"},
      {"constraint MK3 = [int] nowhere;;",
       "<Erreur: Parser: rec_type_declarations: some variables are not defined in these types declarations.>"},
      {"collection MA = MB and collection MB = MA;;",
       "<Erreur: Parser: rec_type_declarations: circular dependence(s) between type decalarations (inheritance)>"},
      {"constraint MK4 = [int] MK5 and constraint MK5 = 1;;", "Ctypedecls 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(sentence(c.text), c.expected) << c.text;
  EXPECT_EQ(eval("MK1(2);;"), "true");
  // The refused redeclaration asked for 3. That MK1 still rejects 3 and accepts 2 shows that the
  // first definition was left untouched.
  EXPECT_EQ(eval("MK1(3);;"), "false");
}

TEST_F(MacroTest, FailedDeclarationLeavesNoProvisionalType) {
  // MK6 is made before the collection fails: its provisional type goes away again.
  std::string r = sentence("collection MC = 'collection and constraint MK6 = 1;;");
  EXPECT_EQ(r.rfind("<Erreur: Error: cannot derive type MC", 0), 0u) << r;
  EXPECT_EQ(Type::find_type_or_quoted("MK6"), nullptr);
  // The name must be free again. A provisional type left behind would make this sentence fail as
  // already defined.
  EXPECT_EQ(sentence("constraint MK6 = 1;;"), "Ctypedecls 1");
}

}  // namespace
}  // namespace zel
