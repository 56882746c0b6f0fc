// Tests of the builtin dispatch: the table's counts, the choice of signatures against the rule,
// the failure path and the error policy, the special builtins, the forward slots and the value
// order, and the user names bound by the kernel units.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../support.hpp"
#include "Common/channel.hpp"
#include "Common/format.hpp"
#include "Common/global.hpp"
#include "Common/printer.hpp"
#include "Common/type.hpp"
#include "Common/valeur.hpp"
#include "Seq/core_seq.hpp"
#include "Syntax/startup.hpp"
#include "Vm/environnement.hpp"
#include "dispatch.hpp"
#include "dispatch_sig.hpp"
#include "dispatch_table.hpp"

namespace zel {
namespace {

using namespace Valeur;
namespace T = Dispatch_table;

// --- Set-up ---------------------------------------------------------------------------------

// Every unit, the dispatch unit and the kernel units included.
void init_all() { test::init_units(); }

// Saves and restores the error policy and the current error handler.
struct Policy {
  // The member initialisers read the globals when the object is built, so a test must declare its
  // Policy before it changes them. The destructor also runs when an ASSERT leaves the test early.
  bool abort = Global::abort_on_error, silent = Global::silent_error, exit = Global::exit_on_error;
  zel_value handler = current_error_handler;
  ~Policy() {
    Global::abort_on_error = abort;
    Global::silent_error = silent;
    Global::exit_on_error = exit;
    current_error_handler = handler;
  }
};

// A value of each kind; the payloads of the non-scalar kinds are placeholders that only the
// kind tests look at.
zel_value value_of_kind(int k) {
  switch (static_cast<Kind>(k)) {
    case Kind::Undef: return mk_undef("u");
    case Kind::Int: return mk_int(3);
    case Kind::Bint: return mk_bint(7);
    case Kind::Bool: return v_true;
    case Kind::Float: return mk_float(1.5);
    case Kind::String: return mk_string("s");
    case Kind::Symbol: return mk_symbol("`x");
    case Kind::Funct: return fun_1([](const zel_value& x) { return x; });
    case Kind::Posgbf: case Kind::Acell: case Kind::Gmap: case Kind::Ncell:
      return mk_opaque(static_cast<Kind>(k), make_ref<Payload>());
    default:
      // The remaining kinds share one shape, an empty seq_content under the requested kind with a
      // null descriptor, even where a real value of that kind would hold another content type.
      return mk_collection(static_cast<Kind>(k), make_ref<seq_content>(), nullptr);
  }
}

int table_index(const std::string& name) {
  // The position found is the index that T::choose and T::builtins take. An unknown name gives -1,
  // which must not be used as an index.
  for (int i = 0; i < T::builtin_count; ++i)
    if (name == T::builtins[i].name) return i;
  return -1;
}

std::string message_of(const std::function<void()>& f) {
  try {
    // Language errors alone are caught here. A host Failure passes through, so it shows up as an
    // unexpected exception and not as a message that happens to differ.
    f();
  } catch (const Global::Erreur& e) {
    return e.msg;
  }
  // The marker differs from every expected message, so a call that wrongly succeeds fails the
  // comparison with readable text.
  return "(no error)";
}

// --- The table ------------------------------------------------------------------------------

TEST(DispatchTable, CountsAndCanonicalOrder) {
  // The total includes the placeholder at index 0, which has slot -1. The other 243 entries take
  // slots 0 to 242, which is why forward_slot_count is one less.
  ASSERT_EQ(T::builtin_count, 244);
  EXPECT_STREQ(T::builtins[0].name, "dummyDispatchFct");
  EXPECT_EQ(T::builtins[0].slot, -1);
  int by_arity[8] = {0}, partial = 0;
  for (int i = 1; i < T::builtin_count; ++i) {
    const T::Builtin& b = T::builtins[i];
    EXPECT_EQ(b.slot, i - 1) << b.name;
    // The order check starts with the pair 1 and 2, because the placeholder stands outside the
    // sorted sequence. Strictly increasing names also rule out duplicates.
    if (i > 1) {
      EXPECT_LT(std::string(T::builtins[i - 1].name), std::string(b.name));
    }
    by_arity[b.arity]++;
    partial += !b.total;
  }
  // The arity counts add up to 113 + 93 + 27 + 4 + 0 + 4 + 2 = 243, the whole table without its
  // placeholder. Adding a builtin means changing its arity count, the total and the slot count
  // together.
  EXPECT_EQ(by_arity[1], 113);
  EXPECT_EQ(by_arity[2], 93);
  EXPECT_EQ(by_arity[3], 27);
  EXPECT_EQ(by_arity[4], 4);
  EXPECT_EQ(by_arity[5], 0);
  EXPECT_EQ(by_arity[6], 4);
  EXPECT_EQ(by_arity[7], 2);
  // With 194 partial builtins out of 243, the other 49 have a signature for every combination of
  // kinds.
  EXPECT_EQ(partial, 194);
  EXPECT_EQ(Dispatch_sig::forward_slot_count, 243);
  // Upper case before lower case: acellPredicate before acellof.
  EXPECT_LT(table_index("acellPredicate"), table_index("acellof"));
}

// The rule read directly: of the signatures that fit, the one that has a kind where the others
// have any (or a host type) at the first position where they differ.
int choose_by_rule(const T::Builtin& b, const std::vector<int>& kinds) {
  int best = -1;
  for (int s = 0; s < b.sig_count; ++s) {
    const char* const* pos = b.sigs[s].pos;
    bool fits = true;
    for (int i = 0; i < b.arity && fits; ++i) {
      // A position holds a kind name, "any", or a host type that starts with a quote. Only a kind
      // name restricts what fits; the other two accept whatever kind number is given.
      std::string p = pos[i];
      if (p != "any" && p[0] != '\'') fits = p == kind_name(static_cast<Kind>(kinds[i]));
    }
    if (!fits) continue;
    if (best < 0) {
      best = s;
      continue;
    }
    // Both signatures fit the same arguments, so two kind names at one position are necessarily
    // equal, and it is enough to ask which side has one. For string and gab, (string, any) beats
    // (any, gab): the first position decides and the second is not looked at.
    for (int i = 0; i < b.arity; ++i) {
      std::string p = pos[i], q = b.sigs[best].pos[i];
      bool pk = p != "any" && p[0] != '\'', qk = q != "any" && q[0] != '\'';
      if (pk != qk) {
        // The scan stops at the first difference whichever side wins. If there is no difference at
        // all, the earlier signature stays.
        if (pk) best = s;
        break;
      }
    }
  }
  return best;
}

TEST(DispatchTable, ChoiceFollowsTheRule) {
  // Every kind combination up to three arguments; beyond, each signature with its own kinds and
  // every kind at one position at a time.
  for (int bi = 0; bi < T::builtin_count; ++bi) {
    const T::Builtin& b = T::builtins[bi];
    std::vector<std::vector<int>> cases;
    if (b.arity <= 3) {
      // This computes kind_count to the power of the arity, the number of combinations to try.
      int n = 1;
      for (int i = 0; i < b.arity; ++i) n *= kind_count;
      for (int c = 0; c < n; ++c) {
        std::vector<int> ks;
        // The case number is read as digits in base kind_count, lowest digit first. With two
        // arguments, case kind_count + 2 gives kind 2 for the first and kind 1 for the second.
        for (int i = 0, r = c; i < b.arity; ++i, r /= kind_count) ks.push_back(r % kind_count);
        cases.push_back(ks);
      }
    } else {
      for (int s = 0; s < b.sig_count; ++s) {
        std::vector<int> base;
        for (int i = 0; i < b.arity; ++i) {
          std::string p = b.sigs[s].pos[i];
          // A position that names no kind keeps kind 0, which fits it as well as any other, so the
          // base vector always matches its own signature.
          int k = 0;
          for (int j = 0; j < kind_count; ++j)
            if (p == kind_name(static_cast<Kind>(j))) k = j;
          base.push_back(k);
        }
        cases.push_back(base);
        for (int i = 0; i < b.arity; ++i)
          for (int k = 0; k < kind_count; ++k) {
            // Changing one position at a time keeps the number of cases linear in the arity: each
            // signature adds 1 + arity * kind_count vectors, where a full product would grow as a
            // power. Some vectors repeat, which does no harm.
            std::vector<int> ks = base;
            ks[i] = k;
            cases.push_back(ks);
          }
      }
    }
    for (const auto& ks : cases) {
      int expected = choose_by_rule(b, ks);
      // An ASSERT ends the test at the first disagreement, since one wrong rule would otherwise be
      // reported for a great many combinations.
      ASSERT_EQ(T::choose(bi, ks.data()), expected) << b.name;
      // A combination without a signature is allowed only for a builtin marked partial. The
      // opposite is not asserted here: a partial builtin need not show a gap among the cases
      // tried.
      if (expected < 0) {
        ASSERT_FALSE(b.total) << b.name;
      }
    }
  }
}

TEST(DispatchTable, ChoicesAtTheBoundaries) {
  // The choice is turned into "unit:implementation" text, so that a mismatch names both functions;
  // a negative index becomes "none". For example, add on string and gab reads
  // "Scalar:_add_string_any".
  auto sig_of = [](const char* name, std::vector<Kind> kinds) {
    int bi = table_index(name);
    std::vector<int> ks;
    for (Kind k : kinds) ks.push_back(kind_number(k));
    int s = T::choose(bi, ks.data());
    if (s < 0) return std::string("none");
    return std::string(T::builtins[bi].sigs[s].unit) + ":" + T::builtins[bi].sigs[s].impl;
  };
  struct Case {
    const char* builtin;
    std::vector<Kind> kinds;
    const char* chosen;
  };
  // The first rows show that the leftmost kind wins: string with gab goes to the string signature,
  // gab with string to the gab one, and int with gab to the one that names gab second, since
  // nothing more specific fits the int. The "none" rows are combinations that must not fall
  // through to a general signature.
  const Case cases[] = {
      {"add", {Kind::String, Kind::Gab}, "Scalar:_add_string_any"},
      {"add", {Kind::Gab, Kind::String}, "Gab:_add_gab_any"},
      {"add", {Kind::Gab, Kind::Gab}, "Gab:_add_gab_gab"},
      {"add", {Kind::Int, Kind::Gab}, "Gab:_add_any_gab"},
      {"add", {Kind::String, Kind::String}, "Scalar:_add_string_string"},
      {"add", {Kind::Int, Kind::Symbol}, "Scalar:_add_any_any"},
      {"join", {Kind::Int, Kind::Ring}, "Ring:_join_any_ring"},
      {"join", {Kind::Del, Kind::Int}, "Seq:_join_any_any"},
      {"join", {Kind::Undef, Kind::Undef}, "Seq:_join_undef_undef"},
      {"join", {Kind::Set, Kind::Int}, "Mset:_join_set_any"},
      {"take", {Kind::Int, Kind::Int}, "Seq:_take_any_int"},
      {"take", {Kind::Seq, Kind::String}, "Seq:_take_seq_any"},
      {"take", {Kind::Rec, Kind::Qmf}, "Rec:_take_rec_any"},
      {"empty", {Kind::Int}, "Scalar:_empty_any"},
      {"empty", {Kind::Seq}, "Seq:_empty_seq"},
      {"bagify", {Kind::Ring}, "Bag:_bagify_any"},
      {"setify", {Kind::Bag}, "Mset:_setify_any"},
      {"sequify", {Kind::Int}, "Seq:_sequify_any"},
      {"gabify", {Kind::Set}, "Gab:_gabify_any"},
      {"mult", {Kind::Int, Kind::Acell}, "Achain:_mult_any_acell"},
      {"neighbor", {Kind::Qmf, Kind::Ncell, Kind::Bool}, "Qmf:_neighbor_qmf_ncell_bool"},
      {"neighbor", {Kind::Qmf, Kind::Ncell, Kind::Int}, "Qmf:_neighbor_qmf_ncell_int"},
      {"neighbor", {Kind::Qmf, Kind::Ncell, Kind::String}, "none"},
      {"voronoi", {Kind::Del, Kind::Int}, "none"},
      {"cofaces", {Kind::Gmap}, "none"},
      {"cons", {Kind::Int, Kind::Rec}, "none"},
      {"hd", {Kind::Int}, "none"},
      {"matrixify2", {Kind::Int, Kind::Int}, "Seq:_matrixify2_intlist_any"},
      {"compareZelVal", {Kind::Int, Kind::Float}, "Valeur:_compareZelVal_any_any"},
      {"compareZelVal", {Kind::Bint, Kind::Float}, "Scalar:_compareZelVal_bint_float"},
      {"intPredicate", {Kind::Int}, "Scalar:"},  // expanded in place
  };
  for (const Case& c : cases) EXPECT_EQ(sig_of(c.builtin, c.kinds), c.chosen) << c.builtin;
}

// --- Dispatch functions -----------------------------------------------------------------------

TEST(Dispatch, KindPredicatesAndPlaceholder) {
  init_all();
  // Each row pairs a predicate with the single kind it must accept.
  struct P {
    zel_value (*f)(const zel_value&);
    Kind k;
  };
  const P preds[] = {{Dispatch::__acellPredicate, Kind::Acell}, {Dispatch::__bintPredicate, Kind::Bint},
                     {Dispatch::__boolPredicate, Kind::Bool},   {Dispatch::__floatPredicate, Kind::Float},
                     {Dispatch::__functPredicate, Kind::Funct}, {Dispatch::__gmapPredicate, Kind::Gmap},
                     {Dispatch::__intPredicate, Kind::Int},     {Dispatch::__ncellPredicate, Kind::Ncell},
                     {Dispatch::__posgbfPredicate, Kind::Posgbf},
                     {Dispatch::__stringPredicate, Kind::String},
                     {Dispatch::__symbolPredicate, Kind::Symbol},
                     {Dispatch::__undefPredicate, Kind::Undef}};
  // Every predicate is run on every kind, so wrong acceptances are caught as well as wrong
  // refusals. The result must be one of the shared bool constants, not just an equal value.
  for (const P& p : preds)
    for (int k = 0; k < kind_count; ++k) {
      zel_value r = p.f(value_of_kind(k));
      EXPECT_TRUE(r.same_object(static_cast<Kind>(k) == p.k ? v_true : v_false));
    }
  for (int k = 0; k < kind_count; ++k) {
    zel_value v = value_of_kind(k);
    // The placeholder returns its argument itself, whatever the kind.
    EXPECT_TRUE(Dispatch::__dummyDispatchFct(v).same_object(v));
  }
}

zel_value apply_all(zel_value f, const std::vector<zel_value>& args) {
  // One argument is applied at a time and the result takes the place of the function, so every
  // intermediate result must itself be a function. With no arguments, f comes back unchanged.
  for (const zel_value& a : args) f = to_funct(f)->apply(a);
  return f;
}

std::string failure_text(const T::Builtin& b, const std::vector<int>& ks) {
  // For abs on a bool this gives "Error: dispatch function abs, case: bool: not defined."; several
  // kinds are joined with " * ". Every position is written as a kind, so the text does not suit
  // builtins with host positions, which are reported under their host type.
  std::string m = std::string("Error: dispatch function ") + b.name + ", case: ";
  for (size_t i = 0; i < ks.size(); ++i)
    m += std::string(i ? " * " : "") + kind_name(static_cast<Kind>(ks[i]));
  return m + ": not defined.";
}

// Kind vectors next to every signature (one position changed) that fit no signature: for each,
// the real dispatch function takes its failure path, naming every argument's kind.
TEST(Dispatch, FailureSideMatchesTheRule) {
  init_all();
  Policy keep;
  // Raising is what lets message_of see the failure, and silence keeps the many expected reports
  // off standard error.
  Global::abort_on_error = true;
  Global::silent_error = true;
  int checked = 0;
  for (int bi = 1; bi < T::builtin_count; ++bi) {
    const T::Builtin& b = T::builtins[bi];
    // An entry without a function value cannot be applied to a list of arguments, and a total
    // builtin has no failure to provoke.
    if (!b.fun || b.total) continue;
    for (int s = 0; s < b.sig_count; ++s) {
      std::vector<int> base;
      for (int i = 0; i < b.arity; ++i) {
        // Positions that name no kind get an int, so that the starting vector fits its signature
        // and one change is enough to leave it.
        int k = kind_number(Kind::Int);
        for (int j = 0; j < kind_count; ++j)
          if (std::string(b.sigs[s].pos[i]) == kind_name(static_cast<Kind>(j))) k = j;
        base.push_back(k);
      }
      for (int i = 0; i < b.arity; ++i)
        for (int k = 0; k < kind_count; ++k) {
          std::vector<int> ks = base;
          ks[i] = k;
          // Combinations that do have a signature are skipped, because they would run the real
          // implementation on placeholder payloads.
          if (T::choose(bi, ks.data()) >= 0) continue;
          std::vector<zel_value> args;
          for (int x : ks) args.push_back(value_of_kind(x));
          // Comparing the full text shows that the dispatch function reached the failure for this
          // builtin and reported the kinds in argument order.
          ASSERT_EQ(message_of([&] { apply_all(b.fun(), args); }), failure_text(b, ks));
          ++checked;
        }
    }
  }
  // This guards against an empty pass: if the conditions above skipped nearly everything, the
  // loops would succeed without having tested anything.
  EXPECT_GT(checked, 1000);
}

TEST(Dispatch, FailureReportAndErrorPolicy) {
  init_all();
  Policy keep;
  zel_value b = v_true;
  // The expected argument line is taken from the printer, so this test does not depend on how a
  // bool is displayed.
  std::string shown = to_string(Printer::pfsvalue(b));
  const std::string msg = "Error: dispatch function abs, case: bool: not defined.";

  // Raised under abort_on_error, after the report on standard error; exit_on_error is the top
  // level's business and changes nothing here.
  for (bool exit_flag : {false, true}) {
    Global::abort_on_error = true;
    Global::silent_error = false;
    Global::exit_on_error = exit_flag;
    std::string raised;
    // The error is caught within the capture, so the report and the raised message are collected
    // by the same call.
    auto c = test::capture([&] { raised = message_of([&] { Dispatch::__abs(b); }); });
    EXPECT_EQ(raised, msg);
    EXPECT_EQ(c.err, msg + "\n\targument: " + shown + "\n");
    EXPECT_EQ(c.out, "");
  }

  // Otherwise the handler gets "dispatch function abs failed" and its result is the result.
  Global::exit_on_error = false;
  Global::abort_on_error = false;
  std::string seen;
  // The handler writes to a local variable by reference, so it must not stay installed after the
  // test; keep puts the former handler back.
  current_error_handler = fun_1([&seen](const zel_value& v) {
    seen = to_string(v);
    return mk_int(42);
  });
  // Silence removes the report only. The handler is called in both rounds, and its 42 is what the
  // builtin returns.
  for (bool silent : {false, true}) {
    Global::silent_error = silent;
    zel_value r;
    auto c = test::capture([&] { r = Dispatch::__abs(b); });
    EXPECT_EQ(to_int(r), 42);
    EXPECT_EQ(seen, "dispatch function abs failed");
    EXPECT_EQ(c.err, silent ? "" : msg + "\n\targument: " + shown + "\n");
  }

  // Silent and aborting: nothing written, still raised.
  Global::silent_error = true;
  Global::abort_on_error = true;
  std::string raised;
  auto c = test::capture([&] { raised = message_of([&] { Dispatch::__hd(mk_int(1)); }); });
  EXPECT_EQ(raised, "Error: dispatch function hd, case: int: not defined.");
  EXPECT_EQ(c.err, "");
}

// Host positions are named by their host type and get no argument line.
TEST(Dispatch, FailureNamesHostPositions) {
  init_all();
  Policy keep;
  Global::abort_on_error = true;
  Global::silent_error = false;
  std::string raised;
  // The second argument is a host bool, so the builtin is called directly and not through a
  // curried value. The report has a single argument line, for the int.
  auto c = test::capture([&] { raised = message_of([&] { Dispatch::__test(mk_int(4), true); }); });
  EXPECT_EQ(raised, "Error: dispatch function test, case: int * 'bool: not defined.");
  EXPECT_EQ(c.err, raised + "\n\targument: " + to_string(Printer::pfsvalue(mk_int(4))) + "\n");

  Format::Formatter ff;
  zel_value f = fun_1([](const zel_value& x) { return x; });
  c = test::capture([&] {
    raised = message_of([&] {
      // Of the seven positions the first is a host formatter, named 'outBufferF in the message.
      // The six language values after it account for the six argument lines counted below.
      Dispatch::__pobval(ff, mk_int(2), mk_string("["), mk_string(","), mk_string("]"), f, mk_int(9));
    });
  });
  EXPECT_EQ(raised,
            "Error: dispatch function pobval, case: 'outBufferF * int * string * string * string * "
            "funct * int: not defined.");
  size_t lines = 0;
  // Each search starts one past the last match, so every argument line is counted once.
  for (size_t i = c.err.find("\targument: "); i != std::string::npos;
       i = c.err.find("\targument: ", i + 1))
    ++lines;
  EXPECT_EQ(lines, 6u);
}

TEST(Dispatch, WritingBuiltinsRefuseANonStringLeftHandSide) {
  init_all();
  Policy keep;
  // Neither silent_error nor the handler is consulted.
  Global::silent_error = true;
  Global::abort_on_error = false;
  std::string raised;
  // The settings above would silence the report and avoid raising in an ordinary dispatch failure;
  // here the report is written and the error raised all the same.
  auto c = test::capture([&] { raised = message_of([&] { Dispatch::__out(mk_int(1), mk_int(2)); }); });
  EXPECT_EQ(raised, "Error: << takes a string at left-hand side");
  EXPECT_EQ(c.err, "Error: << takes a string at left-hand side\ngot:\t" +
                       to_string(Printer::pfsvalue(mk_int(1))) + "\n");
  c = test::capture([&] { raised = message_of([&] { Dispatch::__forceout(mk_int(1), mk_int(2)); }); });
  // This builtin raises a message of its own and writes nothing, unlike the one before it.
  EXPECT_EQ(raised, "<<< : only possible with a string as left-hand side");
  EXPECT_EQ(c.err, "");
}

// --- Forward slots and the value order -------------------------------------------------------

TEST(Dispatch, ValueOrder) {
  init_all();
  using Dispatch_sig::compare_zel_value;
  zel_value f = fun_1([](const zel_value& x) { return x; });
  EXPECT_LT(compare_zel_value(mk_int(5), mk_float(1.0)), 0);  // kinds, not numbers
  EXPECT_GT(compare_zel_value(mk_float(1.0), mk_int(5)), 0);
  // Int against bint and bint against float are compared as numbers, whereas int against float was
  // settled by kind above. Code that needs a numeric comparison of ints and floats cannot rely on
  // this order.
  EXPECT_EQ(compare_zel_value(mk_int(5), mk_bint(5)), 0);
  EXPECT_EQ(compare_zel_value(mk_bint(2), mk_float(2.0)), 0);
  // Undef values are level whatever their messages, and they come before ints, even negative ones.
  EXPECT_EQ(compare_zel_value(mk_undef("a"), mk_undef("b")), 0);
  EXPECT_LT(compare_zel_value(mk_undef("a"), mk_int(-7)), 0);
  EXPECT_LT(compare_zel_value(mk_string("ab"), mk_string("abc")), 0);
  EXPECT_GT(compare_zel_value(v_true, v_false), 0);
  EXPECT_LT(compare_zel_value(mk_int(9), mk_string("a")), 0);
  EXPECT_LT(compare_zel_value(mk_symbol("`a"), mk_symbol("`b")), 0);
  EXPECT_GT(compare_zel_value(mk_int(3), mk_int(-3)), 0);
  // A function is not equal even to itself under value equality, unlike under pequal, where
  // identity settles the question.
  EXPECT_FALSE(Dispatch_sig::equal_zel_value(f, f));
  EXPECT_TRUE(Dispatch_sig::notequal_zel_value(f, f));
  EXPECT_TRUE(Dispatch_sig::equalZelVal(f, f).same_object(v_false));
  EXPECT_TRUE(Dispatch_sig::equalZelVal(mk_int(2), mk_int(2)).same_object(v_true));
  EXPECT_TRUE(Dispatch_sig::notequalZelVal(mk_int(2), mk_int(2)).same_object(v_false));
  EXPECT_TRUE(Dispatch_sig::notequalZelVal(mk_int(2), mk_int(3)).same_object(v_true));
  // NaN: level with itself, below every other float, so the order stays total.
  double nan = std::numeric_limits<double>::quiet_NaN();
  // Ordinary floating-point comparisons with NaN are all false, so these results need separate
  // treatment in the comparison.
  EXPECT_EQ(compare_zel_value(mk_float(nan), mk_float(nan)), 0);
  EXPECT_LT(compare_zel_value(mk_float(nan), mk_float(-1e308)), 0);
  EXPECT_GT(compare_zel_value(mk_float(0.5), mk_float(nan)), 0);
  EXPECT_EQ(compare_zel_value(mk_float(0.0), mk_float(-0.0)), 0);
  // The curried forward function value behaves as the builtin.
  EXPECT_EQ(to_int(apply_all(Dispatch_sig::fun_compareZelVal(), {mk_undef("x"), mk_undef("y")})), 0);
}

TEST(Dispatch, CompareMustReturnAnInteger) {
  init_all();
  // The slot is a global function pointer through which the comparisons below pass. Replacing it
  // is how the test makes the builtin return an undef.
  auto saved = Dispatch_sig::slot_compareZelVal;
  Dispatch_sig::slot_compareZelVal = [](const zel_value&, const zel_value&) { return mk_undef("no"); };
  auto text = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const Failure& e) {
      return e.text;
    }
    return std::string("(no failure)");
  };
  zel_value a = mk_int(1);
  EXPECT_EQ(text([&] { Dispatch_sig::compare_zel_value(a, a); }),
            "internal error: compare_zel_value: compareZelVal does not return an integer !");
  // All four report under the name equal_zel_value, the two negated forms included, so the text
  // alone does not tell which of them was called.
  for (auto f : {std::function<void()>([&] { Dispatch_sig::equal_zel_value(a, a); }),
                 std::function<void()>([&] { Dispatch_sig::notequal_zel_value(a, a); }),
                 std::function<void()>([&] { Dispatch_sig::equalZelVal(a, a); }),
                 std::function<void()>([&] { Dispatch_sig::notequalZelVal(a, a); })})
    EXPECT_EQ(text(f), "internal error: equal_zel_value: compareZelVal does not return an integer !");
  // Value comparison throughout the process goes through this slot, so the real builtin has to be
  // back before another test runs.
  Dispatch_sig::slot_compareZelVal = saved;
}

