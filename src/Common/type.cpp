// Type: the type descriptors of the language, their hierarchy and registration, derived
// (colour) and constrained types, the type listing, and the builtins of the type layer.
#include "Common/type.hpp"

#include <algorithm>

#include "Common/channel.hpp"
#include "Libs/hash.hpp"
#include "Seq/core_seq.hpp"
#include "Vm/environnement.hpp"
#include "dispatch_sig.hpp"

namespace zel {

// --- Constraint constructors ------------------------------------------------------------------
namespace Constraint {

constraint_elt constant(zel_value c) {
  constraint_elt e;
  e.tag = constraint_elt::Tag::Constant;
  e.value = std::move(c);
  return e;
}
constraint_elt named(std::string name, zel_value f) {
  constraint_elt e;
  e.tag = constraint_elt::Tag::Named;
  e.name = std::move(name);
  e.value = std::move(f);
  return e;
}
constraint_elt typed(type_descriptor* t, Ref<constraint_tree> guard, std::optional<int> size) {
  constraint_elt e;
  e.tag = constraint_elt::Tag::Typed;
  e.type = t;
  e.guard = std::move(guard);
  e.size = size;
  return e;
}
constraint_elt unresolved(std::string name, Ref<constraint_tree> guard, std::optional<int> size) {
  constraint_elt e;
  e.tag = constraint_elt::Tag::Unresolved;
  e.name = std::move(name);
  e.guard = std::move(guard);
  e.size = size;
  return e;
}

static Ref<constraint_tree> node(constraint_tree::Tag tag, Ref<constraint_tree> a,
                                 Ref<constraint_tree> b) {
  Ref<constraint_tree> t = make_ref<constraint_tree>();
  t->tag = tag;
  t->left = std::move(a);
  t->right = std::move(b);
  return t;
}
Ref<constraint_tree> leaf(constraint_elt e) {
  Ref<constraint_tree> t = make_ref<constraint_tree>();
  t->tag = constraint_tree::Tag::Leaf;
  t->leaf = std::move(e);
  return t;
}
Ref<constraint_tree> negation(Ref<constraint_tree> t) {
  return node(constraint_tree::Tag::Not, std::move(t), {});
}
Ref<constraint_tree> conj(Ref<constraint_tree> a, Ref<constraint_tree> b) {
  return node(constraint_tree::Tag::And, std::move(a), std::move(b));
}
Ref<constraint_tree> disj(Ref<constraint_tree> a, Ref<constraint_tree> b) {
  return node(constraint_tree::Tag::Or, std::move(a), std::move(b));
}

}  // namespace Constraint

namespace Type {

type_descriptor* any_desc = nullptr;
type_descriptor* collection_desc = nullptr;
type_descriptor* leibniz_desc = nullptr;
type_descriptor* newton_desc = nullptr;
type_descriptor* monoidal_desc = nullptr;

zel_value pred_dummy, pospred_dummy;
zel_value int_pospred, string_pospred, posgbf_pospred, acell_pospred, ncell_pospred;

namespace {

using Valeur::mk_bool;
using Valeur::v_false;
using Valeur::v_true;

int uid_counter = 0;
// The value layer's type-name table.
Hash::Table<std::string, type_descriptor*>& names() { return Valeur::type_name_table(); }

bool contains(const std::vector<type_descriptor*>& l, const type_descriptor* d) {
  return std::find(l.begin(), l.end(), d) != l.end();
}
void drop(std::vector<type_descriptor*>& l, const type_descriptor* d) {
  l.erase(std::remove(l.begin(), l.end(), d), l.end());
}
void sort_by_uid(std::vector<type_descriptor*>& l) {
  std::stable_sort(l.begin(), l.end(), [](const type_descriptor* a, const type_descriptor* b) {
    return a->uid < b->uid;
  });
}
// Duplicates removed (first occurrence kept), then ascending uid.
std::vector<type_descriptor*> distinct_by_uid(const std::vector<type_descriptor*>& l) {
  std::vector<type_descriptor*> r;
  for (type_descriptor* t : l)
    if (!contains(r, t)) r.push_back(t);
  sort_by_uid(r);
  return r;
}

// Writes the message and a newline on standard error, then raises it.
[[noreturn]] void fail(const std::string& msg) {
  Channel::err().write(msg + "\n");
  throw Global::Erreur(msg);
}

type_descriptor* lookup(const std::string& name) {
  try {
    return Valeur::find_type_from_name(name);
  } catch (const Not_found&) {
    return nullptr;
  }
}

// The binding that `Environnement::addenv` would refuse (a pure one), raised before anything
// of a declaration is made.
void check_bindable(const std::string& name) {
  if (Environnement::is_exactly_defined_var(name) && Environnement::is_pur(name))
    throw Global::Erreur("Error: cannot add to env existing variable: " + name + " with pure mode");
}

// Drops d's binding from the type-name table, putting back any newer binding of the same name
// that hid it.
void unbind_name(type_descriptor* d) {
  std::vector<type_descriptor*> newer;
  while (names().mem(d->name)) {
    type_descriptor* top = names().find(d->name);
    Valeur::unregister_type_name(d->name);
    if (top == d) break;
    newer.push_back(top);
  }
  for (auto it = newer.rbegin(); it != newer.rend(); ++it) Valeur::register_type_name(d->name, *it);
}

}  // namespace

// --- Defaults ---------------------------------------------------------------------------------

zel_value make_dummy(const std::vector<zel_value>&) {
  throw Global::Erreur("Internal error: make not defined in type descriptor");
}

zel_value xxxify_dummy(const std::string& name) {
  std::string msg = "Error: function " + name + "ify not defined";
  return Valeur::fun_1([msg](const zel_value&) { return Valeur::raise_error(msg); });
}

type_descriptor* new_descriptor(std::string name, std::vector<type_descriptor*> fathers,
                                bool concrete, bool leibniz) {
  auto* d = new type_descriptor;
  d->uid = get_new_uid();
  d->name = std::move(name);
  d->predicate = pred_dummy;
  d->fathers = std::move(fathers);
  d->concrete = concrete;
  d->leibniz = leibniz;
  d->empty = Valeur::mk_undef("dummy for empty field in type descriptor " + d->name);
  d->make = make_dummy;
  d->pospred = pospred_dummy;
  d->xxxify = xxxify_dummy(d->name);
  return d;
}

// --- Registration -----------------------------------------------------------------------------

int get_new_uid() { return uid_counter++; }

type_descriptor* create_type(type_descriptor* d) {
  Valeur::register_type_name(d->name, d);

  // Below d: the declared sons and all their descendants become d's sons, d their father
  // (placed before the type itself, which stays last in its own list).
  std::vector<type_descriptor*> below;
  for (type_descriptor* s : d->sons) {
    below.push_back(s);
    below.insert(below.end(), s->sons.begin(), s->sons.end());
  }
  for (type_descriptor* t : distinct_by_uid(below)) {
    if (!contains(d->sons, t)) d->sons.insert(d->sons.begin(), t);
    if (!contains(t->fathers, d))
      t->fathers.insert(t->fathers.empty() ? t->fathers.end() : t->fathers.end() - 1, d);
  }

  // Above d: the declared fathers' own fathers lists, each type recorded once both ways; d
  // goes to the front of their sons.
  std::vector<type_descriptor*> above;
  for (type_descriptor* f : d->fathers)
    above.insert(above.end(), f->fathers.begin(), f->fathers.end());
  for (type_descriptor* t : distinct_by_uid(above)) {
    if (!contains(d->fathers, t)) d->fathers.push_back(t);
    if (!contains(t->sons, d)) t->sons.insert(t->sons.begin(), d);
  }

  if (!contains(d->fathers, d)) d->fathers.insert(d->fathers.begin(), d);
  sort_by_uid(d->fathers);
  return d;
}

void make_xxxify(type_descriptor* d) {
  std::string x = d->name + "ify";
  if (Environnement::is_defined_var(x))
    Channel::err().write("Warning: type related function   " + x +
                         "  hiddes a function with same name\n");
  if (d->concrete) {
    if (d->fathers.size() < 2)
      throw Global::Erreur("Internal error: 'avant_dernier' in make_xxxfy");
    type_descriptor* father = d->fathers[d->fathers.size() - 2];
    // The father's converter is read at each call: kinds fill theirs after registration.
    d->xxxify = Valeur::fun_1([d, father](const zel_value& v) {
      return Valeur::change_type(d, Valeur::to_funct(father->xxxify)->apply(v));
    });
  } else {
    d->xxxify = Valeur::fun_1([d, x](const zel_value& v) {
      return Valeur::raise_error("Error: " + x + "cannot translate a " +
                                 Valeur::constructor_string(v) + " into the abstract type " +
                                 d->name);
    });
  }
  Environnement::addenv(x, Environnement::var_mode::Impur, d->xxxify);
}

type_descriptor* find_type_or_quoted(const std::string& name) {
  if (type_descriptor* t = lookup(name)) return t;
  return lookup("'" + name);
}

zel_value empty_from_type_name(const std::string& name) {
  type_descriptor* t = lookup(name);
  if (!t || !t->concrete) t = lookup("'" + name);
  if (!t || !t->concrete) fail("Error: identifier '" + name + "' is not a concrete type name");
  return t->empty;
}

int number_defined() { return names().size(); }

std::vector<std::pair<std::string, type_descriptor*>> table_entries() {
  std::vector<std::pair<std::string, type_descriptor*>> r;
  names().iter([&](const std::string& k, type_descriptor* d) { r.emplace_back(k, d); });
  return r;
}

bool is_registered(const type_descriptor* d) {
  return d && contains(names().find_all(d->name), d);
}

void remove_type(type_descriptor* d) {
  if (!is_registered(d)) return;
  unbind_name(d);
  for (auto& [name, t] : table_entries()) {
    drop(t->sons, d);
    drop(t->fathers, d);
  }
}

bool is_subtype(const type_descriptor* a, const type_descriptor* b) {
  return contains(b->fathers, a);
}

bool coll_pred(const type_descriptor* d, const zel_value& v) {
  if (!Valeur::is_collection(v)) return false;
  const type_descriptor* t = Valeur::collection_type(v);
  return t == d || contains(t->fathers, d);
}

bool coll_type_pred(const type_descriptor* t) {
  return t == collection_desc || is_subtype(collection_desc, t);
}

bool is_leibniz(const zel_value& v) {
  return Valeur::is_collection(v) && Valeur::collection_type(v)->leibniz;
}
bool is_newton(const zel_value& v) {
  return Valeur::is_collection(v) && !Valeur::collection_type(v)->leibniz;
}

zel_value collection_name(const zel_value& v) {
  return Valeur::mk_string(Valeur::collection_type(v)->name);
}
zel_value pospredicate_from_coll(const zel_value& v) { return Valeur::collection_type(v)->pospred; }
zel_value empty_from_coll(const zel_value& v) { return Valeur::collection_type(v)->empty; }
zel_value predicate_from_coll(const zel_value& v) { return Valeur::collection_type(v)->predicate; }

type_descriptor* commontype(type_descriptor* a, type_descriptor* b) {
  if (a == b) return a;
  // The deepest head shared by the two ancestor chains walked in step from 'any down.
  type_descriptor* common = nullptr;
  for (size_t i = 0;
       i < a->fathers.size() && i < b->fathers.size() && a->fathers[i] == b->fathers[i]; ++i)
    common = a->fathers[i];
  if (!common) {
    std::string msg =
        "Error: " + a->name + " and " + b->name + " does not have a commonn ancestor !!!";
    Channel::err().write(msg + "\n");
    prtype(a);
    prtype(b);
    throw Global::Erreur(msg);
  }
  return common;
}

bool check_no_double(const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t j = i + 1; j < names.size(); ++j)
      if (names[i] == names[j]) return false;
  return true;
}

void check_vplist(const std::string& name, const zel_value& pospred,
                  const std::vector<zel_value>& pairs) {
  for (const zel_value& p : pairs) {
    bool ok = Valeur::is_seq(p) && Core_seq::elements(p).size() == 2 &&
              Valeur::to_bool(Dispatch_sig::val2bool(
                  Valeur::to_funct(pospred)->apply(Core_seq::elements(p)[0])));
    if (!ok)
      fail("Error: extension: the (value, position) sequence is incorrect for building a " + name);
  }
}

// --- Printing ---------------------------------------------------------------------------------

std::string type_line(const type_descriptor* d) {
  std::string line = std::string("\t") + (d->concrete ? "concrete" : "abstract") + " type  " +
                     Global::pad_name(8, d->name) + " \tderives from ";
  for (const type_descriptor* f : d->fathers) line += f->name + " ";
  return line + "\n";
}

void prftype(Channel& c, const type_descriptor* d) { c.write(type_line(d)); }
void prtype(const type_descriptor* d) { prftype(Channel::out(), d); }

void listing(Channel& c) {
  std::vector<type_descriptor*> all;
  for (auto& [name, d] : table_entries()) all.push_back(d);
  sort_by_uid(all);
  for (const type_descriptor* d : all) prftype(c, d);
}

// --- Derived types ------------------------------------------------------------------------------

type_descriptor* create_new_color(const std::string& name, const std::string& parent_name) {
  if (type_descriptor* old = lookup(name)) {
    std::string msg = "Error: type  " + name + "  already defined.";
    Channel::err().write(msg + "\n");
    prftype(Channel::err(), old);
    throw Global::Erreur(msg);
  }
  type_descriptor* parent = find_type_or_quoted(parent_name);
  if (!parent) fail("Error: type  " + parent_name + "  is not a valid type to derive " + name);
  auto refuse = [&](const char* why) {
    std::string msg = "Error: cannot derive type " + name + why + parent->name;
    Channel::err().write(msg + "\n");
    prftype(Channel::err(), parent);
    throw Global::Erreur(msg);
  };
  if (!parent->concrete) refuse(" from a non concrete type ");
  if (!coll_type_pred(parent)) refuse(" from a non collection type ");
  if (Environnement::is_defined_var(name))
    Channel::err().write("Warning: type predicate " + name + " hiddes a function with same name\n");
  check_bindable(name + "ify");
  check_bindable(name);

  auto* d = new type_descriptor;
  d->uid = get_new_uid();
  d->name = name;
  d->predicate = parent->predicate;
  d->fathers = {parent};
  d->concrete = true;
  d->leibniz = parent->leibniz;
  d->empty = Valeur::mk_undef("transient dummy in color type creation " + name);
  d->make = parent->make;
  d->pospred = parent->pospred;
  d->xxxify = xxxify_dummy(name);
  create_type(d);
  try {
    d->empty = Valeur::change_type(d, parent->empty);
    d->predicate = wrap_pred([d](const zel_value& v) { return coll_pred(d, v); });
    // The parent's builder is read at each call: a provisional parent gets its own later.
    d->make = [parent, d](const std::vector<zel_value>& pairs) {
      return Valeur::change_type(d, parent->make ? parent->make(pairs) : make_dummy(pairs));
    };
    make_xxxify(d);
    Environnement::addenv(name, Environnement::var_mode::Impur, d->predicate);
  } catch (...) {
    remove_type(d);
    throw;
  }
  return d;
}

// --- Constrained types --------------------------------------------------------------------------

type_descriptor* create_dummy_constraint(const std::string& name) {
  auto* d = new type_descriptor;
  d->uid = get_new_uid();
  d->name = name;
  d->predicate = any_desc->predicate;
  d->fathers = {any_desc};
  d->concrete = false;
  d->leibniz = false;
  d->empty = Valeur::mk_undef("transient dummy in type creation " + name);
  d->make = any_desc->make;
  d->pospred = any_desc->pospred;
  d->xxxify = xxxify_dummy(name);
  return create_type(d);
}

namespace {

bool names_known(const std::vector<std::string>& names, const constraint_elt& e);

bool tree_names_known(const std::vector<std::string>& names, const constraint_tree& t) {
  switch (t.tag) {
    case constraint_tree::Tag::Leaf:
      return names_known(names, t.leaf);
    case constraint_tree::Tag::Not:
      return tree_names_known(names, *t.left);
    default:
      return tree_names_known(names, *t.left) && tree_names_known(names, *t.right);
  }
}

bool names_known(const std::vector<std::string>& names, const constraint_elt& e) {
  switch (e.tag) {
    case constraint_elt::Tag::Constant:
    case constraint_elt::Tag::Named:
      return true;
    case constraint_elt::Tag::Unresolved:
      if (std::find(names.begin(), names.end(), e.name) == names.end()) return false;
      [[fallthrough]];
    case constraint_elt::Tag::Typed:
      return !e.guard || tree_names_known(names, *e.guard);
  }
  return true;
}

constraint_elt resolve(const type_pairs& pairs, const constraint_elt& e) {
  if (e.tag != constraint_elt::Tag::Typed && e.tag != constraint_elt::Tag::Unresolved) return e;
  constraint_elt r = e;
  if (e.guard) r.guard = replaceDico_unknown_type_cstrt_tree(pairs, e.guard);
  if (e.tag == constraint_elt::Tag::Unresolved) {
    auto it =
        std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == e.name; });
    if (it == pairs.end()) throw Not_found();
    r.tag = constraint_elt::Tag::Typed;
    r.type = it->second;
    r.name.clear();
  }
  return r;
}

}  // namespace

