// Tests of code generation and evaluation: when globals are read and written, conditionals,
// sequences, the conversion errors, and the top-level evaluation.
#include "Vm/compile.hpp"

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>

#include "vm_test_support.hpp"

namespace zel {
namespace {

using namespace vmtest;
using Compile::eval;

// For n = 0 the list is empty, so Abs(params(0), t) has nothing to wait for and acts like t
// itself. The loops below use this as their top-level case.
std::vector<std::string> params(int n) {
  std::vector<std::string> xs;
  for (int i = 0; i < n; ++i) xs.push_back("p" + std::to_string(i));
  return xs;
}
std::vector<zel_value> ints(std::vector<int> ns) {
  std::vector<zel_value> out;
  for (int n : ns) out.push_back(mk_int(n));
  return out;
}

TEST(Compile, TopLevelPrintsTheValue) {
  ensure_vm();
  params_guard g;
  zel_value v;
  auto cap = test::capture([&] { v = Compile::traduit_evalue(Ap("plus", {Cte(1), Cte(2)})); });
  EXPECT_EQ(to_int(v), 3);
  EXPECT_EQ(cap.out, "\n3\n");

  // Tracing adds the term read and its combinator form before the value. It also decides which
  // evaluator rhs_evaluator hands out: the printing one while tracing is on, otherwise the silent
  // eval.
  Global::trace_input = true;
  cap = test::capture([&] { Compile::traduit_evalue(Ap("plus", {Cte(1), Cte(2)})); });
  EXPECT_EQ(cap.out, "\ninput> (plus 1 2)\n\ncombinator form> ((plus 1) 2)\n\nreturn> 3\n");
  EXPECT_EQ(Compile::rhs_evaluator(), &Compile::traduit_evalue);
  Global::trace_input = false;
  EXPECT_EQ(Compile::rhs_evaluator(), &Compile::eval);
}

// Counts only the user CPU time of the process, so time spent waiting is left out.
double cpu_seconds() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec) + static_cast<double>(ru.ru_utime.tv_usec) / 1e6;
}

TEST(Compile, TopLevelTimeLineAboveHalfASecond) {
  ensure_vm();
  bind_pure("busy_cpu", Valeur::fun_1([](const zel_value& x) {
              double start = cpu_seconds();
              volatile unsigned sink = 0;
              // Looping until 0.55 seconds of CPU time are used passes the half-second limit on a
              // machine of any speed. The volatile counter keeps the compiler from removing the
              // work.
              while (cpu_seconds() - start < 0.55)
                for (int i = 0; i < 1000000; ++i) sink = sink + 1;
              return x;
            }));
  std::string out = test::capture([] { Compile::traduit_evalue(Ap("busy_cpu", {Cte(8)})); }).out;
  // The measured time differs from run to run, so only the text before it and the unit after it
  // are compared.
  ASSERT_EQ(out.rfind("\n8\n\n\nTime used : ", 0), 0u) << out;
  EXPECT_EQ(out.substr(out.size() - 8), " seconds");
}

TEST(Compile, AssignmentInsideAFunctionHappensAtTheLastArgumentOfEveryCall) {
  ensure_vm();
  bind_impure("cnt", mk_int(0));
  bind_impure("last_y", mk_int(0));
  // \x.\y. (cnt := cnt + 1; last_y := y; x)
  zel_value f = eval(Abs({"x", "y"}, Fby(Set("cnt", Ap("plus", {Id("cnt"), Cte(1)})),
                                         Fby(Set("last_y", Id("y")), Id("x")))));
  // With one of two arguments given, no step of the sequence may have run, so cnt stays 0.
  zel_value half = call(f, {mk_int(1)});
  EXPECT_EQ(to_int(Environnement::get_var("cnt")), 0);
  EXPECT_EQ(to_int(call(half, {mk_int(7)})), 1);
  EXPECT_EQ(to_int(Environnement::get_var("cnt")), 1);
  EXPECT_EQ(to_int(Environnement::get_var("last_y")), 7);
  EXPECT_EQ(to_int(call(half, {mk_int(8)})), 1);  // the partial application runs again
  EXPECT_EQ(to_int(call(f, {mk_int(2), mk_int(9)})), 2);
  // Three complete calls have been made: two through half and one with both arguments at once.
  EXPECT_EQ(to_int(Environnement::get_var("cnt")), 3);
  EXPECT_EQ(to_int(Environnement::get_var("last_y")), 9);
}