// Between the forward-slot unit's initialiser and the dispatch unit's, every builtin fails with
// its stub's message, at the first argument; the dispatch initialiser fills every slot.
TEST(Dispatch, StubsUntilTheDispatchUnitIsInitialised) {
  init_all();
  struct Refill {
    std::string out;
    ~Refill() {
      // An empty text means the test ended before its own refill, so the destructor runs the
      // dispatch initialiser and later tests do not meet the stubs.
      if (out.empty()) out = test::capture([] { Dispatch::entry(); }).out;
    }
  } refill;
  // Running this initialiser again puts the stubs back over the builtins that init_all had
  // installed.
  Dispatch_sig::entry();
  auto failure = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const Failure& e) {
      return e.text;
    }
    return std::string("(no failure)");
  };
  EXPECT_EQ(failure([] { Dispatch_sig::add(mk_int(1), mk_int(2)); }),
            "internal error: forward dispatch stub add");
  zel_value add = Dispatch_sig::fun_add();  // taking the value does not fail
  // This value is kept until after the refill, to show that a forward function looks up its slot
  // when it is called and not when it is taken.
  zel_value cmp = Dispatch_sig::fun_compareZelVal();
  // One argument is enough to fail, although add takes two: the stub does not wait for a complete
  // application.
  EXPECT_EQ(failure([&] { to_funct(add)->apply(mk_int(1)); }),
            "internal error: forward dispatch stub add");
  EXPECT_EQ(failure([] { Dispatch_sig::abs(mk_int(1)); }), "internal error: forward dispatch stub abs");
  EXPECT_EQ(failure([] { Dispatch_sig::compare_zel_value(mk_int(1), mk_int(1)); }),
            "internal error: forward dispatch stub compareZelVal");
  // A stub is a host failure, not a language error.
  EXPECT_THROW(Dispatch_sig::hd(mk_int(1)), Failure);

  // Storing the output serves two ends: it is checked just below, and, being non-empty, it tells
  // the destructor that the slots are already filled.
  refill.out = test::capture([] { Dispatch::entry(); }).out;
  EXPECT_EQ(refill.out, "(* dispatch functions initialized *)\n");
  EXPECT_TRUE(Dispatch_sig::intPredicate(mk_int(1)).same_object(v_true));
  // A forward function value taken before the fill reaches the real builtin now.
  EXPECT_EQ(to_int(apply_all(cmp, {mk_undef("a"), mk_undef("b")})), 0);
}

