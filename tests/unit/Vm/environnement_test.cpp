// Tests of the global environment, function tracing and the default error handler.
#include "Vm/environnement.hpp"

#include <gtest/gtest.h>

#include "../support.hpp"

namespace zel {
namespace {

using namespace Environnement;
using Valeur::mk_int;
using Valeur::to_int;

// Four start-up bindings hold slots 0 to 3, and the lookups here rely on init_units having made
// them. A growth step adds 512 slots and happens as the last free slot is filled, not when a later
// binding finds the array full.
TEST(Environnement, StartUpSlotsAndGrowth) {
  test::init_units();
  EXPECT_EQ(index_var("'copyright"), 0);
  EXPECT_EQ(index_var("'beep_cpt_reset"), 3);
  // A plain name with no binding of its own falls back to the quoted system name. is_defined_var
  // follows that fallback, while is_exactly_defined_var looks only for the spelling given.
  EXPECT_EQ(index_var("beep"), index_var("'beep"));
  EXPECT_TRUE(is_pur("copyright"));
  EXPECT_FALSE(is_pur("beep"));
  EXPECT_TRUE(is_defined_var("beep"));
  EXPECT_FALSE(is_exactly_defined_var("beep"));
  EXPECT_EQ(name_of_var(0), "'copyright");
  // A slot number far past the end gives a placeholder name instead of raising an error.
  EXPECT_EQ(name_of_var(100000), "?var?");
  // A fresh environment: the 256th binding of a run (slot 255) grows the array to 768 slots.
  Environnement::entry();
  EXPECT_EQ(next_slot(), 4);
  while (next_slot() < 255) {
    // The slot number in the name makes each binding new. The loop depends on that, since it ends
    // only when next_slot() moves forward.
    addenv_pure("v" + std::to_string(next_slot()), mk_int(0));
    EXPECT_EQ(capacity(), 256u);
  }
  // Filling slot 255, the last of 256, brings the size to 256 + 512 = 768.
  addenv_pure("the_256th", mk_int(0));  // slot 255
  EXPECT_EQ(capacity(), 768u);
  while (next_slot() < 767) addenv_pure("w" + std::to_string(next_slot()), mk_int(0));
  EXPECT_EQ(capacity(), 768u);
  // This takes slot 767, the last of 768, so the size becomes 768 + 512 = 1280.
  addenv_pure("the_768th", mk_int(0));
  EXPECT_EQ(capacity(), 1280u);
  // The value bound at slot 255 must still be found by name after the second growth.
  EXPECT_EQ(to_int(get_var("the_256th")), 0);
}

TEST(Environnement, BindingErrors) {
  test::init_units();
  int s = addenv("x_impure", var_mode::Impur, mk_int(1));
  // Binding an impure name again reuses its slot and replaces the value. The mode asked for is not
  // taken over: the index_cte case below still reports x_impure as impure.
  EXPECT_EQ(addenv("x_impure", var_mode::Pur, mk_int(2)), s);
  EXPECT_EQ(to_int(get_varidx(s)), 2);
  addenv_pure("x_pure", mk_int(1));
  struct Case {
    std::function<void()> f;
    const char* msg;
  };
  // The first two cases need x_pure to be bound already, and the first index_cte case needs
  // x_impure. The two "'nosuch" cases differ in one word, "var" or "variable", which tells the two
  // creating functions apart.
  const Case cases[] = {
      {[] { addenv("x_pure", var_mode::Impur, mk_int(3)); },
       "Error: cannot add to env existing variable: x_pure with pure mode"},
      {[] { addenv_unique("x_pure", var_mode::Pur, mk_int(3)); },
       "Internal error: addenv_unique: x_pure already exists"},
      {[] { find_or_create_var("'nosuch"); }, "Error: cannot create system var: 'nosuch"},
      {[] { find_or_create_user_var("'nosuch"); }, "Error: cannot create system variable: 'nosuch"},
      {[] { index_cte("x_impure"); }, "Error: identifier x_impure is a impure, not a pure constant"},
      {[] { index_cte("beep"); }, "Error: identifier beep is an impure variable, not a pure constant"},
      {[] { index_cte("nosuch"); }, "Unknown cte: nosuch"},
      {[] { index_var("nosuch"); }, "Unknown global variable: nosuch"},
  };
  for (const auto& c : cases) {
    // It starts empty for each case, so a call that raises nothing fails the comparison below.
    std::string raised;
    test::capture([&] {
      try {
        c.f();
      } catch (const Global::Erreur& e) {
        raised = e.msg;
      }
    });
    EXPECT_EQ(raised, c.msg);
  }
  // Unlike a quoted name, an unknown plain name is created on the spot. It holds an undef whose
  // text ends with a space, and asking again gives the same slot.
  int fresh = find_or_create_var("newvar");
  EXPECT_EQ(Valeur::to_undef(get_varidx(fresh)), "uninitialized var: newvar ");
  EXPECT_EQ(find_or_create_var("newvar"), fresh);
}

TEST(Environnement, UnknownNameWithoutAbort) {
  test::init_units();
  // The flag is global to the process, so it is set back below before the results are checked.
  Global::abort_on_error = false;
  std::string raised;
  auto c = test::capture([&] {
    try {
      index_var("nosuch");
    } catch (const Global::Erreur& e) {
      raised = e.msg;
    }
  });
  Global::abort_on_error = true;
  // The lookup raises even with abort_on_error off. The suffix on the message and the text on the
  // error stream are what change.
  EXPECT_EQ(raised, "Unknown global variable: nosuch (irrecoverable error)");
  EXPECT_EQ(c.err,
            "Error: unknown global variable: nosuch\nEvaluation continue with an undef value.\n");
}

TEST(Environnement, TracingATwoArgumentFunction) {
  test::init_units();
  // The binding is pure on purpose: tracing makes it impure and untracing makes it pure again, and
  // both changes are checked below.
  addenv_pure("f", Valeur::fun_2([](const zel_value& a, const zel_value& b) {
                return mk_int(to_int(a) + to_int(b));
              }));
  // The trace prints values through this hook. It must accept functions too, because f applied to
  // one argument returns a function.
  Valeur::prsvalue_hook = [](const zel_value& v) {
    return Valeur::is_int(v) ? std::to_string(to_int(v)) : std::string("<fun>");
  };
  auto c = test::capture([] { trace_fct("f"); });
  EXPECT_EQ(c.err, "Function f is traced\n");
  EXPECT_FALSE(is_pur("f"));
  zel_value r;
  // Tracing follows one argument at a time, so a single app_2 gives two pairs of lines. f(1)
  // returns a function shown as <fun>, then f(1)(2) returns 3.
  c = test::capture([&] { r = Valeur::app_2(Valeur::to_funct(get_var("f")), mk_int(1), mk_int(2)); });
  EXPECT_EQ(to_int(r), 3);
  EXPECT_EQ(c.out, "f(1) ->\nf(1) <- <fun>\nf(1)(2) ->\nf(1)(2) <- 3\n");
  c = test::capture([] { trace_fct("f"); });
  EXPECT_EQ(c.err, "Warning: function f already traced\n");
  c = test::capture([] { untrace_fct("f"); });
  EXPECT_EQ(c.err, "Function f is untraced\n");
  EXPECT_TRUE(is_pur("f"));
  c = test::capture([] { untrace_fct("f"); });
  EXPECT_EQ(c.err, "Warning: function f is not traced\n");
  // The function is fetched by name again, so the call goes through the binding that untracing
  // left behind.
  c = test::capture([&] { r = Valeur::app_2(Valeur::to_funct(get_var("f")), mk_int(1), mk_int(2)); });
  EXPECT_EQ(c.out, "");
}

TEST(Environnement, TracingNestedCallsIndents) {
  test::init_units();
  Valeur::prsvalue_hook = [](const zel_value& v) { return std::to_string(to_int(v)); };
  addenv_impure("g", Valeur::fun_1([](const zel_value& x) { return mk_int(to_int(x) + 1); }));
  // h looks g up by name at each call, which is how it reaches the traced g although h was defined
  // before the tracing began.
  addenv_impure("h", Valeur::fun_1([](const zel_value& x) {
                  return Valeur::to_funct(get_var("g"))->apply(x);
                }));
  test::capture([] {
    trace_fct("g");
    trace_fct("h");
  });
  auto c = test::capture([] { Valeur::to_funct(get_var("h"))->apply(mk_int(1)); });
  // Each level of nesting indents by three spaces, and the exit line is aligned with its entry
  // line.
  EXPECT_EQ(c.out, "h(1) ->\n   g(1) ->\n   g(1) <- 2\nh(1) <- 2\n");
}

TEST(Environnement, TracingSpellingsReachOneBinding) {
  test::init_units();
  auto c = test::capture([] {
    // Both spellings lead to the slot of 'beep_cpt, so the second request finds it traced already.
    // The messages repeat the spelling that was given.
    trace_fct("beep_cpt");
    trace_fct("'beep_cpt");
  });
  EXPECT_EQ(c.err, "Function beep_cpt is traced\nWarning: function 'beep_cpt already traced\n");
  c = test::capture([] { untrace_fct("'beep_cpt"); });
  EXPECT_EQ(c.err, "Function 'beep_cpt is untraced\n");
  // Tracing through the plain spelling must not leave a separate plain binding behind.
  EXPECT_FALSE(is_exactly_defined_var("beep_cpt"));
}

TEST(Environnement, UntracingKeepsARedefinition) {
  test::init_units();
  addenv_impure("redef", Valeur::fun_1([](const zel_value&) { return mk_int(1); }));
  test::capture([] { trace_fct("redef"); });
  zel_value second = Valeur::fun_1([](const zel_value&) { return mk_int(2); });
  // The name gets a new function while it is traced. Untracing must then leave that function alone
  // instead of putting back the one saved when tracing began, hence the check on object identity.
  addenv("redef", var_mode::Impur, second);
  test::capture([] { untrace_fct("redef"); });
  EXPECT_TRUE(get_var("redef").same_object(second));
  EXPECT_FALSE(is_pur("redef"));
}

TEST(Environnement, TracingErrors) {
  test::init_units();
  std::string raised;
  auto c = test::capture([&] {
    try {
      trace_fct("copyright");
    } catch (const Global::Erreur& e) {
      raised = e.msg;
    }
  });
  EXPECT_EQ(raised, "Error: cannot trace the non-fonctional value copyright");
  // For a bound value that is not a function, the error stream carries the exception text and a
  // newline. For an unbound name the two texts differ, as checked below.
  EXPECT_EQ(c.err, raised + "\n");
  c = test::capture([&] {
    try {
      trace_fct("nosuch");
    } catch (const Global::Erreur& e) {
      raised = e.msg;
    }
  });
  EXPECT_EQ(raised, "Cannot trace unknown variable: nosuch");
  EXPECT_EQ(c.err, "\nError: cannot trace unknown global variable: nosuch\n");
}

TEST(Environnement, DefaultHandler) {
  test::init_units();
  zel_value r;
  // A string argument becomes the text of the undef returned; an argument of another kind raises
  // an internal error.
  auto c = test::capture([&] { r = default_error_handler(Valeur::mk_string("oops")); });
  EXPECT_EQ(Valeur::to_undef(r), "oops");
  EXPECT_EQ(c.err, "Evaluation continue with an undef value.\n");
  std::string raised;
  c = test::capture([&] {
    try {
      default_error_handler(mk_int(1));
    } catch (const Global::Erreur& e) {
      raised = e.msg;
    }
  });
  EXPECT_EQ(raised, "Internal Error: bad argument type for the default error handler");
  zel_value mine = Valeur::fun_1([](const zel_value&) { return mk_int(7); });
  // The setter returns the handler it replaces, and the reset returns the one it removes, which is
  // why mine comes back from the second call.
  zel_value prev = _setCurrentErrorHandler_funct(Valeur::to_funct(mine));
  EXPECT_TRUE(Valeur::is_funct(prev));
  EXPECT_TRUE(resetCurrentErrorHandler(Valeur::v_undef).same_object(mine));
}

TEST(EnvironnementDeathTest, DefaultHandlerUnderExitOnError) {
  test::init_units();
  Global::exit_on_error = true;
  // The statement runs in a child process, so its exit does not end the test run. The expected
  // output is a regular expression, hence the escaped parentheses and dots.
  EXPECT_EXIT(default_error_handler(Valeur::mk_string("bad")), testing::ExitedWithCode(1),
              "\nErrors are fatal \\(bad\\)\\.\nAbort\\.\n");
  Global::exit_on_error = false;
}

TEST(Environnement, BeepCounter) {
  test::init_units();
  auto c = test::capture([] {
    Valeur::to_funct(get_var("beep"))->apply(mk_int(1));
    Valeur::to_funct(get_var("beep"))->apply(mk_int(1));
  });
  EXPECT_EQ(c.out, "\n########### BEEP #########\n\x07\n\n########### BEEP #########\n\x07\n");
  // Two beeps give a count of 2. The reset itself answers 0, and the next reading confirms that
  // the counter was changed.
  EXPECT_EQ(to_int(Valeur::to_funct(get_var("beep_cpt"))->apply(Valeur::v_undef)), 2);
  EXPECT_EQ(to_int(Valeur::to_funct(get_var("beep_cpt_reset"))->apply(Valeur::v_undef)), 0);
  EXPECT_EQ(to_int(Valeur::to_funct(get_var("beep_cpt"))->apply(Valeur::v_undef)), 0);
}

}  // namespace
}  // namespace zel
