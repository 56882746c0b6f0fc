// Tests of the value layer: kinds, accessors, equality, curried functions and the error path.
#include "Common/valeur.hpp"

#include <gtest/gtest.h>

#include "../support.hpp"
#include "Common/type_descriptor.hpp"
#include "Seq/core_seq.hpp"

namespace zel {
namespace {

using namespace Valeur;

// Leaving out the descriptor passes null, which is enough for the tests that compare contents
// only.
zel_value seq_of(std::vector<zel_value> v, type_descriptor* t = nullptr) {
  return Core_seq::make_seq(std::move(v), t);
}

TEST(Valeur, KindsAndNames) {
  test::init_units();
  EXPECT_EQ(constructor_string(mk_int(3)), "int");
  EXPECT_EQ(constructor_string(mk_undef("x")), "undef");
  EXPECT_EQ(constructor_string(mk_symbol("a")), "symbol");
  EXPECT_EQ(std::string(kind_name(Kind::Qmf)), "qmf");
  EXPECT_EQ(kind_number(Kind::Funct), 11);
  type_descriptor t1, t2;
  t1.uid = 1;
  t2.uid = 2;
  zel_value rec = mk_collection(Kind::Rec, make_ref<seq_content>(), &t1);
  zel_value gab = mk_collection(Kind::Gab, make_ref<seq_content>(), &t1);
  // A rec and a gab are built as collections yet do not count as true ones, while an empty seq
  // with a descriptor does.
  EXPECT_FALSE(true_coll(rec));
  EXPECT_FALSE(true_coll(gab));
  EXPECT_TRUE(true_coll(seq_of({}, &t1)));
  EXPECT_FALSE(true_coll(mk_int(1)));
  EXPECT_FALSE(is_same_coll_kind(mk_int(1), mk_int(2)));
  // The two sequences carry descriptors with different uids and still count as the same collection
  // kind. Two ints do not, because the test asks for collections.
  EXPECT_TRUE(is_same_coll_kind(seq_of({}, &t1), seq_of({}, &t2)));
  EXPECT_TRUE(is_same_kind(mk_undef("a"), mk_undef("b")));
}

TEST(Valeur, IntsWrapAt31Bits) {
  // The range is -2^30 to 2^30-1. One above the maximum 1073741823 wraps to the minimum
  // -1073741824, and one below the minimum wraps to the maximum.
  EXPECT_EQ(wrap31(1073741823), 1073741823);
  EXPECT_EQ(wrap31(1073741824), -1073741824);
  EXPECT_EQ(wrap31(-1073741825), 1073741823);
  EXPECT_EQ(to_int(mk_int(-5)), -5);
  // 2^40 is a multiple of 2^31, so its low 31 bits are all zero and the stored int is 0.
  EXPECT_EQ(to_int(mk_int(int64_t{1} << 40)), 0);
}

TEST(Valeur, SharedConstants) {
  test::init_units();
  // These checks are on identity, not equality: the constructors must hand back the shared
  // constants, since other tests compare results with same_object.
  EXPECT_TRUE(mk_bool(true).same_object(v_true));
  EXPECT_TRUE(mk_undef("").same_object(v_undef));
  EXPECT_TRUE(mk_int(0).same_object(v_zero));
}

TEST(Valeur, AccessorTypeError) {
  test::init_units();
  std::string raised;
  zel_value ring = mk_int(0);  // any value of another kind
  // The error is caught inside the captured lambda, so capture returns normally and both the
  // written text and the message can be compared afterwards.
  auto c = test::capture([&] {
    try {
      to_seq(ring);
    } catch (const Global::Erreur& e) {
      raised = e.msg;
    }
  });
  std::string expected = "Error: expect a seq and got :\n\t0\n";
  EXPECT_EQ(c.err, expected);
  EXPECT_EQ(raised, expected);
  zel_value s = seq_of({mk_int(1)});
  EXPECT_EQ(to_seq(s).get(), static_cast<const collection_payload*>(s.cell())->content.get());
}

TEST(Valeur, CollectionPayloadErrors) {
  test::init_units();
  type_descriptor t;
  t.name = "'foo";
  std::string raised;
  auto c = test::capture([&] {
    try {
      change_type(&t, mk_int(1));
    } catch (const Global::Erreur& e) {
      raised = e.msg;
    }
  });
  EXPECT_EQ(raised, "Error: collection 'foo: cannot be subtyped (change_type)\n");
  // This message already ends with a newline and the report adds another, so standard error ends
  // with two. The collection_type message below has none of its own and ends with one.
  EXPECT_EQ(c.err, raised + "\n");
  c = test::capture([&] {
    try {
      collection_type(mk_float(1.0));
    } catch (const Global::Erreur& e) {
      raised = e.msg;
    }
  });
  EXPECT_EQ(raised, "Error: internal: collection_type: value of type float is not a collection");
  EXPECT_EQ(c.err, raised + "\n");
  zel_value s = seq_of({mk_int(1)});
  // The result has the new descriptor but shares the content of s, which the pointer comparison
  // below confirms.
  zel_value s2 = change_type(&t, s);
  EXPECT_EQ(collection_type(s2), &t);
  EXPECT_EQ(to_seq(s2).get(), to_seq(s).get());
}

TEST(Valeur, StructuralEquality) {
  test::init_units();
  // Both functions have the same body but are separate objects. Comparing f with itself is settled
  // by identity, while f against g cannot be decided.
  zel_value f = fun_1([](const zel_value& x) { return x; });
  zel_value g = fun_1([](const zel_value& x) { return x; });
  const std::string fail = "funct comparaison 'equal: functional value'";
  // Structural equality looks at the kind first, so the int 1 and the float 1.0 differ.
  EXPECT_TRUE(pequal(mk_int(1), mk_float(1.0)).same_object(v_false));
  EXPECT_TRUE(pequal(mk_string("ab"), mk_string("ab")).same_object(v_true));
  EXPECT_TRUE(pequal(f, f).same_object(v_true));
  EXPECT_EQ(to_undef(pequal(f, g)), fail);
  // An undecided comparison is returned as an undef value, not raised, and the negated form passes
  // on the same undef instead of turning it into true.
  EXPECT_EQ(to_undef(pnotequal(f, g)), fail);
  EXPECT_TRUE(pnotequal(mk_int(1), mk_int(2)).same_object(v_true));
  EXPECT_TRUE(pequal(seq_of({mk_int(1), mk_string("x")}), seq_of({mk_int(1), mk_string("x")}))
                  .same_object(v_true));
  EXPECT_TRUE(pequal(seq_of({mk_int(1)}), seq_of({mk_int(2)})).same_object(v_false));
  // An undecided element makes the whole comparison undecided. With the same f in two separate
  // sequences, the element is settled by identity and the answer is true.
  EXPECT_EQ(to_undef(pequal(seq_of({f}), seq_of({g}))), fail);
  EXPECT_TRUE(pequal(seq_of({f}), seq_of({f})).same_object(v_true));
  EXPECT_TRUE(pequal(mk_bint(mpz_class("123456789012345678901")), mk_bint(mpz_class("123456789012345678901")))
                  .same_object(v_true));
}

TEST(Valeur, CurriedFunctions) {
  test::init_units();
  // Each argument gets its own decimal digit, so a lost or swapped argument shows in the result:
  // 1, 2, 3 must give 123.
  zel_value add3 = fun_3([](const zel_value& a, const zel_value& b, const zel_value& c) {
    return mk_int(to_int(a) * 100 + to_int(b) * 10 + to_int(c));
  });
  zel_value partial = app_2(to_funct(add3), mk_int(1), mk_int(2));
  ASSERT_TRUE(is_funct(partial));
  EXPECT_EQ(to_int(to_funct(partial)->apply(mk_int(3))), 123);
  // The partial application is used a second time, to show that applying it leaves its stored 1
  // and 2 intact.
  EXPECT_EQ(to_int(to_funct(partial)->apply(mk_int(4))), 124);
  EXPECT_EQ(to_int(app_3(to_funct(add3), mk_int(7), mk_int(8), mk_int(9))), 789);
  zel_value k = fun_0([] { return mk_int(42); });
  // A function of no arguments still needs one apply to run, and the value passed to it is
  // ignored.
  EXPECT_EQ(to_int(to_funct(k)->apply(v_undef)), 42);
  zel_value six = fun_6([](const zel_value& a, const zel_value& b, const zel_value& c,
                           const zel_value& d, const zel_value& e, const zel_value& f) {
    return mk_int(to_int(a) + to_int(b) + to_int(c) + to_int(d) + to_int(e) + to_int(f));
  });
  zel_value r = six;
  for (int i = 1; i <= 6; ++i) r = to_funct(r)->apply(mk_int(i));
  EXPECT_EQ(to_int(r), 21);

  zel_value one_arg = fun_1([](const zel_value&) { return mk_int(1); });
  auto c = test::capture([&] {
    try {
      // The first application already yields the int 1, which is not a function, so the second
      // argument has nothing to go to.
      app_2(to_funct(one_arg), mk_int(1), mk_int(2));
      ADD_FAILURE();
    } catch (const Global::Erreur& e) {
      EXPECT_EQ(e.msg, "function of two arguments is required");
    }
    try {
      app_3(to_funct(fun_2([](const zel_value&, const zel_value&) { return mk_int(1); })),
            mk_int(1), mk_int(2), mk_int(3));
      ADD_FAILURE();
    } catch (const Global::Erreur& e) {
      EXPECT_EQ(e.msg, "function of three arguments is required");
    }
  });
  EXPECT_EQ(c.err, "");
}

TEST(Valeur, RaiseErrorFollowsTheParameters) {
  test::init_units();
  struct Case {
    bool abort, silent;
    const char* err;
    bool raises;
  };
  // The flags act independently: abort chooses between raising and returning an undef that carries
  // the message, and silent suppresses whatever would be written. The continuation line appears
  // only when neither is set.
  const Case cases[] = {
      {true, false, "Error: boom\n", true},
      {true, true, "", true},
      {false, false, "Error: boom\nEvaluation continue with an undef value.\n", false},
      {false, true, "", false},
  };
  for (const auto& k : cases) {
    Global::abort_on_error = k.abort;
    Global::silent_error = k.silent;
    bool raised = false;
    zel_value r;
    auto c = test::capture([&] {
      try {
        r = raise_error("boom");
      } catch (const Global::Erreur& e) {
        raised = true;
        EXPECT_EQ(e.msg, "boom");
      }
    });
    EXPECT_EQ(c.err, k.err);
    EXPECT_EQ(raised, k.raises);
    if (!k.raises) {
      EXPECT_EQ(to_undef(r), "boom");
    }
  }
  // The flags are global to the process, so the settings from the last row must not reach the
  // tests that follow.
  Global::abort_on_error = true;
  Global::silent_error = false;
}

TEST(Valeur, AbortEvaluation) {
  test::init_units();
  try {
    abort_evaluation(mk_string("stop here"));
  } catch (const Global::Erreur& e) {
    EXPECT_EQ(e.msg, "stop here");
  }
  try {
    // A string argument supplies the message itself; this int gives the fixed text instead.
    abort_evaluation(mk_int(1));
  } catch (const Global::Erreur& e) {
    EXPECT_EQ(e.msg, "User aborted evaluation");
  }
}

TEST(Valeur, SetTopLevel) {
  test::init_units();
  zel_value f = fun_1([](const zel_value& x) { return x; });
  zel_value prev = set_top_level(f);
  EXPECT_EQ(to_undef(prev), "default top level");
  EXPECT_TRUE(top_level);
  zel_value back;
  // A value that is not a function is not raised as an error: it clears top_level and writes a
  // notice, and the call still returns the former function.
  auto c = test::capture([&] { back = set_top_level(mk_int(3)); });
  EXPECT_TRUE(back.same_object(f));
  EXPECT_FALSE(top_level);
  EXPECT_EQ(c.err,
            "\nError: parameter top_level expects a function\nThe top_level is now set to the "
            "default top_level\n");
}

}  // namespace
}  // namespace zel