// --- User names -------------------------------------------------------------------------------

// One user name: the builtin it reaches (or "=" for another value, "#" for a constant), its
// arity and whether it is pure.
struct Name {
  const char* name;
  const char* builtin;
  int arity;
  bool pure;
};
// These two stand for the pure column in the table below, which is compared with
// Environnement::is_pur.
constexpr bool P = true, I = false;

// Every name of the kernel units, in binding order.
const Name kernel_names[] = {
    // SYSTEM
    {"'<<", "out", 2, I}, {"'<<<", "forceout", 2, I}, {"'close", "close", 1, I},
    {"'read_line", "readline", 1, I}, {"'open", "openio", 2, I}, {"'is_opened", "isopened", 1, I},
    {"'time", "time", 1, I}, {"'fold_io", "foldio", 3, I}, {"'print_coll", "printcoll", 6, I},
    {"'uprint_coll", "uprintcoll", 6, I}, {"'print_coll2", "fprintcollrec", 3, I},
    {"'trace", "traceFctCall", 1, I}, {"'untrace", "untraceFctCall", 1, I},
    {"'set_error_handler", "setCurrentErrorHandler", 1, I},
    {"'reset_default_error_handler", "=", 1, I}, {"'exit", "=", 1, I}, {"'sleep", "=", 1, I},
    {"'abort", "=", 1, I}, {"'top_level", "=", 1, I}, {"'while", "whilezel", 2, I},
    {"'listvar", "=", 1, I}, {"'?", "=", 1, I}, {"'parse", "=", 1, I}, {"'system", "system", 1, I},
    {"'!!", "=", 2, I},
    // SCALAR
    {"'string2undef", "string2undef", 1, P}, {"'undef2string", "undef2string", 1, P},
    {"'val2bool", "val2bool", 1, P}, {"'not", "=", 1, P}, {"'max_int", "#", 0, P},
    {"'min_int", "#", 0, P}, {"'zero_bint", "#", 0, P}, {"'unit_bint", "#", 0, P},
    {"'string_length", "stringlength", 1, P}, {"'string_get", "stringget", 2, P},
    {"'string_make", "stringmake", 2, I}, {"'string_sub", "stringsub", 3, P},
    {"'string_index", "stringindex", 2, P}, {"'string_rindex", "stringrindex", 2, P},
    {"'string_index_from", "stringindexfrom", 3, P},
    {"'string_rindex_from", "stringrindexfrom", 3, P},
    {"'string_contains", "stringcontains", 2, P},
    {"'string_contains_from", "stringcontainsfrom", 3, P},
    {"'string_rcontains_from", "stringrcontainsfrom", 3, P}, {"'gensym", "gensym", 1, I},
    {"'split", "split", 1, P}, {"'I", "=", 1, P}, {"'K", "=", 2, P}, {"'B", "=", 3, P},
    {"'C", "=", 3, P}, {"'S", "=", 3, P}, {"'S4", "=", 4, P}, {"'IF", "=", 4, P},
    {"'S4_S", "=", 4, P}, {"'B_K", "=", 3, P}, {"'+", "add", 2, P}, {"'add", "add", 2, P},
    {"'-", "sub", 2, P}, {"'sub", "sub", 2, P}, {"'*", "mult", 2, P}, {"'mult", "mult", 2, P},
    {"'/", "div", 2, P}, {"'div", "div", 2, P}, {"'**", "pow", 2, P}, {"'pow", "pow", 2, P},
    {"'==", "=", 2, P}, {"'equal", "=", 2, P}, {"'!=", "=", 2, P}, {"'notequal", "=", 2, P},
    {"'===", "=", 2, P}, {"'pequal", "=", 2, P}, {"'!===", "=", 2, P}, {"'notpequal", "=", 2, P},
    {"'compare", "compareZelVal", 2, P}, {"'<", "lt", 2, P}, {"'lt", "lt", 2, P},
    {"'<=", "leq", 2, P}, {"'leq", "leq", 2, P}, {"'>", "gt", 2, P}, {"'gt", "gt", 2, P},
    {"'>=", "geq", 2, P}, {"'geq", "geq", 2, P}, {"'power", "power", 2, P},
    {"'atan2", "atan2", 2, P}, {"'mod", "modulo", 2, P}, {"'max", "maximum", 2, P},
    {"'min", "minimum", 2, P}, {"'exp", "exp", 1, P}, {"'acos", "acos", 1, P},
    {"'asin", "asin", 1, P}, {"'atan", "atan", 1, P}, {"'cos", "cos", 1, P}, {"'sin", "sin", 1, P},
    {"'tan", "tan", 1, P}, {"'cosh", "cosh", 1, P}, {"'sinh", "sinh", 1, P},
    {"'tanh", "tanh", 1, P}, {"'log", "log", 1, P}, {"'log10", "log10", 1, P},
    {"'sqrt", "sqrt", 1, P}, {"'ceil", "ceil", 1, P}, {"'floor", "floor", 1, P},
    {"'abs", "abs", 1, P}, {"'intof", "intof", 1, P}, {"'int_of", "intof", 1, P},
    {"'bintof", "bintof", 1, P}, {"'bint_of", "bintof", 1, P}, {"'floatof", "floatof", 1, P},
    {"'float_of", "floatof", 1, P}, {"'what_float", "whatfloat", 1, P}, {"'succ", "succ", 1, P},
    {"'nCp", "cnp", 2, P}, {"'nAp", "anp", 2, P}, {"'infinity", "#", 0, P},
    {"'neg_infinity", "#", 0, P}, {"'nan", "#", 0, P}, {"'max_float", "#", 0, P},
    {"'min_float", "#", 0, P}, {"'epsilon_float", "#", 0, P}, {"'E", "#", 0, P},
    {"'LOG2E", "#", 0, P}, {"'LOG10E", "#", 0, P}, {"'LN2", "#", 0, P}, {"'LN10", "#", 0, P},
    {"'PI", "#", 0, P}, {"'PI_2", "#", 0, P}, {"'PI_4", "#", 0, P}, {"'1_PI", "#", 0, P},
    {"'2_PI", "#", 0, P}, {"'2_SQRT_PI", "#", 0, P}, {"'SQRT2", "#", 0, P},
    {"'SQRT1_2", "#", 0, P}, {"'rng_name", "rngname", 1, I},
    {"'rng_defaultseed", "rngdefaultseed", 1, I}, {"'rng_setseed", "rngsetseed", 1, I},
    {"'rng_min", "rngmin", 1, I}, {"'rng_max", "rngmax", 1, I}, {"'rng_get", "rngget", 1, I},
    {"'rng_uniform", "rnguniform", 1, I}, {"'rng_uniformpos", "rnguniformpos", 1, I},
    {"'rng_uniformint", "rnguniformint", 1, I}, {"'random", "random", 1, I},
    // QUASI RANDOM
    {"'qrngmake", "qrngmake", 2, I}, {"'qrnginit", "qrnginit", 1, I}, {"'qrngget", "qrngget", 1, I},
    {"'qrngsample", "qrngsample", 1, I}, {"'qrngname", "qrngname", 1, I},
    {"'qrngdimension", "qrngdimension", 1, I},
    // COLLECTION
    {"'raise", "raiseFct", 2, I}, {"'try", "tryFct", 2, I}, {"'collection_name", "=", 1, I},
    {"'pospredicate_from_coll", "=", 1, I}, {"'empty_from_coll", "=", 1, I},
    {"'predicate_from_coll", "=", 1, I}, {"'set_color", "setColor", 2, I},
    {"'size", "size", 1, P}, {"'empty", "empty", 1, P}, {"'extension", "extension", 2, I},
    {"'hd", "hd", 1, I}, {"'tl", "tl", 1, I}, {"'last", "last", 1, I}, {"'take", "take", 2, I},
    {"'sort", "sort", 2, I}, {"'map", "map", 2, I}, {"'fold", "fold", 3, I},
    {"'iter", "iter", 2, I}, {"'iter_indexed", "iterindexed", 2, I},
    {"'map_indexed", "mapindexed", 2, I}, {"'fold_indexed", "foldindexed", 3, I},
    {"'forall", "forall", 2, I}, {"'exists", "exists", 2, I}, {"'count", "count", 2, I},
    {"'member", "member", 2, I}, {"'shape", "shape", 1, I}, {"'neighbors", "neighbors", 2, I},
    {"'iota", "iota", 2, I}, {"'filter", "filter", 2, I}, {"'flatten", "flatten", 1, I},
    {"'partition", "partition", 2, I}, {"'partition_eq", "partitioneq", 2, I},
    {"'cons", "cons", 2, I}, {"'::", "cons", 2, I}, {"'append", "append", 2, I},
    {"'join", "join", 2, I}, {"'inter", "inter", 2, I}, {"'diff", "diff", 2, I},
    {"'subset", "subset", 2, I},
    // SEQ
    {"'left", "left", 2, I}, {"'right", "right", 2, I}, {"'sequify", "sequify", 1, I},
    {"'reverse", "reverseseq", 1, I}, {"'rotate_left", "rotateleft", 1, I},
    {"'rotate_right", "rotateright", 1, I}, {"'pad_right", "padRight", 3, I},
    {"'pad_left", "padLeft", 3, I}, {"'matrix_dim", "matrixDim", 1, I}, {"'rank", "rank", 1, I},
    {"'matrixify", "=", 1, I}, {"'matrix_check", "matrixCheck", 1, I},
    {"'transpose", "transpose", 1, I}, {"'outerproduct", "outerproduct", 4, I},
    {"'scalarproduct", "scalarproduct", 2, I}, {"'matrix_vector_product", "=", 2, I},
    {"'matrix_matrix_product", "=", 2, I},
    // RING, BAG, SET, REC
    {"'ringify", "ringify", 1, I}, {"'bagify", "bagify", 1, I}, {"'setify", "setify", 1, I},
    {"'set_field", "setfield", 3, I}, {"'remove_field", "removeField", 2, I},
    // QMF
    {"'new_gmap", "=", 1, I}, {"'copy_gmap", "copyGmap", 1, I},
    {"'get_gmap_from", "getGmapFrom", 1, I}, {"'get_coord_from_vertex", "getCoordFromVertex", 1, I},
    {"'set_coord_of_vertex", "setCoordOfVertex", 2, I}, {"'load_moka", "loadMoka", 2, I},
    {"'save_moka", "saveMoka", 2, I}, {"'normal_form", "normalForm", 1, I},
    {"'norm", "norm", 1, I}, {"'add_ncell", "addNcell", 2, I}, {"'add_vertex", "addVertex", 1, I},
    {"'add_edge", "addEdge", 1, I}, {"'add_face", "addFace", 1, I},
    {"'add_volume", "addVolume", 1, I}, {"'add_polygon", "addPolygon", 2, I},
    {"'add_sphere", "addSphere", 3, I}, {"'add_square", "addSquare", 4, I},
    {"'add_polyline", "addPolyline", 2, I}, {"'insert_vertex", "insertVertex", 1, I},
    {"'insert_edge", "insertEdge", 2, I}, {"'insert_face", "insertFace", 2, I},
    {"'create_edge", "createEdge", 2, I}, {"'create_face", "createFace", 1, I},
    {"'create_volume", "createVolume", 2, I}, {"'remove_ncell", "removeNcell", 1, I},
    {"'delete_ncell", "deleteNcell", 1, I},
    {"'glue2FacesBy4Verteces", "glue2FacesBy4Verteces", 6, I},
    // GBF
    {"'smith", "smith", 1, P}, {"'smith_backpos", "backpos", 1, P},
    {"'following", "following", 2, I}, {"'neighbor", "neighbor", 3, I},
    {"'set_gbfpos", "setGBFPos", 3, I},
    // ACHAIN
    {"'new_acell", "newAcell", 3, I}, {"'new_vertex", "=", 1, I}, {"'new_edge", "newEdge", 2, I},
    {"'new_face", "newFace", 3, I}, {"'dimension", "dim", 1, I}, {"'faces", "faces", 1, I},
    {"'cofaces", "cofaces", 1, I}, {"'icells", "icells", 2, I}, {"'ccells", "ccells", 2, I},
    {"'transitive_faces", "transitivefaces", 1, I},
    {"'transitive_cofaces", "transitivecofaces", 1, I},
    {"'common_faces", "commonfaces", 2, I}, {"'common_cofaces", "commoncofaces", 2, I},
    {"'common_icells", "commonicells", 3, I}, {"'common_ccells", "commonccells", 3, I},
    {"'common_transitive_faces", "commontransitivefaces", 2, I},
    {"'common_transitive_cofaces", "commontransitivecofaces", 2, I},
    {"'facespos", "facespos", 1, I}, {"'cofacespos", "cofacespos", 1, I},
    {"'icellspos", "icellspos", 2, I}, {"'ccellspos", "ccellspos", 2, I},
    {"'transitive_facespos", "transitivefacespos", 1, I},
    {"'transitive_cofacespos", "transitivecofacespos", 1, I},
    {"'common_facespos", "commonfacespos", 2, I}, {"'common_cofacespos", "commoncofacespos", 2, I},
    {"'common_transitive_facespos", "commontransitivefacespos", 2, I},
    {"'common_transitive_cofacespos", "commontransitivecofacespos", 2, I},
    {"'achainify", "achainify", 1, I}, {"'acellof", "acellof", 1, I},
    {"'acell_of", "acellof", 1, I}, {"'foldD", "foldD", 4, I}, {"'iterD", "iterD", 3, I},
    {"'mapD", "mapD", 3, I}, {"'mapD_indexed", "mapDindexed", 3, I},
    {"'iterD_indexed", "iterDindexed", 3, I}, {"'foldD_indexed", "foldDindexed", 4, I},
    {"'forallD", "forallD", 3, I}, {"'existsD", "existsD", 3, I},
    {"'filtration", "filtration", 2, I}, {"'purge", "purge", 1, I},
    {"'boundary", "boundary", 1, I}, {"'coboundary", "coboundary", 1, I},
    {"'cartesian_prod", "cartesianProd", 3, I},
    // GRAPHS, DEL
    {"'graphify", "graphify", 1, I}, {"'isomorphism", "isomorphism", 2, I},
    {"'voronoi", "voronoi", 2, I}, {"'area", "voronoiarea", 1, I},
    {"'delaunayfy", "delaunayfy", 2, I},
};

