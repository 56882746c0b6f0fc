// Tests of the options of applications (iterations, ludes, strategies), of declared optional
// arguments and of the system variables they maintain.
#include "Vm/options.hpp"

#include "Vm/printer_term.hpp"
#include "vm_test_support.hpp"

namespace zel {
namespace {

using namespace vmtest;
using Options::application_options;
using Options::option_list;

// Options::entry() runs only while 'iteration has no binding, so each test can call this first,
// whether it runs alone or after others.
void ensure_options() {
  ensure_vm();
  if (!Environnement::is_exactly_defined_var("'iteration")) Options::entry();
}

zel_value sysvar(int slot) { return Environnement::get_varidx(slot); }
int iteration() { return to_int(sysvar(Options::iteration_slot())); }
int strategy() { return to_int(sysvar(Options::strategy_slot())); }

// Options in written order, handed over last written first as the grammar does.
application_options written(std::vector<std::pair<std::string, term>> opts) {
  // The list is reversed here: options written as a, b arrive as b, a. Tests about which option
  // wins depend on this order.
  return application_options::of_list(option_list(opts.rbegin(), opts.rend()));
}
// Stands in the list for an option written without a value, such as fixpoint.
term no_value() { return Cte(Valeur::v_undef); }

// Every call appends "<tag><'iteration>" to the log.
std::string call_log;
// The system variable is read at the moment of the call, before f is computed, so F2 in the log
// means that F ran while 'iteration was 2.
zel_value logged(const std::string& tag, int (*f)(int)) {
  return Valeur::fun_1([tag, f](const zel_value& x) {
    call_log += (call_log.empty() ? "" : " ") + tag + std::to_string(iteration());
    return mk_int(f(to_int(x)));
  });
}
int same(int x) { return x; }
int twice(int x) { return 2 * x; }
// Its only fixpoint is 0, reached from x in x steps. One further call is needed to see that 0
// gives 0.
int down_to_zero(int x) { return x > 0 ? x - 1 : 0; }

// The value of head[options](args), args in written order.
zel_value apply(const term& head, const application_options& o, std::vector<term> args) {
  // make_application takes its arguments last first, as it does the options.
  std::vector<term> last_first(args.rbegin(), args.rend());
  return Compile::eval(Options::make_application(head, o, last_first));
}

TEST(Options, CountedIterationWithLudes) {
  ensure_options();
  bind_pure("opt_twice", logged("F", twice));
  term ludes_pre = Cte(logged("P", same)), ludes_inter = Cte(logged("I", same)),
       ludes_post = Cte(logged("Q", same));
  // 42 plays the value left by an enclosing iteration. Each application below must put it back,
  // whatever number of turns it makes.
  Environnement::set_varidx(Options::iteration_slot(), mk_int(42));

  struct Case {
    int n;
    int expected;
    std::string log;
  };
  // For n = 3 the value goes 5, 10, 20, 40. The prelude runs at iteration 0, the interlude only
  // between two turns, and the postlude at the last count. For n = 1 there is no interlude. For n
  // = 0 the argument comes back untouched and no lude is called.
  for (const Case& c : {Case{3, 40, "P0 F1 I1 F2 I2 F3 Q3"}, Case{1, 10, "P0 F1 Q1"},
                        Case{0, 5, ""}}) {
    call_log.clear();
    zel_value v = apply(Id("opt_twice"),
                        written({{"iter", Cte(c.n)}, {"prelude", ludes_pre},
                                 {"interlude", ludes_inter}, {"postlude", ludes_post}}),
                        {Cte(5)});
    EXPECT_EQ(to_int(v), c.expected) << c.n;
    EXPECT_EQ(call_log, c.log) << c.n;
    EXPECT_EQ(iteration(), 42) << c.n;
  }

  // A negative count: undef, nothing called; the count between brackets is the same case.
  call_log.clear();
  // A negative count gives an undef as the result, not an exception, so the caller has to look at
  // the value.
  zel_value v = apply(Id("opt_twice"), application_options::iteration(Cte(-1)), {Cte(5)});
  ASSERT_TRUE(Valeur::is_undef(v));
  EXPECT_EQ(Valeur::to_undef(v), "negative iteration");
  EXPECT_EQ(call_log, "");
  EXPECT_EQ(to_int(apply(Id("opt_twice"), application_options::iteration(Cte(2)), {Cte(5)})), 20);
}

TEST(Options, QuotedLudeNameWinsOverThePlainOne) {
  ensure_options();
  bind_pure("opt_same", logged("F", same));
  call_log.clear();
  // The quoted prelude is written first and still wins, so the spelling decides here, not the
  // order. B must not be called at all.
  apply(Id("opt_same"),
        written({{"'prelude", Cte(logged("A", same))}, {"prelude", Cte(logged("B", same))},
                 {"iter", Cte(1)}}),
        {Cte(1)});
  EXPECT_EQ(call_log, "A0 F1");
}

TEST(Options, FixpointStopsWhenTheResultEqualsItsInput) {
  ensure_options();
  bind_pure("opt_down", logged("F", down_to_zero));
  call_log.clear();
  // The values are 3, 2, 1, 0, 0. The fourth call is the one that finds its result equal to its
  // input and ends the loop.
  EXPECT_EQ(to_int(apply(Id("opt_down"), application_options::fixpoint(), {Cte(3)})), 0);
  EXPECT_EQ(call_log, "F1 F2 F3 F4");

  // A guarded fixpoint: the predicate gets the input, then the result.
  bind_pure("opt_dbl", logged("F", twice));
  // The second half of the condition holds only if y is the input and r the result, so swapped
  // arguments would never stop the loop. Doubling from 1 gives 64 after six calls, not above 100,
  // and 128 after the seventh.
  zel_value big = Valeur::fun_2([](const zel_value& y, const zel_value& r) {
    return Valeur::mk_bool(to_int(r) > 100 && to_int(y) * 2 == to_int(r));
  });
  call_log.clear();
  EXPECT_EQ(to_int(apply(Id("opt_dbl"), application_options::guarded(Cte(big)), {Cte(1)})), 128);
  EXPECT_EQ(call_log, "F1 F2 F3 F4 F5 F6 F7");
}

TEST(Options, LastWrittenIterationWinsWithOneWarning) {
  ensure_options();
  bind_pure("opt_down2", logged("F", down_to_zero));
  call_log.clear();
  zel_value v;
  auto cap = test::capture([&] {
    // The three possible winners give different results from 3: iter 1 gives 2, 'iter 2 gives 1
    // and the fixpoint gives 0. Three specifications still produce a single warning.
    v = apply(Id("opt_down2"),
              written({{"iter", Cte(1)}, {"'iter", Cte(2)}, {"fixpoint", no_value()}}), {Cte(3)});
  });
  EXPECT_EQ(to_int(v), 0);
  EXPECT_EQ(cap.err, "Warning: contradictory iteration specification in function application\n");

  // fixrule: a warning, then a fixpoint; ludes are not iteration keywords.
  cap = test::capture([&] {
    // Only the fixrule warning is expected, so a prelude beside it does not count as a
    // contradictory iteration. The fixpoint that replaces fixrule takes 2 down to 0.
    v = apply(Id("opt_down2"), written({{"prelude", Cte(logged("P", same))}, {"fixrule", no_value()}}),
              {Cte(2)});
  });
  EXPECT_EQ(to_int(v), 0);
  EXPECT_EQ(cap.err, "Warning: fixrule not yet implemented. Use of 'fixpoint instead\n");
}

TEST(Options, StrategyIsSetDuringTheCallOnly) {
  ensure_options();
  // Being static, the vector can be used by the lambda without a capture, and it is cleared before
  // each call.
  static std::vector<int> seen;
  bind_pure("opt_seen", Valeur::fun_1([](const zel_value& x) {
              seen.push_back(strategy());
              // The function changes 'tau on purpose, to show afterwards whether the application
              // put the old value back.
              Options::set_tau(Valeur::mk_float(5.0));
              return x;
            }));
  bind_impure("opt_sym", Valeur::mk_symbol("`gillespie"));
  struct Case {
    term value;
    int during;
  };
  // A value of 0 during the call means that no strategy was set. This is expected for an unknown
  // symbol, and also for opt_sym: although the variable holds `gillespie, only a constant symbol
  // written in place is recognised.
  for (const Case& c : {Case{Cte(Valeur::mk_symbol("`gillespie")), 1},
                        Case{Cte(Valeur::mk_symbol("`asynchronous")), 5},
                        Case{Cte(Valeur::mk_symbol("`default")), 6},
                        Case{Cte(Valeur::mk_symbol("`unknown")), 0}, Case{Id("opt_sym"), 0}}) {
    seen.clear();
    // 'tau must start from 0.0 in each case, because the cases without a recognised strategy leave
    // it at 5.0.
    Options::set_tau(Valeur::mk_float(0.0));
    EXPECT_EQ(to_int(apply(Id("opt_seen"), written({{"strategy", c.value}}), {Cte(7)})), 7);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], c.during);
    EXPECT_EQ(strategy(), 0);
    // 'tau is put back with 'strategy when a strategy was given.
    EXPECT_EQ(Valeur::to_float(Options::get_tau()), c.during ? 0.0 : 5.0);
  }
  // Without a strategy the application is the plain one.
  term plain = Options::make_application(Id("opt_seen"), written({{"strategy", Id("opt_sym")}}), {Cte(7)});
  // The option leaves no trace in the term: an unrecognised strategy builds the same term as an
  // application with no options.
  EXPECT_EQ(Printer_term::string_of_term(plain), "(opt_seen 7)");
  // The last written strategy option with a known symbol wins.
  seen.clear();
  // `gillespie is written last, so it is expected to win and give 1, even though the two options
  // use different spellings of the name.
  apply(Id("opt_seen"),
        written({{"strategy", Cte(Valeur::mk_symbol("`stochastic"))},
                 {"'strategy", Cte(Valeur::mk_symbol("`gillespie"))}}),
        {Cte(1)});
  EXPECT_EQ(seen, std::vector<int>{1});
}