bool check_unknown_names_lcstrt(const std::vector<std::string>& names,
                                const std::vector<constraint_elt>& elts) {
  return std::all_of(elts.begin(), elts.end(),
                     [&](const constraint_elt& e) { return names_known(names, e); });
}

bool check_unknown_names_cstrt_tree(const std::vector<std::string>& names,
                                    const Ref<constraint_tree>& t) {
  return !t || tree_names_known(names, *t);
}

std::vector<constraint_elt> replaceDico_unknown_type(const type_pairs& pairs,
                                                     const std::vector<constraint_elt>& elts) {
  std::vector<constraint_elt> r;
  r.reserve(elts.size());
  for (const constraint_elt& e : elts) r.push_back(resolve(pairs, e));
  return r;
}

Ref<constraint_tree> replaceDico_unknown_type_cstrt_tree(const type_pairs& pairs,
                                                         const Ref<constraint_tree>& t) {
  if (!t) return t;
  Ref<constraint_tree> r = make_ref<constraint_tree>();
  r->tag = t->tag;
  if (t->tag == constraint_tree::Tag::Leaf) r->leaf = resolve(pairs, t->leaf);
  if (t->left) r->left = replaceDico_unknown_type_cstrt_tree(pairs, t->left);
  if (t->right) r->right = replaceDico_unknown_type_cstrt_tree(pairs, t->right);
  return r;
}