// Argument kinds that fit no signature of the builtin, if there are any.
std::vector<int> failing_kinds(int bi) {
  const T::Builtin& b = T::builtins[bi];
  for (int k = 0; k < kind_count; ++k) {
    // Only vectors that repeat one kind are tried: for two arguments, (0, 0), then (1, 1), and so
    // on. An empty result therefore says that no such vector fails, and the caller then provokes
    // no failure.
    std::vector<int> ks(b.arity, k);
    if (T::choose(bi, ks.data()) < 0) return ks;
  }
  return {};
}

TEST(DispatchKernel, EveryNameReachesItsBuiltinWithTheTablesArity) {
  init_all();
  Policy keep;
  Global::abort_on_error = true;
  Global::silent_error = true;
  // The number of rows is fixed here, so adding or dropping one has to be matched by a change to
  // this figure.
  EXPECT_EQ(std::size(kernel_names), 289u);
  for (const Name& n : kernel_names) {
    // The trace adds the user name to any failure in this round, since the assertions below do not
    // print it themselves.
    SCOPED_TRACE(n.name);
    ASSERT_TRUE(Environnement::is_exactly_defined_var(n.name));
    EXPECT_EQ(Environnement::is_pur(n.name), n.pure);
    zel_value v = Environnement::get_var(n.name);
    if (n.arity == 0) {
      EXPECT_FALSE(is_funct(v));
      continue;
    }
    ASSERT_TRUE(is_funct(v));
    std::string b = n.builtin;
    // These names are bound to something other than a table builtin, so there is no table arity or
    // dispatch failure to compare with.
    if (b == "=") continue;
    int bi = table_index(b);
    ASSERT_GE(bi, 0);
    EXPECT_EQ(T::builtins[bi].arity, n.arity);
    std::vector<int> ks = failing_kinds(bi);
    if (ks.empty()) {
      // A total builtin: the first n-1 arguments only build partial applications.
      std::vector<zel_value> args(n.arity - 1, mk_undef("x"));
      // Application stops one argument short, because the last would run the builtin for real.
      // With arity 1 the list is empty and the bound value itself is checked.
      EXPECT_TRUE(is_funct(apply_all(v, args)));
      continue;
    }
    // Each argument but the last gives a function value; the last one reaches the builtin.
    std::vector<zel_value> args;
    for (int k : ks) args.push_back(value_of_kind(k));
    zel_value partial = v;
    // The bound i + 1 < arity leaves out the last argument: for arity 3, arguments 0 and 1 are
    // applied here and number 2 is kept for the final call.
    for (int i = 0; i + 1 < n.arity; ++i) {
      partial = to_funct(partial)->apply(args[i]);
      ASSERT_TRUE(is_funct(partial));
    }
    // The failure text names the builtin and lists one kind per argument, so it shows both where
    // the user name leads and that every argument arrived.
    EXPECT_EQ(message_of([&] { to_funct(partial)->apply(args.back()); }),
              failure_text(T::builtins[bi], ks));
  }
}

