// Type_scalar: the type descriptors of the scalar kinds ('scalar and its eight concrete sons).
#include "Scalar/type_scalar.hpp"

#include "Common/type.hpp"

namespace zel::Type_scalar {

// Builds the descriptors for non-collection values and publishes them through these globals, which
// stay null until entry runs. It creates the abstract parent first, then passes each concrete
// kind's test and default value to scalar_son, which fills in the rest from the parent.
// Type::any_desc has to be set before entry, because its pointer is copied into the parent's
// fathers.
type_descriptor* scalar_desc = nullptr;
type_descriptor* undef_desc = nullptr;
type_descriptor* bool_desc = nullptr;
type_descriptor* int_desc = nullptr;
type_descriptor* bint_desc = nullptr;
type_descriptor* symbol_desc = nullptr;
type_descriptor* string_desc = nullptr;
type_descriptor* funct_desc = nullptr;
type_descriptor* float_desc = nullptr;

namespace {

// A concrete scalar type under 'scalar, sharing its builder and position predicate; the
// converter is an undef value naming the missing conversion.
type_descriptor* scalar_son(const char* kind, bool (*test)(const zel_value&), zel_value empty) {
  auto* d = new type_descriptor;
  d->uid = Type::get_new_uid();
  // The quote is added here, so callers pass the bare kind: "int" gives the name "'int".
  d->name = std::string("'") + kind;
  d->predicate = Type::wrap_pred(test);
  d->fathers = {scalar_desc};
  d->concrete = true;
  d->leibniz = false;
  d->empty = std::move(empty);
  // Reads through scalar_desc, so a son built before the parent would dereference null. The
  // inherited make ignores its arguments and returns an undef value.
  d->make = scalar_desc->make;
  d->pospred = scalar_desc->pospred;
  d->xxxify =
      Valeur::mk_undef(std::string("Type_scalar: undef_desc: not yet implemented on ") + kind);
  return Type::create_type(d);
}

}  // namespace

void entry() {
  Global::register_version("$RCSfile: type_scalar.cpp,v $", "$Revision: 1.4 $",
                           "$Date: 2005-11-23 11:10:57 $");
  auto* s = new type_descriptor;
  s->uid = Type::get_new_uid();
  s->name = "'scalar";
  // Defined by exclusion: whatever is not a collection passes, undef included if is_collection
  // rejects it.
  s->predicate = Type::wrap_pred([](const zel_value& v) { return !Valeur::is_collection(v); });
  s->fathers = {Type::any_desc};
  s->concrete = false;
  s->leibniz = false;
  s->empty = Valeur::mk_undef("Scalar empty value = scalar default value");
  s->make = [](const std::vector<zel_value>&) {
    return Valeur::mk_undef("Scalar make not available: what does this mean?");
  };
  s->pospred = Valeur::mk_undef("Scalar pospredicate not available: what does this mean?");
  s->xxxify = Valeur::mk_undef("Scalar xxxify not available: what does this mean?");
  // Must come before the scalar_son calls, which read this global rather than take the parent as
  // an argument.
  scalar_desc = Type::create_type(s);

  undef_desc = scalar_son("undef", Valeur::is_undef, Valeur::mk_undef("undef default value"));
  bool_desc = scalar_son("bool", Valeur::is_bool, Valeur::v_false);
  int_desc = scalar_son("int", Valeur::is_int, Valeur::v_zero);
  bint_desc = scalar_son("bint", Valeur::is_bint, Valeur::mk_bint(0));
  symbol_desc = scalar_son("symbol", Valeur::is_symbol, Valeur::mk_symbol("`Default"));
  string_desc = scalar_son("string", Valeur::is_string, Valeur::mk_string(""));
  // The default function is the identity, so applying it returns its argument unchanged.
  funct_desc =
      scalar_son("funct", Valeur::is_funct, Valeur::fun_1([](const zel_value& x) { return x; }));
  float_desc = scalar_son("float", Valeur::is_float, Valeur::mk_float(0.0));
}

}  // namespace zel::Type_scalar