bool satisfies(const constraint_elt& e, const zel_value& v) {
  switch (e.tag) {
    case constraint_elt::Tag::Constant:
      return Dispatch_sig::equal_zel_value(v, e.value);
    case constraint_elt::Tag::Named:
      return Valeur::to_bool(Valeur::to_funct(e.value)->apply(v));
    case constraint_elt::Tag::Typed: {
      if (!Valeur::to_bool(Valeur::to_funct(e.type->predicate)->apply(v))) return false;
      if (e.size && Valeur::to_int(Dispatch_sig::size(v)) != *e.size) return false;
      if (!e.guard) return true;
      // Every element satisfies the guard: a fold that stays false once false.
      Ref<constraint_tree> guard = e.guard;
      zel_value step = Valeur::fun_2([guard](const zel_value& x, const zel_value& acc) {
        if (!Valeur::to_bool(acc)) return v_false;
        return mk_bool(build_constraint_pred_tree(guard, x));
      });
      return Valeur::to_bool(Dispatch_sig::fold(step, v_true, v));
    }
    case constraint_elt::Tag::Unresolved:
      throw Global::Erreur("Type: build_constraint: variable " + e.name + " undefined.");
  }
  return false;
}

bool build_constraint_pred_tree(const Ref<constraint_tree>& t, const zel_value& v) {
  switch (t->tag) {
    case constraint_tree::Tag::Leaf:
      return satisfies(t->leaf, v);
    case constraint_tree::Tag::Not:
      return !build_constraint_pred_tree(t->left, v);
    case constraint_tree::Tag::And:
      return build_constraint_pred_tree(t->left, v) && build_constraint_pred_tree(t->right, v);
    case constraint_tree::Tag::Or:
      return build_constraint_pred_tree(t->left, v) || build_constraint_pred_tree(t->right, v);
  }
  return false;
}