// The builtins without a user name are exactly these.
TEST(DispatchKernel, NamelessBuiltins) {
  init_all();
  const std::vector<std::string> nameless = {
      "acellPredicate", "bintPredicate", "boolPredicate", "dummyDispatchFct", "floatPredicate",
      "fprintcollrecpar", "functPredicate", "gmapPredicate", "intPredicate", "ncellPredicate",
      "pfbval", "pobval", "pobval1", "posgbfPredicate", "stringPredicate", "symbolPredicate",
      "test", "undefPredicate", "upobval1", "uprbval", "equal", "gabify", "matrixify2", "maxRank",
      "reversering", "proxify", "qmfify", "neighborspos"};
  for (int bi = 0; bi < T::builtin_count; ++bi) {
    std::string b = T::builtins[bi].name;
    bool named = false;
    // The builtin column is scanned, not the user names, because the two often differ: "modulo" is
    // reached through 'mod.
    for (const Name& n : kernel_names) named |= b == n.builtin;
    bool listed = false;
    for (const auto& x : nameless) listed |= x == b;
    // Exactly one of the two must hold. A builtin in neither place has been forgotten, and one in
    // both has gained a name while still being listed here.
    EXPECT_NE(named, listed) << b;
    // 'equal is value equality, not the builtin equal.
    if (b != "equal") {
      // A listed builtin must not be bound under its own quoted name either, so 'pobval, for
      // instance, has to be undefined.
      EXPECT_FALSE(Environnement::is_exactly_defined_var("'" + b) && listed) << b;
    }
  }
}