TEST(Compile, AssignmentsAtEveryPendingCount) {
  ensure_vm();
  for (int n = 0; n <= 3; ++n) {
    // Starting again from -1 in each round keeps a value left by the previous round from passing
    // the checks.
    bind_impure("vset", mk_int(-1));
    // \p0...\p(n-1). vset := 10 + n
    zel_value f = eval(Abs(params(n), Set("vset", Cte(10 + n))));
    // The check stands before each call, so it covers every partial application. Once the last
    // argument is in, the assignment has run; for n = 0 the loop is skipped and eval itself has
    // done it.
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(to_int(Environnement::get_var("vset")), -1) << n;
      f = call(f, {mk_int(i)});
    }
    EXPECT_EQ(to_int(f), 10 + n) << n;
    EXPECT_EQ(to_int(Environnement::get_var("vset")), 10 + n) << n;
  }
}

// The global holds 1 while the function is built and 2 before the first argument arrives. For n =
// 0 the read takes place during eval and gives 1; with parameters it must give 2, because a value
// fixed at build time would be out of date.
TEST(Compile, ImpureReadsHappenAtTheLastArgument) {
  ensure_vm();
  for (int n = 0; n <= 3; ++n) {
    bind_impure("vread", mk_int(1));
    zel_value f = eval(Abs(params(n), Id("vread")));
    Environnement::set_varidx(Environnement::index_var("vread"), mk_int(2));
    for (int i = 0; i < n; ++i) f = call(f, {mk_int(i)});
    EXPECT_EQ(to_int(f), n == 0 ? 1 : 2) << n;
  }
}

TEST(Compile, ImpureApplicationsReadTheFunctionAtCallTime) {
  ensure_vm();
  // vapp_k is a function of k arguments: digits of its arguments.
  auto digits = [](int k, int offset) {
    // Writing the arguments as digits makes a swapped or lost argument visible, and the offset
    // tells which definition of the function was called.
    zel_value f = Valeur::fun_1([offset](const zel_value& a) { return mk_int(offset + to_int(a)); });
    if (k >= 2)
      f = Valeur::fun_2([offset](const zel_value& a, const zel_value& b) {
        return mk_int(offset + 10 * to_int(a) + to_int(b));
      });
    if (k >= 3)
      f = Valeur::fun_3([offset](const zel_value& a, const zel_value& b, const zel_value& c) {
        return mk_int(offset + 100 * to_int(a) + 10 * to_int(b) + to_int(c));
      });
    return f;
  };
  for (int k = 1; k <= 3; ++k) {
    std::string g = "vapp" + std::to_string(k);
    for (int n = 0; n <= 3; ++n) {
      bind_impure(g, digits(k, 0));
      // Argument i is parameter i mod n, or the constant i + 1 without parameters.
      std::vector<term> args;
      std::vector<int> expect_args;
      std::vector<int> actual = {4, 5, 6};
      for (int i = 0; i < k; ++i) {
        // Parameters are used again when k exceeds n: for k = 3 and n = 2 the arguments are p0,
        // p1, p0, that is 4, 5, 4, so 454 is expected.
        args.push_back(n ? Id("p" + std::to_string(i % n)) : Cte(i + 1));
        expect_args.push_back(n ? actual[i % n] : i + 1);
      }
      int expected = 0;
      for (int a : expect_args) expected = expected * 10 + a;
      zel_value f = eval(Abs(params(n), Ap(g, args)));
      // Without parameters the call has already happened inside eval, with offset 0, so redefining
      // the function could not change the result.
      if (n == 0) {
        EXPECT_EQ(to_int(f), expected) << g << " n=" << n;
        continue;
      }
      // With the offset now 1000, the example above must give 1454. An answer of 454 would mean
      // that the function was fixed when the code was built.
      bind_impure(g, digits(k, 1000));  // redefined after the function was built
      f = call(f, ints(std::vector<int>(actual.begin(), actual.begin() + n)));
      EXPECT_EQ(to_int(f), 1000 + expected) << g << " n=" << n;
    }
  }
}

