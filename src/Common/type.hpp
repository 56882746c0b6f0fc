// Type: the type descriptors of the language, their hierarchy and registration, derived
// (colour) and constrained types, the type listing, and the builtins of the type layer.
//
// Hierarchy invariant: a registered descriptor's `fathers` holds the descriptor itself and all
// its ancestors in ascending uid order (itself last), and the descriptor is in the `sons` of
// each of those ancestors, newest first. Every registration goes through `create_type`, which
// keeps the type-name table of the value layer and this unit's mirror of it in step; the mirror
// gives the listing, the count and the table's visiting order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Common/rc.hpp"
#include "Common/type_descriptor.hpp"
#include "Common/valeur.hpp"

namespace zel {

class Channel;
struct constraint_tree;

// One alternative of a constrained type.
struct constraint_elt {
  enum class Tag : uint8_t {
    Constant = 0,    // value: v equals it in the value order
    Named = 1,       // name, value: a predicate function giving a bool
    Typed = 2,       // type, guard, size: a member of the type, of that size, every element
                     // satisfying the guard
    Unresolved = 3,  // name, guard, size: a type name still to be resolved
  };
  Tag tag = Tag::Constant;
  zel_value value;
  std::string name;
  type_descriptor* type = nullptr;
  Ref<constraint_tree> guard;  // null when absent
  std::optional<int> size;
};

// A guard: a formula over alternatives.
struct constraint_tree : RcObj {
  enum class Tag : uint8_t { Leaf = 0, Not = 1, And = 2, Or = 3 };
  Tag tag = Tag::Leaf;
  constraint_elt leaf;               // Leaf
  Ref<constraint_tree> left, right;  // Not: left; And, Or: both
};

namespace Constraint {
constraint_elt constant(zel_value c);
constraint_elt named(std::string name, zel_value f);
constraint_elt typed(type_descriptor* t, Ref<constraint_tree> guard = {},
                     std::optional<int> size = std::nullopt);
constraint_elt unresolved(std::string name, Ref<constraint_tree> guard = {},
                          std::optional<int> size = std::nullopt);
Ref<constraint_tree> leaf(constraint_elt e);
Ref<constraint_tree> negation(Ref<constraint_tree> t);
Ref<constraint_tree> conj(Ref<constraint_tree> a, Ref<constraint_tree> b);
Ref<constraint_tree> disj(Ref<constraint_tree> a, Ref<constraint_tree> b);
}  // namespace Constraint

namespace Type {

void entry();

// --- The built-in abstract types (set by `entry`) --------------------------------------------
extern type_descriptor* any_desc;
extern type_descriptor* collection_desc;
extern type_descriptor* leibniz_desc;
extern type_descriptor* newton_desc;
extern type_descriptor* monoidal_desc;

// --- Defaults of abstract and provisional descriptors ----------------------------------------
// The placeholder builder: raises "Internal error: make not defined in type descriptor".
zel_value make_dummy(const std::vector<zel_value>& pairs);
// Function values raising the "not defined in type descriptor" errors.
extern zel_value pred_dummy;
extern zel_value pospred_dummy;
// The placeholder converter of a type: reports "Error: function NAMEify not defined".
zel_value xxxify_dummy(const std::string& name);
// Position predicates for the kinds' type units: the forward functions of the kind predicates.
extern zel_value int_pospred;     // sequences, rings, bags and other integer-indexed kinds
extern zel_value string_pospred;  // records
extern zel_value posgbf_pospred;  // group-based fields
extern zel_value acell_pospred;   // abstract chains
extern zel_value ncell_pospred;   // quasi-manifolds
// An unregistered descriptor with the next uid, the given fathers (as declared) and the
// defaults: the predicate, make and position predicate above, an undef empty value
// "dummy for empty field in type descriptor NAME" and the placeholder converter.
type_descriptor* new_descriptor(std::string name, std::vector<type_descriptor*> fathers,
                                bool concrete, bool leibniz);

// --- Registration and lookup ------------------------------------------------------------------
// Registers d (its fathers and sons as declared) and completes the hierarchy; returns d.
type_descriptor* create_type(type_descriptor* d);
int get_new_uid();
// A host predicate (value -> bool) as a function value returning a bool value.
template <class P>
zel_value wrap_pred(P p) {
  return Valeur::fun_1([p = std::move(p)](const zel_value& v) { return Valeur::mk_bool(p(v)); });
}
// Builds d's converter and binds it under d's name followed by "ify".
void make_xxxify(type_descriptor* d);
// The descriptor under name, else under the quoted name; null when neither exists.
type_descriptor* find_type_or_quoted(const std::string& name);
zel_value empty_from_type_name(const std::string& name);
int number_defined();
// The type table's (name, descriptor) bindings in the table's visiting order.
std::vector<std::pair<std::string, type_descriptor*>> table_entries();
// Unregisters a half-made descriptor: out of the type table and of every hierarchy list, so
// that its name can be declared again. No effect on a descriptor that is not registered.
void remove_type(type_descriptor* d);
bool is_registered(const type_descriptor* d);

bool is_subtype(const type_descriptor* a, const type_descriptor* b);  // a among b's fathers
bool coll_pred(const type_descriptor* d, const zel_value& v);
bool coll_type_pred(const type_descriptor* t);
bool is_leibniz(const zel_value& v);
bool is_newton(const zel_value& v);
zel_value collection_name(const zel_value& v);
zel_value pospredicate_from_coll(const zel_value& v);
zel_value empty_from_coll(const zel_value& v);
zel_value predicate_from_coll(const zel_value& v);
type_descriptor* commontype(type_descriptor* a, type_descriptor* b);
bool check_no_double(const std::vector<std::string>& names);
// Checks the (position, value) pairs of an extension; raises the extension error on the first
// pair that is not a two-element seq whose position passes pospred.
void check_vplist(const std::string& name, const zel_value& pospred,
                  const std::vector<zel_value>& pairs);

// --- Printing ---------------------------------------------------------------------------------
// "\t%s type  %s \tderives from %a\n" for d.
std::string type_line(const type_descriptor* d);
void prftype(Channel& c, const type_descriptor* d);
void prtype(const type_descriptor* d);
void listing(Channel& c);

// --- Declarations -----------------------------------------------------------------------------
using type_pairs = std::vector<std::pair<std::string, type_descriptor*>>;
type_descriptor* create_new_color(const std::string& name, const std::string& parent_name);
type_descriptor* create_dummy_constraint(const std::string& name);
bool check_unknown_names_lcstrt(const std::vector<std::string>& names,
                                const std::vector<constraint_elt>& elts);
bool check_unknown_names_cstrt_tree(const std::vector<std::string>& names,
                                    const Ref<constraint_tree>& t);
// Resolves every name still to be resolved through pairs; `Not_found` for a name without pair.
std::vector<constraint_elt> replaceDico_unknown_type(const type_pairs& pairs,
                                                     const std::vector<constraint_elt>& elts);
Ref<constraint_tree> replaceDico_unknown_type_cstrt_tree(const type_pairs& pairs,
                                                         const Ref<constraint_tree>& t);
bool satisfies(const constraint_elt& e, const zel_value& v);
bool build_constraint_pred_tree(const Ref<constraint_tree>& t, const zel_value& v);
// Completes a constrained type: its predicate, bound under name. On failure the provisional
// descriptor is unregistered before the error goes on.
type_descriptor* update_new_cstrt_node(const type_pairs& pairs, type_descriptor* d,
                                       const std::string& name,
                                       const std::vector<constraint_elt>& elts);

// --- Builtin implementations ------------------------------------------------------------------
zel_value _setColor_any_any(const zel_value& a, const zel_value& b);
zel_value _extension_string_seq(const std::string& name, const collection_payload& pairs);
// Never returns: throws the language exception (s, v).
zel_value _raiseFct_symbol_any(const std::string& s, const zel_value& v);
zel_value _tryFct_funct_funct(Fn* body, Fn* handler);
zel_value _posgbfPredicate_posgbf(const Ref<Payload>&);
zel_value _posgbfPredicate_any(const zel_value&);


}  // namespace Type
}  // namespace zel