TEST(DispatchKernel, ConstantsAndValues) {
  init_all();
  auto get = [](const char* n) { return Environnement::get_var(n); };
  // The bounds are 2^30-1 and -2^30, the ends of the 31-bit int range.
  EXPECT_EQ(to_int(get("'max_int")), 1073741823);
  EXPECT_EQ(to_int(get("'min_int")), -1073741824);
  EXPECT_EQ(to_bint(get("'zero_bint")), 0);
  EXPECT_EQ(to_bint(get("'unit_bint")), 1);
  EXPECT_EQ(to_float(get("'infinity")), std::numeric_limits<double>::infinity());
  EXPECT_EQ(to_float(get("'neg_infinity")), -std::numeric_limits<double>::infinity());
  // NaN is unequal to itself, so an equality check could not confirm it.
  EXPECT_TRUE(std::isnan(to_float(get("'nan"))));
  EXPECT_EQ(to_float(get("'max_float")), DBL_MAX);
  // DBL_MIN is the smallest positive normal double, not the most negative one.
  EXPECT_EQ(to_float(get("'min_float")), DBL_MIN);
  // 2^-52 is the gap between 1.0 and the next larger double.
  EXPECT_EQ(to_float(get("'epsilon_float")), std::ldexp(1.0, -52));
  EXPECT_EQ(to_float(get("'PI")), M_PI);
  EXPECT_EQ(to_float(get("'E")), M_E);
  EXPECT_EQ(to_float(get("'SQRT1_2")), M_SQRT1_2);
  EXPECT_EQ(to_float(get("'2_SQRT_PI")), M_2_SQRTPI);
  // Value equality as the shared bool values; '=== is the structural one.
  zel_value eq = get("'==");
  // An int 2 and a bint 2 have the same value, so '== holds and '!= does not. The structural '===
  // is false for the same pair because the kinds differ.
  EXPECT_TRUE(apply_all(eq, {mk_int(2), mk_bint(2)}).same_object(v_true));
  EXPECT_TRUE(apply_all(get("'!="), {mk_int(2), mk_bint(2)}).same_object(v_false));
  EXPECT_TRUE(apply_all(get("'==="), {mk_int(2), mk_bint(2)}).same_object(v_false));
  EXPECT_EQ(to_int(apply_all(get("'compare"), {mk_undef("a"), mk_int(1)})), -1);
  // Type names are predicates.
  EXPECT_TRUE(apply_all(get("'int"), {mk_int(3)}).same_object(v_true));
  EXPECT_TRUE(Environnement::is_pur("'int"));
  // Every entry of the type table must be bound to a pure predicate that answers with a bool even
  // for an int that is not of that type.
  for (const auto& [name, t] : Type::table_entries()) {
    ASSERT_TRUE(Environnement::is_exactly_defined_var(name)) << name;
    EXPECT_TRUE(Environnement::is_pur(name)) << name;
    EXPECT_TRUE(is_bool(apply_all(get(name.c_str()), {mk_int(3)}))) << name;
  }
}