TEST(Options, SystemVariablesComeBackAfterAnError) {
  ensure_options();
  bind_pure("opt_fail", Valeur::fun_1([](const zel_value&) -> zel_value {
              // 'tau is changed before the throw, so the check below fails unless the error path
              // restores it.
              Options::set_tau(Valeur::mk_float(3.0));
              throw Global::Erreur("boom");
            }));
  Environnement::set_varidx(Options::iteration_slot(), mk_int(1));
  Options::set_tau(Valeur::mk_float(0.0));
  // Counted iterations and fixpoints have to put 'tau back too, not only applications with a
  // strategy. Since the three forms run one after the other, each must leave the variables as the
  // next one expects them.
  for (const application_options& o :
       {application_options::iteration(Cte(2)), application_options::fixpoint(),
        written({{"strategy", Cte(Valeur::mk_symbol("`gillespie"))}})}) {
    EXPECT_EQ(error_of([&] { apply(Id("opt_fail"), o, {Cte(1)}); }), "boom");
    EXPECT_EQ(iteration(), 1);
    EXPECT_EQ(strategy(), 0);
    EXPECT_EQ(Valeur::to_float(Options::get_tau()), 0.0);
  }
  // A user exception is restored the same way.
  bind_pure("opt_raise", Valeur::fun_1([](const zel_value& x) -> zel_value {
              throw Valeur::ZELExn("`oops", x);
            }));
  // The exception itself has to come through to the caller; restoring 'iteration must not swallow
  // it.
  EXPECT_THROW(apply(Id("opt_raise"), application_options::iteration(Cte(3)), {Cte(1)}), Valeur::ZELExn);
  EXPECT_EQ(iteration(), 1);
}