TEST(Compile, FunctionDefinedAfterItsCaller) {
  ensure_vm();
  // caller := \x. defined_later(x) + 1, before defined_later exists.
  eval(Set("caller_fn", Abs({"x"}, Ap("plus", {Ap("defined_later", {Id("x")}), Cte(1)}))));
  // The caller was built before this definition existed, yet finds it at call time: dbl gives 10,
  // plus 1 is 11. After the redefinition below, ten gives 50 and the same caller answers 51.
  eval(Set("defined_later", Abs({"y"}, Ap("dbl", {Id("y")}))));
  EXPECT_EQ(to_int(eval(Ap("caller_fn", {Cte(5)}))), 11);
  eval(Set("defined_later", Abs({"y"}, Ap("ten", {Id("y")}))));
  EXPECT_EQ(to_int(eval(Ap("caller_fn", {Cte(5)}))), 51);
  // Recursion through the global: fact.
  bind_pure("times", int_fn2([](int a, int b) { return a * b; }));
  // The body mentions fact_rec before the assignment has given it a value, so the recursion works
  // only because the name is read at each call. The branch not taken must stay unevaluated, or the
  // recursion would never stop at 0.
  eval(Set("fact_rec", Abs({"n"}, Cond(Ap("equal", {Id("n"), Cte(0)}), Cte(1),
                                       Ap("times", {Id("n"), Ap("fact_rec", {Ap("minus", {Id("n"), Cte(1)})})})))));
  EXPECT_EQ(to_int(eval(Ap("fact_rec", {Cte(6)}))), 720);
}

TEST(Compile, TopLevelConditionalGeneratesOnlyTheBranchTaken) {
  ensure_vm();
  using namespace Byte_code;
  // The else-branch names an unbound constant: generating it would fail.
  combinator_code c = mk_cupl(op_if(), 0, {mk_value(Valeur::v_true), mk_value(mk_int(1)),
                                           mk_name("no_such_constant")});
  auto cap = test::capture([&] { EXPECT_EQ(to_int(Compile::gcode(c)), 1); });
  EXPECT_EQ(cap.err, "");
  // An erroneous branch (applying an int) is not evaluated when the test chooses the other.
  term t = Cond(True(), Cte(1), App(Cte(3), {Cte(4)}));
  cap = test::capture([&] { EXPECT_EQ(to_int(eval(t)), 1); });
  EXPECT_EQ(cap.err, "");
  std::string msg;
  // With the test false the faulty branch does run. The same text is raised and written to the
  // error output.
  cap = test::capture([&] { msg = error_of([&] { eval(Cond(False(), Cte(1), App(Cte(3), {Cte(4)}))); }); });
  EXPECT_EQ(msg, "Error: gcode:App: expect a function, got\n\t3\n");
  EXPECT_EQ(cap.err, msg);
  // A truth that is not the bool true takes the else-branch.
  EXPECT_EQ(to_int(eval(Cond(Cte(0), Cte(1), Cte(2)))), 2);
  // The test goes through the truth function first, so the int 5 counts as true.
  EXPECT_EQ(to_int(eval(Cond(Cte(5), Cte(1), Cte(2)))), 1);
}

TEST(Compile, ConditionalsForEveryArgumentOrder) {
  ensure_vm();
  // \p0..\p(n-1). if p_i then p_j else p_k, for every n up to 5 and every choice of i, j, k.
  for (int n = 1; n <= 5; ++n) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) {
          // Parameter i carries the bool, so it cannot also be a branch whose result is read as an
          // int. For n = 1 this skips every combination; j equal to k stays allowed.
          if (j == i || k == i) continue;
          zel_value f = eval(Abs(params(n), Cond(Id("p" + std::to_string(i)),
                                                 Id("p" + std::to_string(j)),
                                                 Id("p" + std::to_string(k)))));
          for (bool b : {true, false}) {
            std::vector<zel_value> args;
            // Each other argument is 10 plus its position, so the result names the parameter that
            // was chosen. With n = 3, i = 0, j = 2 and k = 1, true gives 12 and false gives 11.
            for (int a = 0; a < n; ++a) args.push_back(a == i ? Valeur::mk_bool(b) : mk_int(10 + a));
            EXPECT_EQ(to_int(call(f, args)), b ? 10 + j : 10 + k)
                << "n=" << n << " i=" << i << " j=" << j << " k=" << k;
          }
        }
  }
}

