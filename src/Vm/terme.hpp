// Terme: the expression tree (`term`), the rule pattern trees (`pattern`, `named_pattern`), the
// per-rule property record (`rule_property`), their builders, folds and free-variable sets.
//
// Terms, patterns and named patterns are immutable nodes shared by reference count: a node is
// never changed once built, so any number of trees may share a subtree. Only `rule_property`
// is a mutable record, owned by the rule it belongs to.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "Common/rc.hpp"
#include "Common/valeur.hpp"
#include "Libs/hash.hpp"

namespace zel {

// ================================================================================ terms ====

enum class term_tag : uint8_t { NYI, Cnil, Cte, Id, App, Abs, Cond, Fby, Update };

struct term_node;
using term = Ref<const term_node>;

// One node of a term. Which fields are meaningful depends on the tag:
//   Cte: value; Id: name; App: a (the function) and args (source order);
//   Abs: name (the parameter) and a (the body); Cond: a, b, c (test, then, else);
//   Fby: a, b (first, second); Update: name (the assigned global) and a (the value).
struct term_node final : RcObj {
  term_tag tag;
  zel_value value;
  std::string name;
  term a, b, c;
  std::vector<term> args;

  explicit term_node(term_tag t) : tag(t) {}

  // Named views of the shared fields.
  const term& fn() const { return a; }      // App
  const term& body() const { return a; }    // Abs
  const term& test() const { return a; }    // Cond
  const term& ifso() const { return b; }    // Cond
  const term& ifnot() const { return c; }   // Cond
  const term& first() const { return a; }   // Fby
  const term& second() const { return b; }  // Fby
  const term& assigned() const { return a; }  // Update
};

// ============================================================================= patterns ====

struct constraint_tree;  // the type layer's guard formula (held by the constrained field form)

// The test a record pattern item or a record type applies to one field.
enum class fieldspec_form : uint8_t {
  Present,      // the field name alone
  Absent,       // "~" name
  Typed,        // name " : " value (a predicate or type value)
  Constrained,  // name ":" constraint tree (record types only; not printable as a pattern)
  Equal,        // name " = " value
  NotEqual      // name " ~= " value
};
struct fieldspec {
  std::string field;
  fieldspec_form form = fieldspec_form::Present;
  zel_value value;                                     // Typed, Equal, NotEqual
  std::shared_ptr<const constraint_tree> constraint;  // Constrained
};
// An item of a record pattern: an optional binding name and the field test.
struct record_item {
  std::optional<std::string> binding;
  fieldspec spec;
};

// Repetition kind of an iterated pattern: star or plus, the directions allowed from one
// repetition to the next, and the doubled form ("**", "++").
struct iter_kind {
  bool plus = false;
  std::optional<std::vector<zel_value>> directions;
  bool doubled = false;
};

enum class pattern_tag : uint8_t {
  NotImplemented, Wildcard, Ctepat, Aspat, Commapat, Downpat, Guardedpat, Orpat, Recordpat,
  Iterpat, Notpat
};

struct pattern_node;
using pattern = Ref<const pattern_node>;

// One node of a pattern. By tag:
//   Ctepat: value, count; Aspat: name, left (the sub-pattern);
//   Commapat: direction, dirvar, left, right; Downpat: left (outer), right (inner);
//   Guardedpat: left, guard; Orpat: left, right; Recordpat: items;
//   Iterpat: kind, left; Notpat: left.
struct pattern_node final : RcObj {
  pattern_tag tag;
  zel_value value;
  int count = 1;
  std::string name;
  std::optional<std::vector<zel_value>> direction;
  std::optional<std::string> dirvar;
  pattern left, right;
  term guard;
  std::vector<record_item> items;
  iter_kind kind;

