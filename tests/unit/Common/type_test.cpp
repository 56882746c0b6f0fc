// Tests of the type layer: the built-in hierarchy, registration, common ancestors, converters,
// derived and constrained types, the listing and the type builtins.
#include "Common/type.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "../support.hpp"
#include "Common/channel.hpp"
#include "Scalar/type_scalar.hpp"
#include "Seq/core_seq.hpp"
#include "Vm/environnement.hpp"
#include "dispatch_sig.hpp"

namespace zel {
namespace {

using Valeur::mk_int;
using Valeur::mk_string;
using Valeur::to_bool;

// Host stand-ins for the builtins the type layer reaches through forward slots, over the
// sequences of this file's fixture kinds.
zel_value stand_in_val2bool(const zel_value& v) { return Valeur::is_bool(v) ? v : Valeur::v_true; }
// The casts are unchecked, so the argument must be a collection whose content is a seq_content, as
// the fixture kinds build them.
zel_value stand_in_size(const zel_value& v) {
  return mk_int(static_cast<int64_t>(
      static_cast<const seq_content&>(*static_cast<const collection_payload*>(v.cell())->content)
          .a.size()));
}
// Folds from the right: elements a, b with start z give f(a, f(b, z)), and an empty collection
// gives z.
zel_value stand_in_fold(const zel_value& f, const zel_value& z, const zel_value& c) {
  const auto& a =
      static_cast<const seq_content&>(*static_cast<const collection_payload*>(c.cell())->content).a;
  zel_value acc = z;
  // The index is unsigned, so it is tested before being decremented; the loop ends after index 0
  // without using a wrapped value.
  for (size_t i = a.size(); i-- > 0;) acc = Valeur::app_2(Valeur::to_funct(f), a[i], acc);
  return acc;
}
zel_value stand_in_compare(const zel_value& a, const zel_value& b) {
  try {
    return mk_int(struct_compare(a, b));
  } catch (const FunctionalValue&) {
    // Functions have no structural order. Answering one, a nonzero result, makes them count as
    // different instead of raising.
    return Valeur::v_one;
  }
}

// The exception's message and what was written to each stream, kept apart because the tests
// compare them separately.
struct Raised {
  std::string msg, out, err;
};
// Runs f, which must raise the language error, with both streams captured.
Raised raised(const std::function<void()>& f) {
  Raised r;
  bool thrown = false;
  test::Captured c = test::capture([&] {
    // Only the language error is caught; another exception type leaves this helper and fails the
    // test.
    try {
      f();
    } catch (const Global::Erreur& e) {
      thrown = true;
      r.msg = e.msg;
    }
  });
  // Does not stop the test: the caller then compares an empty message, which fails as well.
  EXPECT_TRUE(thrown) << "no language error";
  r.out = c.out;
  r.err = c.err;
  return r;
}

// Lists are compared by name, which keeps the order visible and makes a mismatch readable.
std::vector<std::string> names(const std::vector<type_descriptor*>& l) {
  std::vector<std::string> r;
  for (auto* t : l) r.push_back(t->name);
  return r;
}

type_descriptor* T(const std::string& name) { return Valeur::find_type_from_name(name); }

class TypeTest : public ::testing::Test {
 protected:
  // Fixture kinds: 'tyseq and 'tyring below 'monoidal, 'tyset below 'collection.
  static inline type_descriptor *seq_t = nullptr, *ring_t = nullptr, *set_t = nullptr;

  // Builds a concrete collection kind in two steps: the descriptor is registered first, then its
  // fields are filled in, since the predicate, maker, converter and empty value all refer to the
  // descriptor itself.
  static type_descriptor* fixture_kind(const std::string& name, type_descriptor* father, Kind k) {
    // The registry outlives the suite, so an existing type is reused. For an unknown name the
    // lookup yields null, which is_registered is handed here.
    if (Type::is_registered(Type::find_type_or_quoted(name))) return T(name);
    // The leibniz flag is inherited: true for the two kinds below 'monoidal, false for the one
    // below 'collection.
    type_descriptor* d = Type::new_descriptor(name, {father}, true, father->leibniz);
    Type::create_type(d);
    d->predicate = Type::wrap_pred([d](const zel_value& v) { return Type::coll_pred(d, v); });
    d->empty = Valeur::mk_collection(k, make_ref<seq_content>(), d);
    // Positions of the fixture kinds are ints; the extension test relies on this to have a string
    // position refused.
    d->pospred = Type::wrap_pred(Valeur::is_int);
    // Takes (position, value) pairs and keeps the values in the order given, ignoring the
    // positions. Index 1 is read without a check, so each pair needs two elements.
    d->make = [d, k](const std::vector<zel_value>& pairs) {
      std::vector<zel_value> values;
      for (const zel_value& p : pairs) values.push_back(Core_seq::elements(p)[1]);
      return Valeur::mk_collection(k, make_ref<seq_content>(std::move(values)), d);
    };
    // Converts by retyping the value, with its contents kept.
    d->xxxify = Valeur::fun_1([d](const zel_value& v) { return Valeur::change_type(d, v); });
    return d;
  }