TEST(Options, Errors) {
  ensure_options();
  bind_pure("opt_id", Valeur::fun_1([](const zel_value& x) { return x; }));
  struct Case {
    // The field msg is the text of the exception and err the full text on the error stream. They
    // are kept apart because some errors add the offending value to the stream only.
    application_options o;
    std::vector<term> args;
    std::string msg, err;
  };
  const std::string lude = "Error: bad argument. A function is expected for pre/inter/post-lude.";
  const std::string pred = "Error: bad argument. A function is expected for the predicate in guarded fixpoint.";
  const std::string one = "Error: iteration of function opt_id takes only one argument";
  const std::string cnt = "Error: iteration argument must be an integer";
  // An iterated function feeds its result back as its single argument, so two arguments are
  // refused for a count and for a fixpoint alike. The reserved case raises its error without
  // printing anything.
  std::vector<Case> cases = {
      {application_options::iteration(Cte(2)), {Cte(1), Cte(2)}, one, one + "\n"},
      {application_options::fixpoint(), {Cte(1), Cte(2)}, one, one + "\n"},
      {written({{"iter", Cte(2)}, {"postlude", Cte(3)}}), {Cte(1)}, lude, lude + "\nGot:\t3\n"},
      {written({{"fixpoint", Cte(3)}}), {Cte(1)}, pred, pred + "\nGot:\t3\n"},
      {application_options::iteration(Cte(Valeur::mk_bool(true))), {Cte(1)}, cnt,
       cnt + ". Got\n\ttrue"},
      {application_options::reserved(), {Cte(1)}, "OPTION: internal error: this case cannot happend", ""},
  };
  for (const Case& c : cases) {
    std::string msg;
    // error_of sits inside the capture, so the exception is already turned into a string when the
    // capture ends.
    auto cap = test::capture([&] { msg = error_of([&] { apply(Id("opt_id"), c.o, c.args); }); });
    EXPECT_EQ(msg, c.msg);
    EXPECT_EQ(cap.err, c.err) << c.msg;
  }
}

