// Tests of the text of terms and patterns and of the listings of the global bindings.
#include "Vm/printer_term.hpp"

#include "Seq/core_seq.hpp"
#include "vm_test_support.hpp"

namespace zel {
namespace {

using namespace vmtest;
using Printer_term::string_of_pattern;
using Printer_term::string_of_term;

// Checks term texts against a table. Only applications bring their own parentheses, so a sequence
// inside a conditional or another sequence is printed bare.
TEST(Printer_term, Terms) {
  ensure_vm();
  struct Case {
    term t;
    const char* text;
  };
  // Nested abstractions keep one backslash and dot per name, so Abs over x and y gives \x.\y. and
  // not a merged parameter list.
  const Case cases[] = {
      {Ap("f", {Cte(1), Cte(2)}), "(f 1 2)"},
      {Abs({"x"}, Id("x")), "\\x.x"},
      {Abs({"x", "y"}, Ap("g", {Ap("h", {Id("y")})})), "\\x.\\y.(g (h y))"},
      {Cond(Id("c"), Cte(1), Cte(2)), "if c then 1 else 2 fi"},
      // No parentheses beyond those of applications.
      {Fby(Id("a"), Fby(Set("x", Cte(1)), Id("b"))), "a; x := 1; b"},
      {Cond(Id("c"), Fby(Id("a"), Id("b")), Id("d")), "if c then a; b else d fi"},
      {Terme::mk_nyi(), "<NYI>"},
      {Terme::mk_cnil(), "<cNIL>"},
  };
  for (const Case& c : cases) EXPECT_EQ(string_of_term(c.t), c.text);
}

// Covers the ways to get the same text: appended to a buffer, returned as a language string value,
// printed with the term handed back, and written to a chosen channel.
TEST(Printer_term, TheFourForms) {
  ensure_vm();
  term t = Ap("f", {Cte(1)});
  // The leading "<" must survive, which shows that prbterm appends.
  std::string buf = "<";
  Printer_term::prbterm(buf, t);
  EXPECT_EQ(buf, "<(f 1)");
  zel_value s = Printer_term::prsterm(t);
  ASSERT_TRUE(Valeur::is_string(s));
  EXPECT_EQ(Valeur::to_string(s), "(f 1)");
  term back;
  auto cap = test::capture([&] {
    back = Printer_term::prterm(t);
    Printer_term::prfterm2(Channel::err(), t);
    Printer_term::prfpat2(Channel::out(), Terme::mk_wildcard());
  });
  EXPECT_EQ(back.get(), t.get());
  // The pattern's "_" follows the term's text directly, so neither prterm nor prfpat2 ends its
  // output with a newline.
  EXPECT_EQ(cap.out, "(f 1)_");
  EXPECT_EQ(cap.err, "(f 1)");
  EXPECT_EQ(Valeur::to_string(Printer_term::prspat(Terme::mk_aspat("x", Terme::mk_wildcard()))), "x");
}

// Checks pattern texts, then the one field form that has no text and raises an error instead.
TEST(Printer_term, Patterns) {
  ensure_vm();
  using namespace Terme;
  // An as-pattern over a wildcard prints as its bare name, which keeps the table below short. Over
  // any other pattern in the table the name follows, as in "3 as x".
  pattern x = mk_aspat("x", mk_wildcard()), y = mk_aspat("y", mk_wildcard());
  std::vector<zel_value> dirs = {mk_int(1), mk_int(2)};
  // A default iter_kind prints as "*". Setting plus changes the sign to "+", doubled repeats it,
  // giving "++", and directions are written between the closing parenthesis and the sign.
  iter_kind star, plus2, star_dirs;
  plus2.plus = true;
  plus2.doubled = true;
  star_dirs.directions = dirs;
  // Builds a record item with an optional bound name. The value stays empty for the Present and
  // Absent forms, whose texts show none; the last fieldspec member is left empty throughout.
  auto item = [](std::optional<std::string> b, std::string f, fieldspec_form form,
                 zel_value v = {}) { return record_item{std::move(b), fieldspec{std::move(f), form, v, {}}}; };
  struct Case {
    pattern p;
    const char* text;
  };
  // The second argument of mk_ctepat is printed before the value, so (3, 2) gives "2 3", and
  // nothing is printed when it is omitted. A named comma pattern puts its right side in
  // parentheses after the name, with or without directions.
  const Case cases[] = {
      {mk_pat_nyi(), "<not yet implemented pattern>"},
      {mk_wildcard(), "_"},
      {x, "x"},
      {mk_aspat("x", mk_ctepat(mk_int(3))), "3 as x"},
      {mk_ctepat(mk_int(3), 2), "2 3"},
      {mk_commapat(std::nullopt, std::nullopt, x, y), "x, y"},
      {mk_commapat(std::nullopt, "d", x, y), "x, as d (y)"},
      {mk_commapat(dirs, std::nullopt, x, y), "x <|1, 2|> y"},
      {mk_commapat(dirs, "d", x, y), "x <|1, 2|> as d (y)"},
      {mk_downpat(x, y), "x \\/ y"},
      {mk_guardedpat(x, Ap("gt", {Id("x"), Cte(0)})), "x / (gt x 0)"},
      {mk_orpat(x, mk_orpat(y, mk_wildcard())), "x | y | _"},
      {mk_recordpat({}), "{  }"},
      {mk_recordpat({item("r", "a", fieldspec_form::Present), item({}, "b", fieldspec_form::Absent),
                     item({}, "c", fieldspec_form::Equal, mk_int(1)),
                     item("s", "d", fieldspec_form::NotEqual, mk_int(2)),
                     item({}, "e", fieldspec_form::Typed, mk_int(3))}),
       "{ a as r, ~b, c = 1, d ~= 2 as s, e : 3 }"},
      {mk_iterpat(star, x), "(x)*"},
      {mk_iterpat(plus2, mk_commapat(std::nullopt, std::nullopt, x, y)), "(x, y)++"},
      {mk_iterpat(star_dirs, x), "(x)<|1, 2|>*"},
      {mk_notpat(x), "~ x"},
  };
  for (const Case& c : cases) EXPECT_EQ(string_of_pattern(c.p), c.text);

  // The Constrained form is kept out of the table because fieldspec_to_string raises a language
  // error for it.
  fieldspec constrained{"f", fieldspec_form::Constrained, {}, {}};
  EXPECT_EQ(error_of([&] { Printer_term::fieldspec_to_string(constrained); }),
            "Type_rec: fieldspec_to_string: internal error: this case shouldn't happen");
}

// The global environment holds many other bindings, so the listing is searched for single lines
// instead of being compared as a whole.
TEST(Printer_term, ListingSkipsHiddenNamesAndSortsByName) {
  ensure_vm();
  // Binds lst_b before lst_a, so plain creation order would fail the order check below.
  bind_impure("lst_b", mk_int(2));
  bind_pure("lst_a", mk_int(1));
  // Each first byte marks a name as hidden. The hex escapes end at the letter l because it is no
  // hex digit; a name starting with a digit or a to f would be swallowed by the escape.
  for (const char* hidden : {"$lst_h", "%lst_h", "\xA7lst_h", "\xA3lst_h"}) bind_impure(hidden, mk_int(9));
  const std::string listing = Printer_term::listing_bindings();
  // A pure binding is listed with "==" and an impure one with ":=".
  const size_t a = listing.find("\tlst_a      == 1\n"), b = listing.find("\tlst_b      := 2\n");
  ASSERT_NE(a, std::string::npos) << listing;
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_EQ(listing.find("lst_h"), std::string::npos);
  EXPECT_EQ(listing.find("'copyright"), std::string::npos);
  const std::string end = "\n\n\n\n(* --- end of listing ---- *)\n\n\n";
  EXPECT_EQ(listing.substr(listing.size() - end.size()), end);
  EXPECT_EQ(test::capture([] { Printer_term::listing_bindings(Channel::out()); }).out, listing);

  zel_value names = Printer_term::list_var_in_seq();
  ASSERT_TRUE(Valeur::is_seq(names));
  std::vector<std::string> got;
  for (const auto& v : Core_seq::elements(names)) got.push_back(Valeur::to_string(v));
  // std::string compares bytes as unsigned, so this demands byte-wise order.
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
  // Yields got.size() for a missing name. The next two checks together therefore prove that both
  // names are present: lst_b lies before the end, and lst_a before lst_b.
  auto pos = [&](const std::string& n) { return std::find(got.begin(), got.end(), n) - got.begin(); };
  EXPECT_LT(pos("lst_a"), pos("lst_b"));
  EXPECT_LT(pos("lst_b"), static_cast<long>(got.size()));
  for (const auto& n : got) EXPECT_FALSE(Printer_term::is_hidden_name(n)) << n;
  EXPECT_TRUE(Printer_term::is_hidden_name(""));

  // Stable: equal names keep their order.
  using B = Environnement::Binding;
  // The slots tell the two bindings named b apart: a has slot 1, the b entries have 0 and 2 in
  // input order, and the 0xA7 name has 3, hence 1, 0, 2, 3.
  auto sorted = Printer_term::sortvar({B{"b", 0, {}}, B{"a", 1, {}}, B{"b", 2, {}}, B{"\xA7", 3, {}}});
  std::vector<int> slots;
  for (const auto& s : sorted) slots.push_back(s.slot);
  EXPECT_EQ(slots, (std::vector<int>{1, 0, 2, 3}));  // byte 0xA7 after ASCII
}

}  // namespace
}  // namespace zel