  static void SetUpTestSuite() {
    test::init_units();
    // Another suite in the same process may have set up these types already, so they are entered
    // only if absent. The fixtures come last because their fathers must exist.
    if (!Type::find_type_or_quoted("any")) Type::entry();
    if (!Type::find_type_or_quoted("scalar")) Type_scalar::entry();
    // The order of these three calls matters: the registration checks expect 'tyset to precede
    // 'tyring, and 'tyring to precede 'tyseq, in lists that put the newest first.
    seq_t = fixture_kind("'tyseq", Type::monoidal_desc, Kind::Seq);
    ring_t = fixture_kind("'tyring", Type::monoidal_desc, Kind::Ring);
    set_t = fixture_kind("'tyset", Type::collection_desc, Kind::Set);
  }

  void SetUp() override {
    saved_ = {Dispatch_sig::slot_val2bool, Dispatch_sig::slot_size, Dispatch_sig::slot_fold,
              Dispatch_sig::slot_compareZelVal};
    Dispatch_sig::slot_val2bool = stand_in_val2bool;
    Dispatch_sig::slot_size = stand_in_size;
    Dispatch_sig::slot_fold = stand_in_fold;
    Dispatch_sig::slot_compareZelVal = stand_in_compare;
  }
  void TearDown() override {
    Dispatch_sig::slot_val2bool = saved_.val2bool;
    Dispatch_sig::slot_size = saved_.size;
    Dispatch_sig::slot_fold = saved_.fold;
    Dispatch_sig::slot_compareZelVal = saved_.compare;
  }

  static zel_value set_value() {
    return Valeur::mk_collection(Kind::Set, make_ref<seq_content>(), set_t);
  }
  static zel_value seq(std::vector<zel_value> elems) {
    return Core_seq::make_seq(std::move(elems), seq_t);
  }
  // Asks the descriptor's own predicate, not the one bound to the type's name in the environment.
  static bool holds(type_descriptor* t, const zel_value& v) {
    return to_bool(Valeur::to_funct(t->predicate)->apply(v));
  }