TEST(Options, OptionalArgumentsNeedADeclaration) {
  ensure_options();
  bind_pure("opt_g", Valeur::fun_1([](const zel_value& x) { return x; }));
  const std::string msg = "Error: cannot use optionnal argument with an expression as a function head";
  // The undeclared option is placed before and then after a built-in one, because the refusal must
  // not depend on its position.
  for (const auto& o : {written({{"foo", Cte(1)}, {"iter", Cte(2)}}),
                        written({{"iter", Cte(2)}, {"foo", Cte(1)}})}) {
    std::string m;
    auto cap = test::capture([&] {
      // The error comes while the application is being built; nothing is evaluated here.
      m = error_of([&] { Options::make_application(Id("opt_g"), o, {Cte(5)}); });
    });
    EXPECT_EQ(m, msg);
    std::string args;
    // The report lists all the options, built-in ones included, in the order of o.list, which is
    // last written first.
    for (const auto& [n, t] : o.list) args += "\targ: " + n + " = " + Printer_term::string_of_term(t) + "\n";
    EXPECT_EQ(cap.err, msg + "\nGot\thead:opt_g\n" + args);
  }
  // Built-in options alone are fine, and an unknown head is created as a global.
  EXPECT_NO_THROW(Options::make_application(Id("opt_fresh_head"),
                                            written({{"strategy", Cte(1)}, {"'interlude", Cte(1)}}),
                                            {Cte(5)}));
  // Building the term is enough to bind the unknown head. The constants 1 given above as strategy
  // and interlude raise nothing at that stage, since the lude check shows up only when the
  // application is evaluated or never reached.
  EXPECT_TRUE(Environnement::is_exactly_defined_var("opt_fresh_head"));
}

// fun name[opt = 1](x) = body, as the grammar builds it.
void define_with_option(const std::string& name, const option_list& opts, const term& body) {
  // This has to come first: the check makes the option table forget the name, so running it after
  // process_option_fct would drop the options just declared.
  Options::check_new_fct_name_before_definition(name);
  // The body returned has its mentions of the options replaced by reads of their stored values. It
  // must be this body, not the one given, that goes into the function.
  term b = Options::process_option_fct(name, opts, body);
  Compile::eval(Set(name, Abs({"x"}, b)));
}

TEST(Options, DeclaredOptionsKeepTheirLastValue) {
  ensure_options();
  test::capture([] { define_with_option("opt_f", {{"opt", Cte(1)}}, Ap("plus", {Id("x"), Id("opt")})); });
  EXPECT_TRUE(Options::fct_with_option("opt_f"));
  auto opt = [](int v) { return written({{"opt", Cte(v)}}); };
  // The declared default is 1, so 10 + 1 = 11. Passing 5 gives 15 and also stores 5, so the next
  // call without options gives 15 again, not 11.
  EXPECT_EQ(to_int(apply(Id("opt_f"), application_options::of_list({}), {Cte(10)})), 11);
  EXPECT_EQ(to_int(apply(Id("opt_f"), opt(5), {Cte(10)})), 15);
  EXPECT_EQ(to_int(apply(Id("opt_f"), application_options::of_list({}), {Cte(10)})), 15);
  // With an iteration: the option is stored first, then f runs twice.
  EXPECT_EQ(to_int(apply(Id("opt_f"), written({{"iter", Cte(2)}, {"opt", Cte(3)}}), {Cte(1)})), 7);
  // Once a function has declared options, an unknown option name gets its own message, different
  // from the one for a head with no declaration at all.
  EXPECT_EQ(error_of([&] { apply(Id("opt_f"), written({{"nope", Cte(1)}}), {Cte(1)}); }),
            "Error: function opt_f does not have optional argument: nope");

  // A parameter hides the option; an assignment to the option writes the array.
  test::capture([] {
    // The default of opt is an expression, 1 + 1 = 2, and k is declared without a value. In the
    // body the inner parameter opt receives x, so that part yields 9, while the outer opt is the
    // stored option.
    define_with_option("opt_h", {{"opt", Ap("plus", {Cte(1), Cte(1)})}, {"k", no_value()}},
                       Fby(Set("opt", Ap("plus", {Id("opt"), Cte(1)})),
                           Ap("plus", {App(Abs({"opt"}, Id("opt")), {Id("x")}), Id("opt")})));
  });
  // The first call raises the option from 2 to 3 and gives 9 + 3 = 12. The second starts from the
  // stored 3, raises it to 4 and gives 13.
  EXPECT_EQ(to_int(apply(Id("opt_h"), application_options::of_list({}), {Cte(9)})), 12);
  EXPECT_EQ(to_int(apply(Id("opt_h"), application_options::of_list({}), {Cte(9)})), 13);
  // The assignment in the body went to the option store, so no global named opt may have appeared.
  EXPECT_FALSE(Environnement::is_exactly_defined_var("opt"));
  term read_opt = Options::process_option_fct("opt_r", {{"opt", Cte(0)}}, Id("opt"));
  // A mention of an option prints as an application of '$delay, not as the identifier. The next
  // test recognises rewritten terms by this same prefix.
  EXPECT_EQ(Printer_term::string_of_term(read_opt).rfind("(('$delay ", 0), 0u);

  // Redefining: the warnings, and the option table forgets the name.
  auto cap = test::capture([] { Options::check_new_fct_name_before_definition("opt_f"); });
  // The first warning is for a name already bound to a function, and the other two lines are added
  // because that function had options. A name never bound gives no warning.
  EXPECT_EQ(cap.err,
            "Warning: redefining opt_f as a function\n"
            "Warning: redefining 'opt_f' a function with option may cause troubles\n"
            "in the handling of the optional argument of the previous definition\n");
  EXPECT_FALSE(Options::fct_with_option("opt_f"));
  cap = test::capture([] { Options::check_new_fct_name_before_definition("opt_never_bound"); });
  EXPECT_EQ(cap.err, "");
}