// The whole start-up, run again in a child process: the dispatch line, then fifteen kernel
// lines, SYSTEM first and PROX last, each its opening text followed by "done *)".
TEST(DispatchKernel, StartupLines) {
  init_all();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The child inherits copies of whatever is still buffered and would write it a second time, into
  // the pipe. Both the Channel buffers and those of C stdio are emptied before the fork.
  Channel::flush_all();
  std::fflush(stdout);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child works on its own copy of memory, so running the initialisers again leaves the units
  // of the test process untouched.
  if (pid == 0) {
    // Standard output now leads into the pipe, so the start-up lines are collected without any
    // change to the code that prints them.
    dup2(fds[1], 1);
    close(fds[0]);
    Startup::initialise_units();
    // The final _exit does not flush stdio, so anything still buffered has to be written out
    // before it.
    Channel::flush_all();
    std::fflush(stdout);
    // Unlike exit, _exit runs no exit handlers or static destructors, which were set up for the
    // parent, and it keeps the child from going on with the remaining tests.
    _exit(0);
  }
  // The parent has to give up its writing end, or the pipe would still have a writer after the
  // child exits and the read loop would never see the end.
  close(fds[1]);
  std::string out;
  char buf[4096];
  // The pipe is read to its end before waiting for the child. Waiting first could hang, since a
  // child that fills the pipe blocks until someone reads from it.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // The output is worth comparing only if the child finished normally with status 0, not if a
  // signal or an error ended it partway.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const char* kinds[] = {"SYSTEM", "SCALAR", "QUASI RANDOM values", "COLLECTION", "SEQ", "RING",
                         "BAG", "SET", "REC", "QMF", "GBF", "ACHAIN", "GRAPHS", "DEL", "PROX"};
  std::string expected = "(* dispatch functions initialized *)\n";
  // The order of the names is part of the check, because all the lines are joined into one
  // expected text.
  for (const char* k : kinds)
    expected += std::string("(* loading kernel functions on ") + k + " into user-space ... done *)\n";
  // Anything printed before the dispatch line is ignored. The ASSERT must come before substr,
  // which throws when its start lies beyond the end of the string.
  size_t from = out.find("(* dispatch functions initialized *)");
  ASSERT_NE(from, std::string::npos) << out;
  // Only as many characters as expected are compared, so output after the last kernel line does
  // not matter, while an extra line in between makes the test fail.
  EXPECT_EQ(out.substr(from, expected.size()), expected);
}

}  // namespace
}  // namespace zel