 private:
  struct {
    Dispatch_sig::val2bool_fn val2bool;
    Dispatch_sig::size_fn size;
    Dispatch_sig::fold_fn fold;
    Dispatch_sig::compareZelVal_fn compare;
  } saved_{};
};

TEST_F(TypeTest, BuiltInAbstractTypes) {
  struct Row {
    const char* name;
    int uid;
    std::vector<std::string> fathers;
    bool leibniz;
  };
  // Each fathers list runs from the root down to the type itself. Thus 'monoidal names 'leibniz as
  // well as the more distant 'collection and 'any.
  const Row rows[] = {
      {"'any", 0, {"'any"}, false},
      {"'collection", 1, {"'any", "'collection"}, false},
      {"'leibniz", 2, {"'any", "'collection", "'leibniz"}, true},
      {"'newton", 3, {"'any", "'collection", "'newton"}, false},
      {"'monoidal", 4, {"'any", "'collection", "'leibniz", "'monoidal"}, true},
  };
  for (const Row& r : rows) {
    type_descriptor* d = T(r.name);
    EXPECT_EQ(d->uid, r.uid) << r.name;
    EXPECT_EQ(names(d->fathers), r.fathers) << r.name;
    EXPECT_FALSE(d->concrete) << r.name;
    EXPECT_EQ(d->leibniz, r.leibniz) << r.name;
    // An abstract type has no empty value; the field holds an undef whose text names the type.
    EXPECT_EQ(Valeur::to_undef(d->empty),
              std::string("dummy for empty field in type descriptor ") + r.name);
  }
  // Sons, newest first: the built-in sons are the oldest, so they end each list.
  auto tail = [](type_descriptor* d, size_t n) {
    // Only the last n names are compared, as other tests add sons to the same types; std::min
    // keeps the start of the range inside a shorter list.
    std::vector<std::string> s = names(d->sons);
    return std::vector<std::string>(s.end() - static_cast<long>(std::min(n, s.size())), s.end());
  };
  // Sons include indirect descendants: 'monoidal is below 'leibniz and still appears under 'any.
  EXPECT_EQ(tail(T("'any"), 4),
            (std::vector<std::string>{"'monoidal", "'newton", "'leibniz", "'collection"}));
  EXPECT_EQ(tail(T("'collection"), 3),
            (std::vector<std::string>{"'monoidal", "'newton", "'leibniz"}));
  EXPECT_EQ(tail(T("'leibniz"), 1), (std::vector<std::string>{"'monoidal"}));
  // Predicates of the abstract types on a monoidal and a newtonian collection.
  zel_value s = seq({}), set = set_value();
  EXPECT_TRUE(holds(T("'any"), mk_int(1)));
  EXPECT_TRUE(holds(T("'collection"), set));
  EXPECT_FALSE(holds(T("'collection"), mk_int(1)));
  EXPECT_TRUE(holds(T("'leibniz"), s));
  EXPECT_FALSE(holds(T("'leibniz"), set));
  // The fixture's set type is registered below 'collection alone, so this answer does not come
  // from its fathers list.
  EXPECT_TRUE(holds(T("'newton"), set));
  EXPECT_TRUE(holds(T("'monoidal"), s));
  EXPECT_FALSE(holds(T("'monoidal"), set));
  // Registration: a new type is its fathers' newest son and ends its own fathers list.
  EXPECT_EQ(names(seq_t->fathers),
            (std::vector<std::string>{"'any", "'collection", "'leibniz", "'monoidal", "'tyseq"}));
  // Gives the index of a son. Relative positions are compared, because later registrations shift
  // the absolute ones.
  auto pos = [](type_descriptor* d, type_descriptor* son) {
    return std::find(d->sons.begin(), d->sons.end(), son) - d->sons.begin();
  };
  EXPECT_LT(pos(Type::any_desc, set_t), pos(Type::any_desc, ring_t));
  EXPECT_LT(pos(Type::any_desc, ring_t), pos(Type::any_desc, seq_t));
  EXPECT_LT(pos(Type::monoidal_desc, ring_t), pos(Type::monoidal_desc, seq_t));
}

TEST_F(TypeTest, ListingLines) {
  std::string out = test::capture([] { Type::listing(Channel::out()); }).out;
  // The name is padded to eight characters and followed by a space: "'any" gets four spaces of
  // padding and then the fifth.
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), "\tabstract type  'any     \tderives from 'any \n");
  EXPECT_NE(
      out.find("\tabstract type  'monoidal \tderives from 'any 'collection 'leibniz 'monoidal \n"),
      std::string::npos);
  // The last name in the line is the type itself, since its fathers list ends with it.
  EXPECT_EQ(
      Type::type_line(seq_t),
      "\tconcrete type  'tyseq   \tderives from 'any 'collection 'leibniz 'monoidal 'tyseq \n");
  // One line per registered type, whichever types other tests have added so far.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), Type::number_defined());
  // Ascending uid order: 'collection right after 'any.
  EXPECT_EQ(out.find("'collection"), out.find('\n') + 17);
}