TEST(Options, TransformationAndPatchRulesReadTheirOptions) {
  ensure_options();
  // Tells a rewritten option mention from an untouched identifier by how the term prints.
  auto is_read = [](const term& t) {
    return Printer_term::string_of_term(t).rfind("(('$delay ", 0) == 0;
  };
  pattern guarded = Terme::mk_guardedpat(Terme::mk_wildcard(), Id("lim"));
  // It wraps the same guard that mentions lim, yet must come back as the very same object, which
  // the pointer comparison below checks: the rewriting does not go under this kind of pattern.
  pattern untouched = Terme::mk_notpat(guarded);
  parsed_rule r;
  // The left side nests the guard two levels down, comma pattern then named pattern, hence the
  // path left->left->guard in the check.
  r.pat = Terme::mk_commapat(std::nullopt, std::nullopt, Terme::mk_aspat("x", guarded), untouched);
  r.prop = Terme::emtpy_rule_property();
  r.prop.gillespie_kind = 1;
  r.prop.gillespie_term = Id("lim");
  r.prop.probability = probability{probability_tag::Unevaluated, 0.0, {}, Id("lim")};
  r.rhs = Id("lim");
  // The rewriting has to reach each place where lim occurs as an expression: the guard, the
  // gillespie term, the probability and the right-hand side.
  std::vector<parsed_rule> out = Options::process_option_trans("opt_t", {{"lim", Cte(4)}}, {r});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(is_read(out[0].pat->left->left->guard));
  EXPECT_EQ(out[0].pat->right.get(), untouched.get());
  EXPECT_TRUE(is_read(out[0].prop.gillespie_term));
  EXPECT_TRUE(is_read(out[0].prop.probability->expr));
  EXPECT_TRUE(is_read(out[0].rhs));
  EXPECT_EQ(r.rhs->tag, term_tag::Id);  // the given rules are left as they were

  parsed_patch_rule pr;
  cell_relations rel;
  // Only lim is declared as an option. The second guard mentions other, which must stay a plain
  // identifier.
  rel.usedby = {patch_guard{true, "", Id("lim")}, patch_guard{false, "dim", Id("other")}};
  pr.pattern = {{"c", rel}};
  pr.rhs = Id("lim");
  auto pout = Options::process_option_patch("opt_p", {{"lim", Cte(4)}}, {pr});
  EXPECT_TRUE(is_read(pout[0].pattern[0].second.usedby[0].t));
  EXPECT_EQ(Printer_term::string_of_term(pout[0].pattern[0].second.usedby[1].t), "other");
  EXPECT_TRUE(is_read(pout[0].rhs));
  // Processing the rules also records the name in the option table, as it does for a function.
  EXPECT_TRUE(Options::fct_with_option("opt_p"));
}

}  // namespace
}  // namespace zel