  explicit pattern_node(pattern_tag t) : tag(t) {}
  const pattern& sub() const { return left; }
};

// The compiler's named form of a rule pattern: every node carries the names bound to it.
enum class npattern_tag : uint8_t { NBlank, NCte, NComma, NDown, NGuarded, NOr, NRecord, NIter, NNot };

struct named_pattern_node;
using named_pattern = Ref<const named_pattern_node>;

// By tag (names always first):
//   NCte: value, count, expansion; NComma: direction, dirvar, left, right;
//   NDown: left (element), right (inner); NGuarded: left, guard; NOr: left, right;
//   NRecord: items; NIter: kind, left; NNot: left.
struct named_pattern_node final : RcObj {
  npattern_tag tag;
  std::vector<std::string> names;
  zel_value value;
  int count = 1;
  named_pattern expansion;
  std::optional<std::vector<zel_value>> direction;
  std::optional<std::string> dirvar;
  named_pattern left, right;
  term guard;
  std::vector<record_item> items;
  iter_kind kind;

  named_pattern_node(npattern_tag t, std::vector<std::string> n) : tag(t), names(std::move(n)) {}
};

// ======================================================================= rule properties ====

// Counts per value under structural equality: the species a pattern consumes, or the
// occurrences of each element in a collection.
using species_table = Hash::Table<zel_value, int>;

// The weight of a rule under the probabilistic strategy.
enum class probability_tag : uint8_t {
  Constant,        // a float
  OfCollection,    // a host function applied to the collection being transformed
  Unevaluated,     // a term, as written after "P"/"p"
  Evaluated        // the function obtained from that term, applied to a dummy argument
};
struct probability {
  probability_tag tag = probability_tag::Constant;
  double constant = 0.0;
  Ref<Fn> fn;   // OfCollection, Evaluated
  term expr;    // Unevaluated
};

// The record of one rule's properties (fifteen fields, in their order).
struct rule_property {
  bool not_flat = false;
  int aux_1 = 0;
  int aux_2 = 0;
  std::optional<zel_value> on_value;
  int aux_4 = 0;
  int aux_5 = 0;
  Ref<Fn> aux_fn_6;
  int gillespie_kind = 0;  // 0 none, 1 propensity ("A", "Ai"), 2 rate constant ("C", "Ci")
  double aux_float_8 = 0.0;
  Ref<Fn> aux_fn_9;
  term gillespie_term;
  Ref<Fn> gillespie_fun;
  std::shared_ptr<species_table> species;
  std::function<double(const species_table&)> combinations;  // empty: absent
  std::optional<zel::probability> probability;
};

// What the grammar produces for one property of a rule arrow.
struct gillespie_spec {
  bool propensity;  // true: "A"/"Ai"; false: "C"/"Ci" (the rate-constant form)
  term expr;
};
struct ap_additive {};
struct ap_abstract {};
struct ap_flat { bool not_flat; };
struct ap_priority { int priority; };
struct ap_trace { std::optional<int> level; };
struct ap_on { zel_value value; };
struct ap_gillespie { gillespie_spec spec; };
struct ap_probability { zel::probability p; };
using arrow_property = std::variant<ap_additive, ap_abstract, ap_flat, ap_priority, ap_trace,
                                    ap_on, ap_gillespie, ap_probability>;

// An ordered set of identifier names (byte-wise order).
using string_set = std::set<std::string>;

namespace Terme {

void entry();

// --- Term constructors ----------------------------------------------------------------------
term mk_nyi();
term mk_cnil();
term mk_cte(const zel_value& v);
term mk_id(const std::string& name);
term mk_app(const term& f, std::vector<term> args);
term mk_abs(const std::string& param, const term& body);
term mk_cond(const term& test, const term& ifso, const term& ifnot);
term mk_fby(const term& first, const term& second);
term mk_update(const std::string& name, const term& value);

// --- Builders of the front end ------------------------------------------------------------------
term op_apply1(const std::string& op, const term& a);
term op_apply2(const std::string& op, const term& a, const term& b);
term op_apply3(const std::string& op, const term& a, const term& b, const term& c);
term fct_apply1(const term& f, const term& a);
term fct_apply2(const term& f, const term& a, const term& b);
term fct_apply3(const term& f, const term& a, const term& b, const term& c);
// App (Id "'$delay", [t]): never taken as a constant when code is generated.
term wrap_delay(const term& t);

// --- Pattern constructors -------------------------------------------------------------------
pattern mk_pat_nyi();
pattern mk_wildcard();
pattern mk_ctepat(const zel_value& v, int count = 1);
pattern mk_aspat(const std::string& name, const pattern& p);
pattern mk_commapat(std::optional<std::vector<zel_value>> direction,
                    std::optional<std::string> dirvar, const pattern& l, const pattern& r);
pattern mk_downpat(const pattern& outer, const pattern& inner);
pattern mk_guardedpat(const pattern& p, const term& guard);
pattern mk_orpat(const pattern& l, const pattern& r);
pattern mk_recordpat(std::vector<record_item> items);
pattern mk_iterpat(const iter_kind& kind, const pattern& p);
pattern mk_notpat(const pattern& p);

// --- Named pattern constructors -------------------------------------------------------------
using names_t = std::vector<std::string>;
named_pattern mk_nblank(names_t names);
named_pattern mk_ncte(names_t names, const zel_value& v, int count, const named_pattern& expansion);
named_pattern mk_ncomma(names_t names, std::optional<std::vector<zel_value>> direction,
                        std::optional<std::string> dirvar, const named_pattern& l,
                        const named_pattern& r);
named_pattern mk_ndown(names_t names, const named_pattern& elt, const named_pattern& inner);
named_pattern mk_nguarded(names_t names, const named_pattern& p, const term& guard);
named_pattern mk_nor(names_t names, const named_pattern& l, const named_pattern& r);
named_pattern mk_nrecord(names_t names, std::vector<record_item> items);
named_pattern mk_niter(names_t names, const iter_kind& kind, const named_pattern& p);
named_pattern mk_nnot(names_t names, const named_pattern& p);

// --- Folds ------------------------------------------------------------------------------------
template <class R>
struct term_fold {
  std::function<R(const zel_value&)> cte;
  std::function<R(R, std::vector<R>)> app;
  std::function<R(const std::string&, R)> abs;
  std::function<R(const std::string&)> id;
  std::function<R(R, R)> fby;
  std::function<R(R, R, R)> cond;
  std::function<R(R)> update;  // the assigned name is not passed
  std::function<R()> nyi;      // both constant cases
};

template <class R>
R foldterm(const term_fold<R>& f, const term& t) {
  switch (t->tag) {
    case term_tag::NYI:
    case term_tag::Cnil: return f.nyi();
    case term_tag::Cte: return f.cte(t->value);
    case term_tag::Id: return f.id(t->name);
    case term_tag::App: {
      R g = foldterm(f, t->fn());
      std::vector<R> xs;
      xs.reserve(t->args.size());
      for (const term& a : t->args) xs.push_back(foldterm(f, a));
      return f.app(std::move(g), std::move(xs));
    }
    case term_tag::Abs: return f.abs(t->name, foldterm(f, t->body()));
    case term_tag::Cond: {
      R c = foldterm(f, t->test());
      R a = foldterm(f, t->ifso());
      R b = foldterm(f, t->ifnot());
      return f.cond(std::move(c), std::move(a), std::move(b));
    }
    case term_tag::Fby: {
      R a = foldterm(f, t->first());
      R b = foldterm(f, t->second());
      return f.fby(std::move(a), std::move(b));
    }
    case term_tag::Update: return f.update(foldterm(f, t->assigned()));
  }
  return f.nyi();
}

template <class R>
struct pattern_fold {
  R not_implemented;
  R wildcard;
  std::function<R(const zel_value&, int)> ctepat;
  std::function<R(const std::string&, R)> aspat;
  std::function<R(const std::optional<std::vector<zel_value>>&, const std::optional<std::string>&,
                  R, R)> commapat;
  std::function<R(R, R)> downpat;
  std::function<R(R, const term&)> guardedpat;
  std::function<R(R, R)> orpat;
  std::function<R(const std::vector<record_item>&)> recordpat;
  std::function<R(const iter_kind&, R)> iterpat;
  std::function<R(R)> notpat;
};

template <class R>
R fold_pattern(const pattern_fold<R>& f, const pattern& p) {
  switch (p->tag) {
    case pattern_tag::NotImplemented: return f.not_implemented;
    case pattern_tag::Wildcard: return f.wildcard;
    case pattern_tag::Ctepat: return f.ctepat(p->value, p->count);
    case pattern_tag::Aspat: return f.aspat(p->name, fold_pattern(f, p->left));
    case pattern_tag::Commapat: {
      R l = fold_pattern(f, p->left);
      R r = fold_pattern(f, p->right);
      return f.commapat(p->direction, p->dirvar, std::move(l), std::move(r));
    }
    case pattern_tag::Downpat: {
      R o = fold_pattern(f, p->left);
      R i = fold_pattern(f, p->right);
      return f.downpat(std::move(o), std::move(i));
    }
    case pattern_tag::Guardedpat: return f.guardedpat(fold_pattern(f, p->left), p->guard);
    case pattern_tag::Orpat: {
      R l = fold_pattern(f, p->left);
      R r = fold_pattern(f, p->right);
      return f.orpat(std::move(l), std::move(r));
    }
    case pattern_tag::Recordpat: return f.recordpat(p->items);
    case pattern_tag::Iterpat: return f.iterpat(p->kind, fold_pattern(f, p->left));
    case pattern_tag::Notpat: return f.notpat(fold_pattern(f, p->left));
  }
  return f.not_implemented;
}

template <class R>
struct named_pattern_fold {
  std::function<R(const names_t&)> nblank;
  std::function<R(const names_t&, const zel_value&, int, const named_pattern&)> ncte;
  std::function<R(const names_t&, const std::optional<std::vector<zel_value>>&,
                  const std::optional<std::string>&, R, R)> ncomma;
  std::function<R(const names_t&, R, R)> ndown;
  std::function<R(const names_t&, R, const term&)> nguarded;
  std::function<R(const names_t&, R, R)> nor;
  std::function<R(const names_t&, const std::vector<record_item>&)> nrecord;
  std::function<R(const names_t&, const iter_kind&, R)> niter;
  std::function<R(const names_t&, R)> nnot;
};

template <class R>
R fold_named_pattern(const named_pattern_fold<R>& f, const named_pattern& p) {
  const names_t& n = p->names;
  switch (p->tag) {
    case npattern_tag::NBlank: return f.nblank(n);
    case npattern_tag::NCte: return f.ncte(n, p->value, p->count, p->expansion);
    case npattern_tag::NComma: {
      R l = fold_named_pattern(f, p->left);
      R r = fold_named_pattern(f, p->right);
      return f.ncomma(n, p->direction, p->dirvar, std::move(l), std::move(r));
    }
    case npattern_tag::NDown: {
      R e = fold_named_pattern(f, p->left);
      R i = fold_named_pattern(f, p->right);
      return f.ndown(n, std::move(e), std::move(i));
    }
    case npattern_tag::NGuarded: return f.nguarded(n, fold_named_pattern(f, p->left), p->guard);
    case npattern_tag::NOr: {
      R l = fold_named_pattern(f, p->left);
      R r = fold_named_pattern(f, p->right);
      return f.nor(n, std::move(l), std::move(r));
    }
    case npattern_tag::NRecord: return f.nrecord(n, p->items);
    case npattern_tag::NIter: return f.niter(n, p->kind, fold_named_pattern(f, p->left));
    case npattern_tag::NNot: return f.nnot(n, fold_named_pattern(f, p->left));
  }
  return f.nblank(n);
}

// --- Free variables ---------------------------------------------------------------------------
string_set free_variables(const term& t);
std::vector<std::string> pattern_variables(const pattern& p);
// The names of the list free in t, without repetition, in ascending order.
std::vector<std::string> appear_list(const std::vector<std::string>& names, const term& t);
// Byte-wise string order (the order of `string_set`).
int compare(const std::string& a, const std::string& b);
string_set string_singleton(const std::string& name);

// --- Rule properties --------------------------------------------------------------------------
rule_property emtpy_rule_property();
void compile_one_rp(rule_property& r, const arrow_property& p);
rule_property compile_rule_property(const std::vector<arrow_property>& props);

// The identity as a host function (the default of the record's function fields).
const Ref<Fn>& identity_fn();

}  // namespace Terme
}  // namespace zel