TEST_F(TypeTest, Commontype) {
  // The parent may be named with or without its leading quote; both calls derive from the same
  // type.
  type_descriptor* c1 = Type::create_new_color("TyCom1", "tyseq");
  type_descriptor* c2 = Type::create_new_color("TyCom2", "'tyseq");
  struct Row {
    type_descriptor *a, *b;
    const char* common;
  };
  // The answer is the nearest shared ancestor. Two types derived from 'tyseq meet there, a derived
  // type and 'tyring meet one level higher, and an int type shares only the root with a sequence.
  // A type compared with itself gives itself.
  const Row rows[] = {
      {seq_t, ring_t, "'monoidal"},
      {seq_t, seq_t, "'tyseq"},
      {ring_t, seq_t, "'monoidal"},
      {seq_t, set_t, "'collection"},
      {c1, c2, "'tyseq"},
      {c1, ring_t, "'monoidal"},
      {Type_scalar::int_desc, seq_t, "'any"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Type::commontype(r.a, r.b)->name, r.common) << r.a->name << " " << r.b->name;
  // Two roots: the message on standard error, both types on standard output.
  type_descriptor* root = Type::create_type(Type::new_descriptor("'tyroot", {}, false, false));
  Raised e = raised([&] { Type::commontype(root, seq_t); });
  EXPECT_EQ(e.msg, "Error: 'tyroot and 'tyseq does not have a commonn ancestor !!!");
  EXPECT_EQ(e.err, e.msg + "\n");
  // The two types are shown in argument order.
  EXPECT_EQ(e.out, Type::type_line(root) + Type::type_line(seq_t));
  // Takes the second root out of the registry again, so it does not stay behind for other tests.
  Type::remove_type(root);
}

TEST_F(TypeTest, Converters) {
  // An abstract type has no representation to convert to, so its converter raises and names both
  // types.
  Raised e =
      raised([] { Valeur::to_funct(Environnement::get_var("'leibnizify"))->apply(mk_int(3)); });
  EXPECT_EQ(e.msg, "Error: 'leibnizifycannot translate a int into the abstract type 'leibniz");
  e = raised([] { Valeur::to_funct(Type::xxxify_dummy("'tyseq"))->apply(mk_int(3)); });
  EXPECT_EQ(e.msg, "Error: function 'tyseqify not defined");
  // A derived type's converter goes through its parent's and retypes the result.
  type_descriptor* c = Type::create_new_color("TyConv", "tyseq");
  // The converter is bound in the environment under the type's name followed by "ify".
  zel_value r = Valeur::to_funct(Environnement::get_var("TyConvify"))->apply(seq({mk_int(1)}));
  EXPECT_EQ(Valeur::collection_type(r), c);
  // The single element survives the change of type.
  EXPECT_EQ(Core_seq::elements(r).size(), 1u);
}

TEST_F(TypeTest, DerivedType) {
  // Deriving under an unused name must give no warning, unlike the case at the end of this test.
  test::Captured c = test::capture([] { Type::create_new_color("TyDer", "tyseq"); });
  EXPECT_EQ(c.err, "");
  type_descriptor* d = T("TyDer");
  EXPECT_TRUE(d->concrete);
  EXPECT_EQ(names(d->fathers).back(), "TyDer");
  // The parent's list is extended by the new type, which leaves the parent next to last.
  EXPECT_EQ(d->fathers[d->fathers.size() - 2], seq_t);
  // The empty value takes the new type but keeps the parent's kind, as the next check shows.
  EXPECT_EQ(Valeur::collection_type(d->empty), d);
  EXPECT_EQ(d->empty.kind(), Kind::Seq);
  zel_value pred = Environnement::get_var("TyDer");
  EXPECT_TRUE(to_bool(Valeur::to_funct(pred)->apply(d->empty)));
  // The relation goes one way: a plain parent value is not a value of the derived type.
  EXPECT_FALSE(to_bool(Valeur::to_funct(pred)->apply(seq({}))));
  EXPECT_TRUE(holds(seq_t, d->empty));  // a derived value is a value of its parent
  // The pair holds position 0 and value "a"; the result must have the derived type, not that of
  // the parent's maker.
  zel_value built = d->make({seq({mk_int(0), mk_string("a")})});
  EXPECT_EQ(Valeur::collection_type(built), d);
  EXPECT_EQ(Type::empty_from_type_name("TyDer").same_object(d->empty), true);
  // The environment already binds the name: a warning, and the predicate replaces the value.
  Environnement::addenv("TyDerHides", Environnement::var_mode::Impur, mk_int(0));
  c = test::capture([] { Type::create_new_color("TyDerHides", "tyseq"); });
  EXPECT_EQ(c.err, "Warning: type predicate TyDerHides hiddes a function with same name\n");
  // The int was replaced by a function, so the derivation went through despite the warning.
  EXPECT_TRUE(Valeur::is_funct(Environnement::get_var("TyDerHides")));
}

TEST_F(TypeTest, DerivedTypeErrors) {
  // Registered up front so that the last row meets a name already taken.
  Type::create_new_color("TyTwice", "tyseq");
  struct Row {
    const char *name, *parent, *msg;
    type_descriptor* shown;  // the type whose line follows the message on standard error
  };
  // In order: an abstract parent, a concrete parent that is no collection, an unknown parent and a
  // name in use. The unknown parent has no descriptor to show, hence the null.
  const Row rows[] = {
      {"TyE1", "collection", "Error: cannot derive type TyE1 from a non concrete type 'collection",
       T("'collection")},
      {"TyE2", "int", "Error: cannot derive type TyE2 from a non collection type 'int",
       Type_scalar::int_desc},
      {"TyE3", "nosuch", "Error: type  nosuch  is not a valid type to derive TyE3", nullptr},
      {"TyTwice", "tyseq", "Error: type  TyTwice  already defined.", T("TyTwice")},
  };
  // Taken after TyTwice was added; the same count at the end means that no refused derivation left
  // a type behind.
  int before = Type::number_defined();
  for (const Row& r : rows) {
    Raised e = raised([&] { Type::create_new_color(r.name, r.parent); });
    EXPECT_EQ(e.msg, r.msg);
    // Standard error carries the message on its own line, then the listing line of the type
    // concerned if there is one.
    EXPECT_EQ(e.err, e.msg + "\n" + (r.shown ? Type::type_line(r.shown) : ""));
  }
  EXPECT_EQ(Type::number_defined(), before);
  EXPECT_EQ(Type::find_type_or_quoted("TyE1"), nullptr);
}

TEST_F(TypeTest, FailedDerivationLeavesNoType) {
  // A parent whose empty value is not yet a collection: the retyping fails after registration.
  type_descriptor* p =
      Type::create_type(Type::new_descriptor("'tyhalf", {Type::collection_desc}, true, false));
  // Counted with the parent already registered, so the comparison concerns the failed child alone.
  int before = Type::number_defined();
  Raised e = raised([] { Type::create_new_color("TyHalf", "tyhalf"); });
  EXPECT_EQ(e.msg, "Error: collection TyHalf: cannot be subtyped (change_type)\n");
  EXPECT_EQ(Type::number_defined(), before);
  EXPECT_EQ(Type::find_type_or_quoted("TyHalf"), nullptr);
  // Searches by name, because the failed derivation returns no descriptor to look for.
  auto named_half = [](type_descriptor* t) { return t->name == "TyHalf"; };
  // The undo has to cover the sons lists as well as the registry: the parent's and, on the next
  // line, the root's.
  EXPECT_EQ(std::count_if(p->sons.begin(), p->sons.end(), named_half), 0);
  EXPECT_EQ(std::count_if(Type::any_desc->sons.begin(), Type::any_desc->sons.end(), named_half), 0);
  // With a real empty collection in the parent the same name can be derived, which shows that the
  // failed attempt left the name free.
  p->empty = Valeur::mk_collection(Kind::Set, make_ref<seq_content>(), p);
  EXPECT_EQ(Type::create_new_color("TyHalf", "tyhalf")->name, "TyHalf");
}

TEST_F(TypeTest, EmptyFromTypeName) {
  // The type's own empty value is returned, the same object for the quoted and the unquoted name.
  EXPECT_TRUE(Type::empty_from_type_name("tyseq").same_object(seq_t->empty));
  EXPECT_TRUE(Type::empty_from_type_name("'tyseq").same_object(seq_t->empty));
  // A known abstract type and an unknown name get the same message, with the name as the caller
  // wrote it.
  for (const char* name : {"collection", "nosuch"}) {
    Raised e = raised([&] { Type::empty_from_type_name(name); });
    EXPECT_EQ(e.msg, std::string("Error: identifier '") + name + "' is not a concrete type name");
    EXPECT_EQ(e.err, e.msg + "\n");
  }
}

TEST_F(TypeTest, SetColor) {
  type_descriptor* a = Type::create_new_color("TyCol1", "tyseq");
  type_descriptor* b = Type::create_new_color("TyCol2", "tyseq");
  // The first value takes on the type of the second. Both types derive from 'tyseq, so the change
  // is allowed.
  zel_value r = Type::_setColor_any_any(a->empty, b->empty);
  EXPECT_EQ(Valeur::collection_type(r), b);
  struct Row {
    zel_value x, y;
    const char* msg;
  };
  // A sequence cannot become a set, and a value that is no collection is refused on either side.
  const Row rows[] = {
      {seq({}), set_value(), "Type: set_color: incompatible type"},
      {mk_int(1), seq({}), "Type: set_color: waiting for two collections"},
      {seq({}), mk_int(1), "Type: set_color: waiting for two collections"},
  };
  for (const Row& row : rows) {
    Raised e = raised([&] { Type::_setColor_any_any(row.x, row.y); });
    EXPECT_EQ(e.msg, row.msg);
    EXPECT_EQ(e.err, e.msg + "\n");
  }
}

TEST_F(TypeTest, Extension) {
  // Wraps the pairs in a sequence and passes its payload by reference; the local value keeps the
  // payload alive during the call.
  auto ext = [](const std::string& name, std::vector<zel_value> pairs) {
    zel_value s = Core_seq::make_seq(std::move(pairs));
    return Type::_extension_string_seq(name, *static_cast<const collection_payload*>(s.cell()));
  };
  zel_value r = ext("tyseq", {seq({mk_int(0), mk_string("a")}), seq({mk_int(1), mk_string("b")})});
  EXPECT_EQ(Valeur::collection_type(r), seq_t);
  // Two pairs give two elements: the positions are not stored as contents.
  EXPECT_EQ(Core_seq::elements(r).size(), 2u);
  const std::string bad =
      "Error: extension: the (value, position) sequence is incorrect for building a tyseq";
  struct Row {
    std::string name;
    std::vector<zel_value> pairs;
    std::string msg;
  };
  // The malformed inputs are an element that is no sequence, a pair with one element, one with
  // three, and a string where the position should be an int. In the last row the first pair is
  // correct, so checking must go beyond it.
  const Row rows[] = {
      {"nosuch", {}, "Error: 'extension: unknown collection type 'nosuch'"},
      {"tyseq", {mk_int(0)}, bad},
      {"tyseq", {seq({mk_int(0)})}, bad},
      {"tyseq", {seq({mk_int(0), mk_int(1), mk_int(2)})}, bad},
      {"tyseq", {seq({mk_int(0), mk_int(1)}), seq({mk_string("p"), mk_int(1)})}, bad},
  };
  for (const Row& row : rows) {
    Raised e = raised([&] { ext(row.name, row.pairs); });
    EXPECT_EQ(e.msg, row.msg);
    EXPECT_EQ(e.err, e.msg + "\n");
  }
}

TEST_F(TypeTest, RaiseAndTry) {
  // A four-parameter handler: symbol, count, whole value, first element; its result then takes
  // the second element.
  std::vector<std::string> seen;
  // Turns each argument into a short text so that one comparison covers both their values and
  // their order; a sequence is noted as "seq" without its contents.
  auto record = [&seen](const zel_value& v) {
    seen.push_back(Valeur::is_int(v)      ? std::to_string(Valeur::to_int(v))
                   : Valeur::is_symbol(v) ? Valeur::to_symbol(v)
                   : Valeur::is_seq(v)    ? "seq"
                                          : "?");
  };
  zel_value handler = Valeur::fun_4(
      [&](const zel_value& s, const zel_value& n, const zel_value& v, const zel_value& x) {
        // The comma operator evaluates from left to right, so the log follows the parameter order.
        record(s), record(n), record(v), record(x);
        // The payload has two elements, which makes five arguments in total for a four-parameter
        // handler; the function returned here takes the fifth.
        return Valeur::fun_1([&](const zel_value& y) {
          record(y);
          return mk_string("handled");
        });
      });
  zel_value payload = seq({mk_int(10), mk_int(20)});
  zel_value body = Valeur::fun_1([&](const zel_value& u) -> zel_value {
    // The body is run by applying it to undef.
    EXPECT_TRUE(Valeur::is_undef(u));
    return Type::_raiseFct_symbol_any("`oops", payload);
  });
  zel_value r = Type::_tryFct_funct_funct(Valeur::to_funct(body), Valeur::to_funct(handler));
  EXPECT_EQ(Valeur::to_string(r), "handled");
  // Symbol, element count, the whole sequence, then its elements one by one.
  EXPECT_EQ(seen, (std::vector<std::string>{"`oops", "2", "seq", "10", "20"}));

  // A value that is no seq is the one argument, given twice.
  seen.clear();
  // Takes exactly the four arguments a single value produces, so its int result is final.
  zel_value h3 = Valeur::fun_4(
      [&](const zel_value& s, const zel_value& n, const zel_value& v, const zel_value& x) {
        record(s), record(n), record(v), record(x);
        return mk_int(0);
      });
  zel_value body2 = Valeur::fun_1(
      [](const zel_value&) -> zel_value { return Type::_raiseFct_symbol_any("`e", mk_int(7)); });
  Type::_tryFct_funct_funct(Valeur::to_funct(body2), Valeur::to_funct(h3));
  // The count is 1, and 7 appears both as the whole value and as the only element.
  EXPECT_EQ(seen, (std::vector<std::string>{"`e", "1", "7", "7"}));

  // A normal result is returned as is; other exceptions pass through.
  zel_value fine = Valeur::fun_1([](const zel_value&) { return mk_int(5); });
  // The handler would have given 0, so the 5 shows that it was not run.
  EXPECT_EQ(Valeur::to_int(Type::_tryFct_funct_funct(Valeur::to_funct(fine), Valeur::to_funct(h3))),
            5);
  // The explicit return type is needed: a lambda that only throws would be deduced as returning
  // void.
  zel_value failing =
      Valeur::fun_1([](const zel_value&) -> zel_value { throw Global::Erreur("boom"); });
  // Language errors are not raised through the symbol mechanism, so the handler must not intercept
  // them.
  EXPECT_THROW(Type::_tryFct_funct_funct(Valeur::to_funct(failing), Valeur::to_funct(h3)),
               Global::Erreur);
}

TEST_F(TypeTest, ConstraintPredicates) {
  using namespace Constraint;
  zel_value three = seq({mk_int(1), mk_int(2), mk_int(3)});
  zel_value mixed = seq({mk_int(1), mk_string("x"), mk_int(3)});
  Ref<constraint_tree> of_ints = leaf(typed(Type_scalar::int_desc));
  // Tests for an int first, because to_int raises on other values.
  zel_value is_one = Valeur::fun_1([](const zel_value& v) {
    return Valeur::mk_bool(Valeur::is_int(v) && Valeur::to_int(v) == 1);
  });
  struct Row {
    std::vector<constraint_elt> elts;
    zel_value v;
    bool holds;
  };
  // A list of alternatives holds as soon as one matches. A number after the guard is the required
  // size, and a guard must hold for every element: 1, "x", 3 fails "int" but passes "int or x".
  // The conjunction fails on 1, 2, 3 because 2 is an int but not one. A size of 3 does not let the
  // int 3 pass as a sequence.
  const Row rows[] = {
      {{constant(mk_int(1)), constant(mk_int(2))}, mk_int(2), true},
      {{constant(mk_int(1)), constant(mk_int(2))}, mk_int(3), false},
      {{typed(seq_t, {}, 3)}, three, true},
      {{typed(seq_t, {}, 3)}, seq({mk_int(1)}), false},
      {{typed(seq_t, {}, 3)}, mk_int(3), false},
      {{typed(seq_t, of_ints)}, three, true},
      {{typed(seq_t, of_ints)}, mixed, false},
      {{typed(seq_t, negation(of_ints))}, seq({mk_string("a")}), true},
      {{typed(seq_t, disj(of_ints, leaf(constant(mk_string("x")))))}, mixed, true},
      {{typed(seq_t, conj(of_ints, leaf(named("one", is_one))))}, three, false},
      {{named("one", is_one)}, mk_int(1), true},
  };
  int n = 0;
  // A new name per row keeps the declarations from colliding in the shared registry.
  for (const Row& r : rows) {
    std::string name = "TyK" + std::to_string(n++);
    // Declaration comes in two steps: a dummy that is abstract and has a placeholder for its empty
    // value, then the update that gives it its real predicate.
    type_descriptor* d = Type::create_dummy_constraint(name);
    EXPECT_FALSE(d->concrete);
    EXPECT_EQ(Valeur::to_undef(d->empty), "transient dummy in type creation " + name);
    Type::update_new_cstrt_node({}, d, name, r.elts);
    // Looks the predicate up by name, which shows that the update also binds it in the
    // environment.
    EXPECT_EQ(to_bool(Valeur::to_funct(Environnement::get_var(name))->apply(r.v)), r.holds) << name;
  }
  // A named predicate giving no bool is a type error; a name left unresolved fails when reached.
  zel_value not_bool = Valeur::fun_1([](const zel_value&) { return mk_int(1); });
  Raised e = raised([&] { Type::satisfies(named("f", not_bool), mk_int(1)); });
  // A search limited to position 0 means "starts with"; the printed value that follows is left out
  // of the comparison.
  EXPECT_EQ(e.msg.rfind("Error: expect a bool and got :", 0), 0u);
  e = raised([] { Type::satisfies(unresolved("Later"), mk_int(1)); });
  EXPECT_EQ(e.msg, "Type: build_constraint: variable Later undefined.");
}

TEST_F(TypeTest, ConstraintGroup) {
  using namespace Constraint;
  // K1 = 1 | [K2] tyseq ; K2 = "s" | K1, with the names of the group resolved through the pairs.
  std::vector<constraint_elt> k1 = {typed(seq_t, leaf(unresolved("TyG2"))), constant(mk_int(1))};
  std::vector<constraint_elt> k2 = {unresolved("TyG1"), constant(mk_string("s"))};
  // Every name used must be among those being declared; the check looks inside guards as well as
  // at the alternatives themselves.
  EXPECT_TRUE(Type::check_unknown_names_lcstrt({"TyG1", "TyG2"}, k1));
  EXPECT_FALSE(Type::check_unknown_names_lcstrt({"TyG1"}, k1));  // the name inside the guard
  EXPECT_FALSE(Type::check_unknown_names_lcstrt({"TyG2"}, k2));
  EXPECT_TRUE(Type::check_no_double({"TyG1", "TyG2"}));
  // One repeated name is enough for a refusal, even when the two are not adjacent.
  EXPECT_FALSE(Type::check_no_double({"TyG1", "TyG2", "TyG1"}));
  // Both descriptors are created before either is updated, so each name has something to resolve
  // to.
  type_descriptor* d1 = Type::create_dummy_constraint("TyG1");
  type_descriptor* d2 = Type::create_dummy_constraint("TyG2");
  Type::type_pairs pairs = {{"TyG1", d1}, {"TyG2", d2}};
  Type::update_new_cstrt_node(pairs, d1, "TyG1", k1);
  Type::update_new_cstrt_node(pairs, d2, "TyG2", k2);
  // The element "s" is the constant of the second type. The inner sequence satisfies that type
  // through the first one, because its own element 1 is accepted in the same way.
  EXPECT_TRUE(holds(d1, seq({mk_string("s"), seq({mk_int(1)})})));
  // The 2 is neither "s" nor 1 nor a sequence, so the guard fails.
  EXPECT_FALSE(holds(d1, seq({mk_int(2)})));
  EXPECT_TRUE(holds(d2, mk_int(1)));
  // The replacement reaches into the guard: the unresolved name there becomes a typed leaf that
  // points to the second descriptor.
  auto resolved = Type::replaceDico_unknown_type(pairs, k1);
  EXPECT_EQ(resolved[0].guard->leaf.tag, constraint_elt::Tag::Typed);
  EXPECT_EQ(resolved[0].guard->leaf.type, d2);
  // A constraint type is placed directly below 'any, although its alternatives mention sequences.
  EXPECT_EQ(Type::type_line(d1), "\tabstract type  TyG1     \tderives from 'any TyG1 \n");
}

TEST_F(TypeTest, FailedConstraintLeavesNoType) {
  int before = Type::number_defined();
  type_descriptor* d = Type::create_dummy_constraint("TyLost");
  // The pairs are empty, so the name cannot be resolved; the update must then undo the earlier
  // declaration before the exception leaves it.
  EXPECT_THROW(Type::update_new_cstrt_node({}, d, "TyLost", {Constraint::unresolved("Nowhere")}),
               Not_found);
  EXPECT_FALSE(Type::is_registered(d));
  EXPECT_EQ(Type::find_type_or_quoted("TyLost"), nullptr);
  EXPECT_EQ(Type::number_defined(), before);
  // The dummy was entered among the sons of 'any when declared and must be gone from there too.
  EXPECT_EQ(std::count(Type::any_desc->sons.begin(), Type::any_desc->sons.end(), d), 0);
  // The name can be declared again.
  type_descriptor* again = Type::create_dummy_constraint("TyLost");
  // A full second declaration under the same name, up to a working predicate, shows that nothing
  // of the first one blocks it.
  Type::update_new_cstrt_node({}, again, "TyLost", {Constraint::constant(mk_int(4))});
  EXPECT_TRUE(holds(again, mk_int(4)));
}

TEST_F(TypeTest, CollectionFieldAccessors) {
  zel_value s = seq({});
  // The name is returned with its leading quote, as registered.
  EXPECT_EQ(Valeur::to_string(Type::collection_name(s)), "'tyseq");
  // These accessors hand out the descriptor's own fields, so identity is compared, not equality.
  EXPECT_TRUE(Type::empty_from_coll(s).same_object(seq_t->empty));
  EXPECT_TRUE(Type::predicate_from_coll(s).same_object(seq_t->predicate));
  EXPECT_TRUE(Type::pospredicate_from_coll(s).same_object(seq_t->pospred));
  // Shown with the name accessor: a value that is no collection has no descriptor to read from,
  // and the error names the value's type.
  EXPECT_EQ(raised([] { Type::collection_name(mk_int(1)); }).msg,
            "Error: internal: collection_type: value of type int is not a collection");
}

}  // namespace
}  // namespace zel