TEST(Compile, ConditionalBranchesRunOnlyWhenChosen) {
  ensure_vm();
  for (int n = 1; n <= 4; ++n) {
    // Both globals are reset in each round, so a 1 in vthen comes from this round and a 0 in velse
    // shows that the other branch did not run.
    bind_impure("vthen", mk_int(0));
    bind_impure("velse", mk_int(0));
    zel_value f = eval(Abs(params(n), Cond(Id("p0"), Set("vthen", Cte(1)), Set("velse", Cte(1)))));
    std::vector<zel_value> args(n, mk_int(0));
    args[0] = Valeur::v_true;
    call(f, args);
    EXPECT_EQ(to_int(Environnement::get_var("vthen")), 1) << n;
    EXPECT_EQ(to_int(Environnement::get_var("velse")), 0) << n;
  }
}

TEST(Compile, SequencesRunTheirStepsInOrderAtTheLastArgument) {
  ensure_vm();
  // vlog := 10 vlog + 1; vlog := 10 vlog + 2; vlog := 10 vlog + 3
  auto step = [](int i) { return Set("vlog", Ap("plus", {Ap("ten", {Id("vlog")}), Cte(i)})); };
  for (int n = 0; n <= 3; ++n) {
    // From 0 the steps give 1, then 12, then 123, because each reads what the one before has
    // stored. Another order or a repeated step would leave other digits.
    bind_impure("vlog", mk_int(0));
    zel_value f = eval(Abs(params(n), Fby(step(1), Fby(step(2), step(3)))));
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(to_int(Environnement::get_var("vlog")), 0) << n;
      f = call(f, {mk_int(i)});
    }
    EXPECT_EQ(to_int(f), 123) << n;
    EXPECT_EQ(to_int(Environnement::get_var("vlog")), 123) << n;
  }
}

TEST(Compile, MalformedCode) {
  ensure_vm();
  using namespace Byte_code;
  // The cases are a leftover abstraction, a bare parameter, a conditional without its else-branch
  // and an assignment without a value.
  const combinator_code cases[] = {
      mk_abs("x", mk_param("x")),
      mk_param("x"),
      mk_cupl(op_if(), 0, {mk_value(mk_int(1)), mk_value(mk_int(2))}),
      mk_app(mk_name("dbl"), mk_cupl(op_set(Environnement::index_var("vs")), 1, {})),
  };
  for (const auto& c : cases) {
    std::string msg;
    // For the application the printed code is the faulty argument alone, not the whole expression.
    std::string text = c->tag == code_tag::App ? string_of_code(c->arg) : string_of_code(c);
    auto cap = test::capture([&] { msg = error_of([&] { Compile::gcode(c); }); });
    EXPECT_EQ(msg, "Gcode: internal error: byte-code non traduit");
    EXPECT_EQ(cap.out, "Erreur in Gcode: byte-code incorrect non traduit\n\nError: " + text + "\n");
  }
  // An empty sequence has no last step to give a value, so it has to fail too; only the type of
  // the exception is checked.
  EXPECT_THROW(Compile::gcode(mk_cupl(op_fby(), 0, {})), Failure);
}

TEST(Compile, ApplyingANonFunction) {
  ensure_vm();
  bind_impure("vnotfn", mk_int(3));
  struct Case {
    term t;
    std::vector<int> args;  // applied to the evaluated term
    const char* context;
  };
  // The context in the message depends on the number of arguments and of awaited parameters, so
  // each row reaches a particular way of making the call. Three arguments report the same context
  // with and without a parameter.
  const Case cases[] = {
      {App(Cte(3), {Cte(1)}), {}, "gcode:App"},
      {Ap("vnotfn", {Cte(1)}), {}, "gcode:apply:2"},
      {Ap("vnotfn", {Cte(1), Cte(2)}), {}, "gcode:apply:1"},
      {Ap("vnotfn", {Cte(1), Cte(2), Cte(3)}), {}, "gcode:apply:4"},
      {Abs({"x"}, Ap("vnotfn", {Id("x")})), {1}, "gcode:apply:5"},
      {Abs({"x"}, Ap("vnotfn", {Id("x"), Id("x")})), {1}, "gcode:apply:7"},
      {Abs({"x"}, Ap("vnotfn", {Id("x"), Id("x"), Id("x")})), {1}, "gcode:apply:4"},
      {Abs({"x", "y"}, Ap("vnotfn", {Id("x")})), {1, 2}, "gcode:apply:5"},
  };
  for (const auto& c : cases) {
    std::string msg;
    // Evaluation and call share one error_of, because rows without parameters fail in eval and the
    // others only when the function is called.
    auto cap = test::capture([&] { msg = error_of([&] { call(eval(c.t), ints(c.args)); }); });
    EXPECT_EQ(msg, std::string("Error: ") + c.context + ": expect a function, got\n\t3\n");
  }
  // Without abort_on_error, the handler may supply the function to use.
  params_guard g;
  // Now the value returned by the handler takes the place of the non-function 3, and the call goes
  // on with it: 1 + 100 = 101.
  Global::abort_on_error = false;
  Global::silent_error = true;
  Valeur::current_error_handler = Valeur::fun_1([](const zel_value&) {
    return Valeur::fun_1([](const zel_value& x) { return mk_int(to_int(x) + 100); });
  });
  EXPECT_EQ(to_int(eval(Ap("vnotfn", {Cte(1)}))), 101);
  // A handler that answers with another non-function ends in an error instead of being asked
  // again.
  Valeur::current_error_handler = Valeur::fun_1([](const zel_value&) { return mk_int(0); });
  EXPECT_EQ(error_of([] { eval(Ap("vnotfn", {Cte(1)})); }),
            "gcode:apply:2\n(irrecoverable error: the error handler does not return a function)");
}

