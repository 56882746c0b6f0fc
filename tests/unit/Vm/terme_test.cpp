// Tests of terms, patterns, free variables and rule properties.
#include "Vm/terme.hpp"

#include "vm_test_support.hpp"

namespace zel {
namespace {

using namespace vmtest;

// Checks which names a term leaves free, and the byte order in which sets of names are kept.
TEST(Terme, FreeVariablesAndAppearList) {
  ensure_vm();
  term sum = Ap("plus", {Id("x"), Id("y")});
  // The abstraction binds x, so only y is left. The duplicate x among the candidates appears once
  // at most, the result does not follow candidate order, and plus is not reported because it is no
  // candidate.
  EXPECT_EQ(Terme::appear_list({"y", "x", "x"}, Abs({"x"}, sum)), (std::vector<std::string>{"y"}));
  EXPECT_EQ(Terme::appear_list({"y", "x", "x"}, sum), (std::vector<std::string>{"x", "y"}));
  // The assigned name is not free; conditionals, sequences and applications unite.
  EXPECT_EQ(Terme::free_variables(Set("x", Id("y"))), (string_set{"y"}));
  // The unfinished term and the constant add no names, while the applied function f counts like
  // any other identifier.
  term t = Fby(Cond(Id("c"), Id("a"), Terme::mk_nyi()), App(Id("f"), {Cte(1), Id("b")}));
  EXPECT_EQ(Terme::free_variables(t), (string_set{"a", "b", "c", "f"}));
  // Both operands are bound here, which leaves only the operator's own name.
  EXPECT_EQ(Terme::free_variables(Abs({"x", "y"}, sum)), (string_set{"plus"}));
  // Byte-wise order: upper case before lower case, a proper prefix first.
  EXPECT_EQ(Terme::free_variables(Ap("b", {Id("B"), Id("ab"), Id("a")})),
            (string_set{"B", "a", "ab", "b"}));
  EXPECT_LT(Terme::compare("B", "a"), 0);
  EXPECT_LT(Terme::compare("ab", "abc"), 0);
  EXPECT_EQ(*Terme::string_singleton("q").begin(), "q");
}

// Checks that the shorthand builders give one flat application node with all arguments, and that
// the delay wrapper refers to a global function.
TEST(Terme, Builders) {
  ensure_vm();
  term a = Cte(1), b = Cte(2), c = Cte(3);
  term t = Terme::op_apply3("f", a, b, c);
  EXPECT_EQ(t->tag, term_tag::App);
  EXPECT_EQ(t->fn()->name, "f");
  ASSERT_EQ(t->args.size(), 3u);
  // Address comparison: the argument node is shared with the caller's term, not rebuilt.
  EXPECT_EQ(t->args[2].get(), c.get());
  // The wrapper is an ordinary application of the global '$delay, so evaluating a wrapped term
  // depends on that name being bound, as ensure_vm sees to.
  term d = Terme::wrap_delay(a);
  EXPECT_EQ(d->fn()->name, "'$delay");
  EXPECT_EQ(Terme::fct_apply2(Id("g"), a, b)->args.size(), 2u);
  // '$delay is impure and returns its argument.
  EXPECT_FALSE(Environnement::is_pur("'$delay"));
  zel_value v = Environnement::get_var("'$delay");
  EXPECT_EQ(to_int(Valeur::to_funct(v)->apply(mk_int(17))), 17);
}

// Checks the order in which the names bound by a pattern are collected.
TEST(Terme, PatternVariables) {
  ensure_vm();
  pattern w = Terme::mk_wildcard();
  pattern as_x = Terme::mk_aspat("x", w);
  pattern guarded = Terme::mk_guardedpat(Terme::mk_aspat("z", w), True());
  // The comma pattern's own name d comes first, then the left side's x, then the right side. There
  // the outer name y precedes z, which is reached through the guard.
  pattern comma = Terme::mk_commapat(std::nullopt, std::string("d"), as_x,
                                     Terme::mk_aspat("y", guarded));
  EXPECT_EQ(Terme::pattern_variables(comma), (std::vector<std::string>{"d", "x", "y", "z"}));
  // The walk goes left to right through both alternatives and also enters negation and iteration,
  // so r is found beneath both.
  EXPECT_EQ(Terme::pattern_variables(Terme::mk_orpat(
                Terme::mk_downpat(as_x, Terme::mk_aspat("i", w)),
                Terme::mk_notpat(Terme::mk_iterpat(iter_kind{}, Terme::mk_aspat("r", w))))),
            (std::vector<std::string>{"x", "i", "r"}));
  EXPECT_TRUE(Terme::pattern_variables(Terme::mk_ctepat(mk_int(3), 2)).empty());
  // Record items: the last item's name first.
  record_item first{std::string("a"), {"f", fieldspec_form::Present, {}, nullptr}};
  // An item without a bound name adds nothing; its field name g must not show up in the result.
  record_item unnamed{std::nullopt, {"g", fieldspec_form::Absent, {}, nullptr}};
  record_item second{std::string("b"), {"h", fieldspec_form::Equal, mk_int(1), nullptr}};
  EXPECT_EQ(Terme::pattern_variables(Terme::mk_recordpat({first, unnamed, second})),
            (std::vector<std::string>{"b", "a"}));
}

// The fold replaces each node by a handler's result, but hands the expansion stored in a constant
// pattern to its handler untouched.
TEST(Terme, NamedPatternFoldLeavesTheExpansionUnfolded) {
  ensure_vm();
  // This expansion carries the name e. If the fold descended into it, e would appear in the
  // collected list.
  named_pattern exp = Terme::mk_ncomma({"e"}, std::nullopt, std::nullopt,
                                       Terme::mk_ncte({}, mk_int(1), 1, Terme::mk_nblank({})),
                                       Terme::mk_ncte({}, mk_int(1), 1, Terme::mk_nblank({})));
  named_pattern p = Terme::mk_nor({"o"}, Terme::mk_ncte({"c"}, mk_int(1), 2, exp),
                                  Terme::mk_nnot({}, Terme::mk_nblank({"b"})));
  // Collects every node's names, children first.
  using L = std::vector<std::string>;
  // Takes the first list by value, so it can be extended and returned while the handlers' own
  // lists stay unchanged.
  auto plus = [](L a, const L& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Handlers are matched by position, not by name. The fourth and the sixth have the same
  // signature, so swapping them would still compile; keep the order in step with the struct.
  Terme::named_pattern_fold<L> f{
      [](const L& n) { return n; },
      [](const L& n, const zel_value&, int, const named_pattern&) { return n; },
      [&](const L& n, const auto&, const auto&, L l, L r) { return plus(plus(l, r), n); },
      [&](const L& n, L e, L i) { return plus(plus(e, i), n); },
      [&](const L& n, L q, const term&) { return plus(q, n); },
      [&](const L& n, L l, L r) { return plus(plus(l, r), n); },
      [](const L& n, const std::vector<record_item>&) { return n; },
      [&](const L& n, const iter_kind&, L q) { return plus(q, n); },
      [&](const L& n, L q) { return plus(q, n); },
  };
  // The constant gives c, the negation adds b to the empty list of its blank, and the outer node
  // appends its own o last.
  EXPECT_EQ(Terme::fold_named_pattern(f, p), (L{"c", "b", "o"}));
}

// Checks the default rule properties, how a list of properties overrides them, and which
// properties are refused.
TEST(Terme, RuleProperties) {
  ensure_vm();
  rule_property d = Terme::emtpy_rule_property();
  EXPECT_FALSE(d.not_flat);
  EXPECT_EQ(d.gillespie_kind, 0);
  EXPECT_FALSE(d.probability.has_value());
  EXPECT_FALSE(d.on_value.has_value());
  EXPECT_FALSE(d.species);
  EXPECT_FALSE(d.combinations);
  EXPECT_EQ(d.aux_1 + d.aux_2 + d.aux_4 + d.aux_5, 0);
  EXPECT_EQ(d.aux_float_8, 0.0);
  // The default functions return their argument; each gets a different number so that a mixed-up
  // result would show.
  EXPECT_EQ(to_int(d.gillespie_fun->apply(mk_int(5))), 5);
  EXPECT_EQ(to_int(d.aux_fn_6->apply(mk_int(6))), 6);
  EXPECT_EQ(to_int(d.aux_fn_9->apply(mk_int(9))), 9);
  // The default Gillespie term fails when its function is applied.
  ASSERT_EQ(d.gillespie_term->tag, term_tag::Cte);
  EXPECT_EQ(error_of([&] { Valeur::to_funct(d.gillespie_term->value)->apply(Valeur::v_undef); }),
            "Terme: empty_rule_property: no term for a gillespie strategy application");

  // List order: the last element wins.
  EXPECT_FALSE(Terme::compile_rule_property({ap_flat{true}, ap_flat{false}}).not_flat);
  EXPECT_TRUE(Terme::compile_rule_property({ap_flat{false}, ap_flat{true}}).not_flat);
  // Written "C = c, A = a": handed over last written first, so C is stored last.
  term c_term = Abs({"$dummy_arg_CExp"}, Cte(2)), a_term = Abs({"$dummy_arg_AExp"}, Cte(1));
  // The flag true gives kind 1 and false gives kind 2. The last element carries false and c_term,
  // so both the kind and the term must come from it.
  rule_property g = Terme::compile_rule_property(
      {ap_gillespie{{true, a_term}}, ap_gillespie{{false, c_term}}});
  EXPECT_EQ(g.gillespie_kind, 2);
  EXPECT_EQ(g.gillespie_term.get(), c_term.get());
  EXPECT_EQ(Terme::compile_rule_property({ap_gillespie{{true, a_term}}}).gillespie_kind, 1);

  probability p;
  p.tag = probability_tag::Unevaluated;
  p.expr = Cte(3);
  // Different properties fill separate fields, so neither overrides the other and the Gillespie
  // kind keeps its default 0. The probability's expression is stored without being evaluated.
  rule_property q = Terme::compile_rule_property({ap_on{mk_int(4)}, ap_probability{p}});
  // Stops the test before the optionals are dereferenced below.
  ASSERT_TRUE(q.on_value && q.probability);
  EXPECT_EQ(to_int(*q.on_value), 4);
  EXPECT_EQ(q.probability->tag, probability_tag::Unevaluated);
  EXPECT_EQ(q.gillespie_kind, 0);

  // Each refused property follows an accepted ap_flat, so one such element makes the whole list
  // fail instead of being skipped.
  for (const arrow_property& refused : std::vector<arrow_property>{
           ap_priority{1}, ap_trace{std::nullopt}, ap_additive{}, ap_abstract{}})
    EXPECT_EQ(error_of([&] { Terme::compile_rule_property({ap_flat{true}, refused}); }),
              "Terme: compile_one_rp: Not yet REimplemented");
}

}  // namespace
}  // namespace zel