type_descriptor* update_new_cstrt_node(const type_pairs& pairs, type_descriptor* d,
                                       const std::string& name,
                                       const std::vector<constraint_elt>& elts) {
  try {
    std::vector<constraint_elt> alternatives = replaceDico_unknown_type(pairs, elts);
    d->predicate = Valeur::fun_1([alternatives = std::move(alternatives)](const zel_value& v) {
      for (const constraint_elt& e : alternatives)
        if (satisfies(e, v)) return v_true;
      return v_false;
    });
    Environnement::addenv(name, Environnement::var_mode::Impur, d->predicate);
  } catch (...) {
    remove_type(d);
    throw;
  }
  return d;
}

// --- Builtins ---------------------------------------------------------------------------------

zel_value _setColor_any_any(const zel_value& a, const zel_value& b) {
  if (!Valeur::is_collection(a) || !Valeur::is_collection(b))
    fail("Type: set_color: waiting for two collections");
  type_descriptor* tb = Valeur::collection_type(b);
  if (!commontype(Valeur::collection_type(a), tb)->concrete)
    fail("Type: set_color: incompatible type");
  return Valeur::change_type(tb, a);
}

zel_value _extension_string_seq(const std::string& name, const collection_payload& pairs) {
  type_descriptor* t = find_type_or_quoted(name);
  if (!t) fail("Error: 'extension: unknown collection type '" + name + "'");
  const std::vector<zel_value>& elems = static_cast<const seq_content&>(*pairs.content).a;
  check_vplist(name, t->pospred, elems);
  return t->make ? t->make(elems) : make_dummy(elems);
}

