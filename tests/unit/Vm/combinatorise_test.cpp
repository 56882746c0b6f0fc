// Tests of the translation of terms into combinator code, with the abstraction traces.
#include "Vm/combinatorise.hpp"

#include "vm_test_support.hpp"

namespace zel {
namespace {

using namespace vmtest;

// Both texts are compared exactly, so the order in which rules fire is part of the expectation. A
// change to one rule or its message shows up here even if the final code stays the same.
struct TranslationCase {
  const char* what;
  term t;
  const char* code;   // the optimised code, printed
  const char* trace;  // standard output with trace_opt on
};

TEST(Combinatorise, TranslationTable) {
  ensure_vm();
  // An application of an impure name keeps its arguments together in one node with a count, as in
  // vg<1>@(I, (K 1)), whereas a pure name such as plus is applied one argument at a time.
  bind_impure("vg", mk_int(0));
  // In the swap row, \x. minus x 1 first becomes S minus (K 1), which opt3 turns into C minus 1.
  // For plus and equal the order of operands does not matter, so opt7 drops the C as well. In the
  // inner abstraction row, (y)[y x] gives S I (K x); abstracting x then gives S (K (S I)) K, and
  // opt2 shortens this to B (S I) K. A node with a count is not wrapped in K: the abstraction goes
  // into its operands instead, so IF<1> x 1 2 becomes IF<1> I (K 1) (K 2).
  const TranslationCase cases[] = {
      {"identity", Abs({"x"}, Id("x")), "I", "-- rule arg x: #x\n"},
      {"constant pure name", Abs({"x"}, Id("py")), "(K py)",
       "-- rule \\x.t = K t si x pas libre dans t: py\n"},
      {"eta", Abs({"x"}, Ap("dbl", {Id("x")})), "dbl", "-- rule eta2: (dbl #x)\n"},
      {"swap to C", Abs({"x"}, Ap("minus", {Id("x"), Cte(1)})), "((C minus) 1)",
       "-- rule apply general: ((minus #x) 1)\n"
       "-- rule \\x.t = K t si x pas libre dans t: 1\n"
       "-- rule eta2: (minus #x)\n"
       "--- opt3: S p (K q) == C p q\n"},
      {"commutative plus", Abs({"x"}, Ap("plus", {Id("x"), Cte(1)})), "(plus 1)",
       "-- rule apply general: ((plus #x) 1)\n"
       "-- rule \\x.t = K t si x pas libre dans t: 1\n"
       "-- rule eta2: (plus #x)\n"
       "--- opt3: S p (K q) == C p q\n"
       "--- opt7:  commutativite plus: C op a  ==  op p\n"},
      {"commutative equal", Abs({"x"}, Ap("equal", {Id("x"), Cte(1)})), "(equal 1)",
       "-- rule apply general: ((equal #x) 1)\n"
       "-- rule \\x.t = K t si x pas libre dans t: 1\n"
       "-- rule eta2: (equal #x)\n"
       "--- opt3: S p (K q) == C p q\n"
       "--- opt7:  commutativite equal: C op a  ==  op p\n"},
      {"two eta steps", Abs({"x", "y"}, Ap("plus", {Id("x"), Id("y")})), "plus",
       "-- rule eta: (y)[((plus #x) #y)]\n"
       "-- rule eta2: (plus #x)\n"},
      {"inner abstraction", Abs({"x", "y"}, App(Id("y"), {Id("x")})), "((B (S I)) K)",
       "-- rule Abs: (y)[(#y #x)]\n"
       "-- rule apply general: (#y #x)\n"
       "-- rule \\x.t = K t si x pas libre dans t: #x\n"
       "-- rule arg y: #y\n"
       "-- rule Abs: retour du body: ((S I) (K #x))\n"
       "-- rule apply general: ((S I) (K #x))\n"
       "-- rule eta2: (K #x)\n"
       "-- rule \\x.t = K t si x pas libre dans t: (S I)\n"
       "-- rule Abs: retour du (x)[body]: ((S (K (S I))) K)\n"
       "--- opt2: S (K p) q == B p q\n"},
      {"impure read under two abstractions", Abs({"x", "y"}, Id("vs")), "vs<2>",
       "-- rule Abs: (y)[vs<2>]\n"
       "-- rule Cupl generique: vs<2>\n"
       "-- rule Abs: retour du body: vs<2>\n"
       "-- rule Cupl generique: vs<2>\n"
       "-- rule Abs: retour du (x)[body]: vs<2>\n"},
      {"impure application", Abs({"x"}, Ap("vg", {Id("x"), Cte(1)})), "vg<1>@(I, (K 1))",
       "-- rule Cupl generique: vg<1>@(#x, 1)\n"
       "-- rule arg x: #x\n"
       "-- rule \\x.t = K t si x pas libre dans t: 1\n"},
      {"pure application at top level", Ap("plus", {Cte(1), Cte(2)}), "((plus 1) 2)", ""},
      {"conditional under one abstraction", Abs({"x"}, Cond(Id("x"), Cte(1), Cte(2))),
       "IF<1> I Then (K 1) Else (K 2) Fi",
       "-- rule Cupl generique: IF<1> #x Then 1 Else 2 Fi\n"
       "-- rule arg x: #x\n"
       "-- rule \\x.t = K t si x pas libre dans t: 1\n"
       "-- rule \\x.t = K t si x pas libre dans t: 2\n"},
      {"three steps, left nested", Fby(Fby(Cte(1), Cte(2)), Cte(3)), "FBY<0> 1 ; 2 ; 3 YBF",
       "--- opt9:  flatify fby\n"},
      {"three steps, right nested", Fby(Cte(1), Fby(Cte(2), Cte(3))), "FBY<0> 1 ; 2 ; 3 YBF",
       "--- opt9:  flatify fby\n"},
      {"S4 from two compositions", Abs({"x"}, Ap("plus", {Ap("dbl", {Id("x")}), Ap("ten", {Id("x")})})),
       "(((S4 plus) dbl) ten)",
       "-- rule apply general: ((plus (dbl #x)) (ten #x))\n"
       "-- rule eta2: (ten #x)\n"
       "-- rule apply general: (plus (dbl #x))\n"
       "-- rule eta2: (dbl #x)\n"
       "-- rule \\x.t = K t si x pas libre dans t: plus\n"
       "--- opt2: S (K p) q == B p q\n"
       "--- opt8: S (B p q) r == S4 p q r\n"},
  };
  for (const auto& c : cases) {
    params_guard g;
    Global::trace_opt = true;
    std::string code;
    // The traces are printed while the code is being built, so the translation itself has to run
    // under the capture.
    auto out = test::capture([&] { code = code_of(c.t); });
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(out.out, c.trace) << c.what;
  }
}

TEST(Combinatorise, AssignmentToAParameterTargetsTheGlobal) {
  ensure_vm();
  // \zq. zq := zq + 1: a warning, and the global zq receives the parameter plus one.
  term t = Abs({"zq"}, Set("zq", Ap("plus", {Id("zq"), Cte(1)})));
  zel_value f;
  // The warning goes to standard output during evaluation of the definition, before the function
  // has ever been called.
  auto out = test::capture([&] { f = Compile::eval(t); });
  EXPECT_EQ(out.out,
            "Warning: local variable zq cannot be set. This affectation refers to the global "
            "variable.\n");
  ASSERT_TRUE(Environnement::is_exactly_defined_var("zq"));
  EXPECT_FALSE(Environnement::is_pur("zq"));
  // On the right-hand side zq is still the parameter, so 5 + 1 = 6 is computed; the assignment
  // stores 6 in the global and also returns it.
  EXPECT_EQ(to_int(call(f, {mk_int(5)})), 6);
  EXPECT_EQ(to_int(Environnement::get_var("zq")), 6);
}

TEST(Combinatorise, SequenceStepThatIsAFunctionWithASequence) {
  ensure_vm();
  bind_impure("vq", mk_int(0));
  term t = Fby(Set("vq", Cte(1)), Abs({"x"}, Fby(Set("vq", Id("x")), Id("vq"))));
  // The outer sequence awaits nothing and the inner one awaits x, so each has its own count. Opt9
  // must not merge the two, or the inner steps would run too early.
  EXPECT_EQ(code_of(t), "FBY<0> vq<0> := 1 ; FBY<1> vq<1> := I ; vq<1> YBF YBF");
  zel_value f = Compile::eval(t);
  // Evaluation has run the outer assignment only. The value of the sequence is its last step, the
  // function, and the inner assignment waits for the call.
  EXPECT_EQ(to_int(Environnement::get_var("vq")), 1);
  EXPECT_EQ(to_int(call(f, {mk_int(9)})), 9);
  EXPECT_EQ(to_int(Environnement::get_var("vq")), 9);
}

TEST(Combinatorise, UnknownFunctionIsCreatedAndConditionsTranslateElseFirst) {
  ensure_vm();
  EXPECT_FALSE(Environnement::is_defined_var("later_defined_c"));
  // A name not defined yet is treated as impure: its application becomes a counted node that looks
  // the function up when it runs. That is what allows a function to be defined after its caller.
  EXPECT_EQ(code_of(Ap("later_defined_c", {Cte(1)})), "later_defined_c<0>@(1)");
  EXPECT_TRUE(Environnement::is_defined_var("later_defined_c"));
  // Each branch names a new global: the slots show the translation order.
  code_of(Cond(Ap("cnd_test", {Cte(1)}), Ap("cnd_then", {Cte(1)}), Ap("cnd_else", {Cte(1)})));
  // Translation has already created the three names, so looking them up here does not influence
  // their order.
  int c = Environnement::index_var("cnd_test"), a = Environnement::index_var("cnd_then"),
      e = Environnement::index_var("cnd_else");
  // New names get growing slots, so else < then < test means that the else-branch is translated
  // first and the test last.
  EXPECT_LT(e, a);
  EXPECT_LT(a, c);
}

TEST(Combinatorise, Refusals) {
  ensure_vm();
  struct Case {
    term t;
    const char* msg;
    const char* out;
  };
  // Unfinished and Cnil terms are refused even deep inside a term, and their message is printed as
  // well as raised. An application without arguments raises an internal error and prints nothing,
  // for the pure plus and the impure vs alike.
  const Case cases[] = {
      {Abs({"x"}, Ap("plus", {Id("x"), Fby(Cte(1), Terme::mk_nyi())})),
       "Sorry: translate: term not yet implemented", "Sorry: translate: term not yet implemented\n"},
      {Cond(True(), Terme::mk_cnil(), Cte(1)), "Sorry: translate: Cnil term encountered",
       "Sorry: translate: Cnil term encountered\n"},
      {App(Id("plus"), {}), "internal error: make_abs: 0 args", ""},
      {App(Id("vs"), {}), "internal error: make_abs: 0 args", ""},
  };
  for (const auto& c : cases) {
    std::string msg;
    // error_of catches the exception inside the capture, so the message raised and the text
    // printed can be checked separately.
    auto out = test::capture([&] { msg = error_of([&] { Compile::traduit(c.t); }); });
    EXPECT_EQ(msg, c.msg);
    EXPECT_EQ(out.out, c.out);
  }
}

TEST(Combinatorise, HelpersAndFolds) {
  ensure_vm();
  using namespace Byte_code;
  // The abstraction binds x, while y occurs only inside the operand of a counted node, so the
  // search for free parameters has to go down into such operands too.
  combinator_code c = mk_abs("x", mk_app(mk_param("x"), mk_cupl(op_var(0), 1, {mk_param("y")})));
  EXPECT_EQ(Combinatorise::free_parameters(c), (string_set{"y"}));
  EXPECT_FALSE(Combinatorise::simple(c));
  // This code also holds an abstraction, so the abstraction is not what makes the code above fail
  // the test.
  EXPECT_TRUE(Combinatorise::simple(mk_app(comb(code_tag::S), mk_abs("z", mk_param("z")))));
  // Arguments are attached from left to right: f takes 1, and the result takes g.
  EXPECT_EQ(string_of_code(Combinatorise::make_app(mk_name("f"), {mk_value(mk_int(1)), mk_name("g")})),
            "((f 1) g)");
  EXPECT_EQ(error_of([] { Combinatorise::make_app(mk_name("f"), {}); }),
            "internal error: make_abs: 0 args");
  // Translation keeps abstractions until propage removes them.
  combinator_code raw = Combinatorise::translate(0, {}, Abs({"x"}, Id("x")));
  EXPECT_EQ(string_of_code(raw), "(x)[#x]");
  EXPECT_FALSE(check_byte_code(raw));
  // propage must run before code generation, which rejects abstractions and parameters.
  EXPECT_TRUE(check_byte_code(Combinatorise::propage(raw)));
}

}  // namespace
}  // namespace zel
