// Tests of the scalar type descriptors.
#include "Scalar/type_scalar.hpp"

#include <gtest/gtest.h>

#include "../support.hpp"
#include "Common/type.hpp"
#include "Seq/core_seq.hpp"

namespace zel {
namespace {

using Valeur::mk_float;
using Valeur::mk_int;

// The tests read global descriptors such as scalar_desc, so they depend on the suite set-up having
// registered the types first.
class TypeScalarTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. Each entry() is called only when its type name
  // cannot be found yet, so units already entered elsewhere in the same process are not entered
  // twice. 'any comes first because it heads the father list of 'scalar.
  static void SetUpTestSuite() {
    test::init_units();
    if (!Type::find_type_or_quoted("any")) Type::entry();
    if (!Type::find_type_or_quoted("scalar")) Type_scalar::entry();
  }
  // A descriptor keeps its predicate as a language value, so the function has to be unwrapped
  // before it is applied, and its answer converted back to a C++ bool.
  static bool holds(type_descriptor* t, const zel_value& v) {
    return Valeur::to_bool(Valeur::to_funct(t->predicate)->apply(v));
  }
};

TEST_F(TypeScalarTest, Descriptors) {
  using namespace Type_scalar;
  type_descriptor* s = scalar_desc;
  EXPECT_EQ(s->name, "'scalar");
  EXPECT_FALSE(s->concrete);
  EXPECT_EQ(Valeur::to_undef(s->empty), "Scalar empty value = scalar default value");
  EXPECT_EQ(Valeur::to_undef(s->pospred),
            "Scalar pospredicate not available: what does this mean?");
  EXPECT_EQ(Valeur::to_undef(s->xxxify), "Scalar xxxify not available: what does this mean?");
  // The call does not throw: it returns an undefined value that carries the message, which
  // to_undef extracts.
  EXPECT_EQ(Valeur::to_undef(s->make({mk_int(1)})),
            "Scalar make not available: what does this mean?");
  // The father list runs from the root down and ends with the type itself, so 'scalar has two
  // entries and each concrete son below has three.
  std::vector<std::string> fathers;
  for (auto* f : s->fathers) fathers.push_back(f->name);
  EXPECT_EQ(fathers, (std::vector<std::string>{"'any", "'scalar"}));

  // The eight concrete sons, created in this order right after 'scalar.
  struct Row {
    type_descriptor* d;
    const char* kind;
    zel_value member;
    // A near miss that the predicate must reject, often the same content under another kind: the
    // float 3.0 for int, the plain int 7 for bint, the string "`a" for symbol.
    zel_value stranger;
  };
  const Row rows[] = {
      {undef_desc, "undef", Valeur::mk_undef("x"), mk_int(0)},
      {bool_desc, "bool", Valeur::v_true, mk_int(1)},
      {int_desc, "int", mk_int(3), mk_float(3.0)},
      {bint_desc, "bint", Valeur::mk_bint(7), mk_int(7)},
      {symbol_desc, "symbol", Valeur::mk_symbol("`a"), Valeur::mk_string("`a")},
      {string_desc, "string", Valeur::mk_string("a"), Valeur::mk_symbol("a")},
      {funct_desc, "funct", funct_desc->empty, Valeur::mk_undef("")},
      {float_desc, "float", mk_float(3.0), mk_int(3)},
  };
  // Uids must follow that of 'scalar without a gap. The increment comes before the comparison, so
  // undef is expected at s->uid + 1 and float, the eighth row, at s->uid + 8.
  int uid = s->uid;
  for (const Row& r : rows) {
    type_descriptor* d = r.d;
    EXPECT_EQ(d->uid, ++uid) << r.kind;
    EXPECT_EQ(d->name, std::string("'") + r.kind);
    EXPECT_EQ(Valeur::find_type_from_name(d->name), d);
    EXPECT_TRUE(d->concrete);
    EXPECT_FALSE(d->leibniz);
    // Fatal, unlike the other checks, because the next lines index entries 1 and 2 and would read
    // past the end of a shorter list.
    ASSERT_EQ(d->fathers.size(), 3u);
    EXPECT_EQ(d->fathers[1], s);
    EXPECT_EQ(d->fathers[2], d);
    // Identity, not equality: the sons share the very object held by 'scalar.
    EXPECT_TRUE(d->pospred.same_object(s->pospred));
    // The text before the kind is the same for each son; only the last word varies, as in "not yet
    // implemented on bint".
    EXPECT_EQ(Valeur::to_undef(d->xxxify),
              std::string("Type_scalar: undef_desc: not yet implemented on ") + r.kind);
    EXPECT_TRUE(holds(d, r.member)) << r.kind;
    EXPECT_FALSE(holds(d, r.stranger)) << r.kind;
    EXPECT_TRUE(holds(s, r.member)) << r.kind;
    EXPECT_TRUE(holds(d, d->empty)) << r.kind;
  }
  EXPECT_EQ(Valeur::to_undef(undef_desc->empty), "undef default value");
  EXPECT_TRUE(bool_desc->empty.same_object(Valeur::v_false));
  EXPECT_EQ(Valeur::to_int(int_desc->empty), 0);
  EXPECT_EQ(Valeur::to_bint(bint_desc->empty), 0);
  EXPECT_EQ(Valeur::to_symbol(symbol_desc->empty), "`Default");
  EXPECT_EQ(Valeur::to_string(string_desc->empty), "");
  EXPECT_EQ(Valeur::to_float(float_desc->empty), 0.0);
  // The default function acts as the identity here: 9 goes in and 9 comes out.
  EXPECT_EQ(Valeur::to_int(Valeur::to_funct(funct_desc->empty)->apply(mk_int(9))), 9);
}

TEST_F(TypeScalarTest, ScalarPredicateSeparatesCollections) {
  type_descriptor* s = Type_scalar::scalar_desc;
  // Opaque values of these two kinds count as scalars although neither kind has a row among the
  // concrete sons.
  EXPECT_TRUE(holds(s, Valeur::mk_opaque(Kind::Gmap, make_ref<Payload>())));
  EXPECT_TRUE(holds(s, Valeur::mk_opaque(Kind::Posgbf, make_ref<Payload>())));
  // An empty sequence is still a collection, so having no elements does not make it a scalar.
  EXPECT_FALSE(holds(s, Core_seq::make_seq({}, Type::monoidal_desc)));
  EXPECT_FALSE(holds(s, Valeur::mk_collection(Kind::Rec, make_ref<Payload>(), Type::newton_desc)));
}

}  // namespace
}  // namespace zel