TEST(Compile, InterruptIsPolledOnCalls) {
  ensure_vm();
  zel_value f = eval(Abs({"x"}, Ap("vs", {Id("x")})));
  // The flag is raised by hand once f is built, so it is the call that meets it. The poll must
  // also clear it, or the next call would be interrupted as well.
  Global::interrupt_pending = 1;
  EXPECT_THROW(call(f, {mk_int(1)}), Interrupt);
  EXPECT_EQ(Global::interrupt_pending, 0);
}

// Runs f on a thread of 32 MiB of stack, of which the depth guard lets 8 MiB be used.
void on_small_guarded_stack(void (*f)()) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 32u << 20);
  pthread_t th;
  auto body = [](void* arg) -> void* {
    volatile char here = 0;
    // The address of a local variable stands for the top of the stack. The real stack reaches
    // slightly less than 32 MiB below it, which does no harm because recursion is stopped after 8
    // MiB.
    uintptr_t top = reinterpret_cast<uintptr_t>(&here);
    // Declare the 32 MiB below this frame, of which recursion may use 8 MiB.
    Global::set_stack_limit(reinterpret_cast<const void*>(top - (32u << 20)), 32u << 20, 8u << 20);
    // A thread body receives only a void pointer, so the function to run travels through that
    // argument and is cast back here.
    reinterpret_cast<void (*)()>(arg)();
    // The limit describes the stack of this thread, which is about to disappear, so it is cleared
    // before the thread ends.
    Global::stack_low_water = nullptr;
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&th, &attr, body, reinterpret_cast<void*>(f)), 0);
  // Joining makes sure that the error text is complete before the test reads it.
  pthread_join(th, nullptr);
  pthread_attr_destroy(&attr);
}

// This stands outside the test because the lambda below is passed as a plain function pointer,
// which cannot capture a local variable.
std::string deep_recursion_error;

TEST(Compile, DeepRecursionIsALanguageError) {
  ensure_vm();
  // The function calls itself without any end condition, so only the depth guard can stop it. The
  // error must arrive as an ordinary exception and not as a crash.
  eval(Set("loop_forever", Abs({"x"}, Ap("loop_forever", {Ap("plus", {Id("x"), Cte(1)})}))));
  on_small_guarded_stack([] {
    deep_recursion_error = error_of([] { eval(Ap("loop_forever", {Cte(0)})); });
  });
  EXPECT_EQ(deep_recursion_error, "stack overflow: recursion too deep");
}

TEST(Compile, SlotRestorer) {
  ensure_vm();
  int a = bind_impure("vrestore_a", mk_int(1)), b = bind_impure("vrestore_b", mk_int(2));
  try {
    // The restorer is destroyed while the exception leaves the block, so both slots have their old
    // values again by the time the handler is entered.
    Compile::slot_restorer keep{a, b};
    Environnement::set_varidx(a, mk_int(10));
    Environnement::set_varidx(b, mk_int(20));
    throw Global::Erreur("boom");
  } catch (const Global::Erreur&) {
  }
  EXPECT_EQ(to_int(Environnement::get_varidx(a)), 1);
  EXPECT_EQ(to_int(Environnement::get_varidx(b)), 2);
}

}  // namespace
}  // namespace zel