zel_value _raiseFct_symbol_any(const std::string& s, const zel_value& v) {
  throw Valeur::ZELExn(s, v);
}

zel_value _tryFct_funct_funct(Fn* body, Fn* handler) {
  std::optional<Valeur::ZELExn> caught;
  try {
    return body->apply(Valeur::v_undef);
  } catch (const Valeur::ZELExn& e) {
    caught.emplace(e);
  }
  // The handler takes the symbol, the count, the whole value, then each argument in turn.
  const zel_value& v = caught->value;
  std::vector<zel_value> args =
      Valeur::is_seq(v) ? Core_seq::elements(v) : std::vector<zel_value>{v};
  zel_value r = handler->apply(Valeur::mk_symbol(caught->symbol));
  r = Valeur::to_funct(r)->apply(Valeur::mk_int(static_cast<int64_t>(args.size())));
  r = Valeur::to_funct(r)->apply(v);
  for (const zel_value& a : args) r = Valeur::to_funct(r)->apply(a);
  return r;
}

zel_value _posgbfPredicate_posgbf(const Ref<Payload>&) { return v_true; }
zel_value _posgbfPredicate_any(const zel_value&) { return v_false; }

// --- Start-up ---------------------------------------------------------------------------------

void entry() {
  Global::register_version("$RCSfile: type.cpp,v $", "$Revision: 1.9 $",
                           "$Date: 2006-04-21 20:51:16 $");
  uid_counter = 0;
  pred_dummy = Valeur::fun_1([](const zel_value&) -> zel_value {
    throw Global::Erreur("Internal error: pred not defined in type descriptor");
  });
  pospred_dummy = Valeur::fun_1([](const zel_value&) -> zel_value {
    throw Global::Erreur("Internal error: pospred not defined in type descriptor");
  });
  int_pospred = Dispatch_sig::fun_intPredicate();
  string_pospred = Dispatch_sig::fun_stringPredicate();
  posgbf_pospred = Dispatch_sig::fun_posgbfPredicate();
  acell_pospred = Dispatch_sig::fun_acellPredicate();
  ncell_pospred = Dispatch_sig::fun_ncellPredicate();

  // The abstract top of the hierarchy, uids 0 to 4.
  any_desc = new_descriptor("'any", {}, false, false);
  any_desc->predicate = Valeur::fun_1([](const zel_value&) { return v_true; });
  create_type(any_desc);
  collection_desc = new_descriptor("'collection", {any_desc}, false, false);
  collection_desc->predicate = wrap_pred(Valeur::is_collection);
  create_type(collection_desc);
  leibniz_desc = new_descriptor("'leibniz", {collection_desc}, false, true);
  leibniz_desc->predicate = wrap_pred(is_leibniz);
  create_type(leibniz_desc);
  newton_desc = new_descriptor("'newton", {collection_desc}, false, false);
  newton_desc->predicate = wrap_pred(is_newton);
  create_type(newton_desc);
  monoidal_desc = new_descriptor("'monoidal", {leibniz_desc}, false, true);
  monoidal_desc->predicate = wrap_pred(is_leibniz);
  create_type(monoidal_desc);

  make_xxxify(leibniz_desc);
  make_xxxify(newton_desc);
  type_descriptor* monoidal = monoidal_desc;
  monoidal_desc->predicate =
      wrap_pred([monoidal](const zel_value& v) { return coll_pred(monoidal, v); });
}

}  // namespace Type
}  // namespace zel
