// Terme: term, pattern and named-pattern trees, their builders and folds, free variables, and
// the rule property record.
#include "Vm/terme.hpp"

#include "Common/global.hpp"
#include "Vm/environnement.hpp"

namespace zel::Terme {

namespace {

// Builds the trees for terms, patterns and named patterns, and computes variable lists from them.
// The mk_ builders allocate a node, fill the fields its tag uses and wrap it in its handle; the
// op_apply and fct_apply helpers are short forms of mk_app. free_variables and pattern_variables
// give a table of functions to foldterm and fold_pattern, which combine the results of the
// children upwards. A rule's property record starts from defaults that the parsed properties then
// overwrite one after another. entry binds the name that the terms from wrap_delay call.
term make_term(term_tag tag) { return term(new term_node(tag)); }

// The identity function value (the default of the record's host-function fields).
struct IdentityFn final : Fn {
  zel_value apply(const zel_value& x) override { return x; }
};

// The default Gillespie term's function: a rule without "A"/"C" has no rate.
struct NoGillespieTermFn final : Fn {
  zel_value apply(const zel_value&) override {
    // Throws only when applied, so the record of a rule without a rate can be built and passed
    // around; the error comes when something applies the term's function.
    throw Global::Erreur("Terme: empty_rule_property: no term for a gillespie strategy application");
  }
};

// Being local to the function, the object is created on the first call, whatever the order in
// which static data is initialised, and the same instance is shared from then on.
Ref<Fn>& identity_slot() {
  static Ref<Fn> f(new IdentityFn());
  return f;
}

// The free-variable fold: sets are united bottom-up.
const term_fold<string_set>& free_variables_fold() {
  // The entries fill the fields of term_fold by position, so their order has to follow its
  // declaration. An Update contributes only the variables of the assigned value: x := y gives y
  // alone, because that entry is not passed the name.
  static const term_fold<string_set> f{
      [](const zel_value&) { return string_set{}; },
      [](string_set g, std::vector<string_set> xs) {
        // The function part counts like the arguments, so a global function called by name is
        // reported as free.
        for (auto& x : xs) g.insert(x.begin(), x.end());
        return g;
      },
      [](const std::string& x, string_set body) {
        // The parameter is bound in the body: for \x.(f x y) the set f, x, y becomes f, y. Erasing
        // a name that is not there does nothing.
        body.erase(x);
        return body;
      },
      [](const std::string& x) { return string_set{x}; },
      [](string_set a, string_set b) {
        a.insert(b.begin(), b.end());
        return a;
      },
      [](string_set c, string_set a, string_set b) {
        c.insert(a.begin(), a.end());
        c.insert(b.begin(), b.end());
        return c;
      },
      [](string_set v) { return v; },
      [] { return string_set{}; },
  };
  return f;
}

using name_list = std::vector<std::string>;

// The first list is taken by value, so one that is moved in is extended in place; its names stay
// ahead of those of b.
name_list concat(name_list a, const name_list& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The pattern-variable fold: the order of the list is the binding order the compilers use.
const pattern_fold<name_list>& pattern_variables_fold() {
  // Entries are matched by position here too, and the first two are ready results, not functions.
  // Lists are joined without removing duplicates, so a name bound twice appears twice. The names
  // used in a guard are left out, since a guard reads variables and binds none.
  static const pattern_fold<name_list> f{
      name_list{},
      name_list{},
      [](const zel_value&, int) { return name_list{}; },
      [](const std::string& x, name_list p) {
        // The name of the whole goes ahead of the names inside it: a, b under the name p gives p,
        // a, b.
        p.insert(p.begin(), x);
        return p;
      },
      [](const std::optional<std::vector<zel_value>>&, const std::optional<std::string>& v,
         name_list l, name_list r) {
        name_list out;
        // The direction variable comes first, then the left side, then the right: a <|d|> as v (b)
        // gives v, a, b.
        if (v) out.push_back(*v);
        return concat(concat(std::move(out), l), r);
      },
      [](name_list o, name_list i) { return concat(std::move(o), i); },
      [](name_list p, const term&) { return p; },
      [](name_list l, name_list r) { return concat(std::move(l), r); },
      [](const std::vector<record_item>& items) {
        name_list out;  // each new name in front: the last item's name comes first
        // Items without a binding add nothing, so fields bound to x, to nothing and to y give y,
        // x.
        for (const auto& it : items)
          if (it.binding) out.insert(out.begin(), *it.binding);
        return out;
      },
      [](const iter_kind&, name_list p) { return p; },
      [](name_list p) { return p; },
  };
  return f;
}

}  // namespace

void entry() {
  Global::register_version("$RCSfile: terme.cpp,v $", "$Revision: 1.9 $",
                           "$Date: 2006-05-09 16:12:40 $");
  (void)free_variables_fold();
  (void)pattern_variables_fold();
  // wrap_delay writes this same name into its terms, so a change of spelling has to be made in
  // both places. The value is an identity function of its own, separate from the shared one in
  // identity_slot.
  Environnement::addenv_impure("'$delay", zel_value(new IdentityFn()));
}

// --- Terms ------------------------------------------------------------------------------------

term mk_nyi() { return make_term(term_tag::NYI); }
term mk_cnil() { return make_term(term_tag::Cnil); }

term mk_cte(const zel_value& v) {
  auto* n = new term_node(term_tag::Cte);
  n->value = v;
  return term(n);
}

term mk_id(const std::string& name) {
  auto* n = new term_node(term_tag::Id);
  n->name = name;
  return term(n);
}

term mk_app(const term& f, std::vector<term> args) {
  auto* n = new term_node(term_tag::App);
  // The same field holds the function of an App, the body of an Abs, the test of a Cond, the first
  // part of a Fby and the value of an Update, so a node can only be read correctly according to
  // its tag.
  n->a = f;
  n->args = std::move(args);
  return term(n);
}

term mk_abs(const std::string& param, const term& body) {
  auto* n = new term_node(term_tag::Abs);
  n->name = param;
  n->a = body;
  return term(n);
}

term mk_cond(const term& test, const term& ifso, const term& ifnot) {
  auto* n = new term_node(term_tag::Cond);
  n->a = test;
  n->b = ifso;
  n->c = ifnot;
  return term(n);
}

term mk_fby(const term& first, const term& second) {
  auto* n = new term_node(term_tag::Fby);
  n->a = first;
  n->b = second;
  return term(n);
}

term mk_update(const std::string& name, const term& value) {
  auto* n = new term_node(term_tag::Update);
  n->name = name;
  n->a = value;
  return term(n);
}

// The operator is given by name and becomes an Id, so it is looked up like any variable and shows
// up in free_variables; the fct_apply forms take a function term that is already built.
term op_apply1(const std::string& op, const term& a) { return mk_app(mk_id(op), {a}); }
term op_apply2(const std::string& op, const term& a, const term& b) {
  return mk_app(mk_id(op), {a, b});
}
term op_apply3(const std::string& op, const term& a, const term& b, const term& c) {
  return mk_app(mk_id(op), {a, b, c});
}
term fct_apply1(const term& f, const term& a) { return mk_app(f, {a}); }
term fct_apply2(const term& f, const term& a, const term& b) { return mk_app(f, {a, b}); }
term fct_apply3(const term& f, const term& a, const term& b, const term& c) {
  return mk_app(f, {a, b, c});
}
// The result is an ordinary application, so '$delay is among its free variables and has to be
// bound by entry before the term is evaluated.
term wrap_delay(const term& t) { return mk_app(mk_id("'$delay"), {t}); }

// --- Patterns ---------------------------------------------------------------------------------

namespace {
pattern_node* new_pattern(pattern_tag t) { return new pattern_node(t); }
}  // namespace

pattern mk_pat_nyi() { return pattern(new_pattern(pattern_tag::NotImplemented)); }
pattern mk_wildcard() { return pattern(new_pattern(pattern_tag::Wildcard)); }

// The count is stored without a check; 1 stands for a single constant, which the printer shows
// without a number.
pattern mk_ctepat(const zel_value& v, int count) {
  auto* n = new_pattern(pattern_tag::Ctepat);
  n->value = v;
  n->count = count;
  return pattern(n);
}

pattern mk_aspat(const std::string& name, const pattern& p) {
  auto* n = new_pattern(pattern_tag::Aspat);
  n->name = name;
  n->left = p;
  return pattern(n);
}

pattern mk_commapat(std::optional<std::vector<zel_value>> direction,
                    std::optional<std::string> dirvar, const pattern& l, const pattern& r) {
  auto* n = new_pattern(pattern_tag::Commapat);
  n->direction = std::move(direction);
  n->dirvar = std::move(dirvar);
  n->left = l;
  n->right = r;
  return pattern(n);
}

pattern mk_downpat(const pattern& outer, const pattern& inner) {
  auto* n = new_pattern(pattern_tag::Downpat);
  n->left = outer;
  n->right = inner;
  return pattern(n);
}

pattern mk_guardedpat(const pattern& p, const term& guard) {
  auto* n = new_pattern(pattern_tag::Guardedpat);
  n->left = p;
  n->guard = guard;
  return pattern(n);
}

pattern mk_orpat(const pattern& l, const pattern& r) {
  auto* n = new_pattern(pattern_tag::Orpat);
  n->left = l;
  n->right = r;
  return pattern(n);
}

pattern mk_recordpat(std::vector<record_item> items) {
  auto* n = new_pattern(pattern_tag::Recordpat);
  n->items = std::move(items);
  return pattern(n);
}

pattern mk_iterpat(const iter_kind& kind, const pattern& p) {
  auto* n = new_pattern(pattern_tag::Iterpat);
  n->kind = kind;
  n->left = p;
  return pattern(n);
}

// pattern_variables passes the names inside a negation through, as it does for an iteration, so
// the negation of x still lists x.
pattern mk_notpat(const pattern& p) {
  auto* n = new_pattern(pattern_tag::Notpat);
  n->left = p;
  return pattern(n);
}

// --- Named patterns ---------------------------------------------------------------------------

named_pattern mk_nblank(names_t names) {
  // These builders have no counterpart of mk_aspat: each named node carries its names itself, so a
  // name needs no wrapper node around the pattern.
  return named_pattern(new named_pattern_node(npattern_tag::NBlank, std::move(names)));
}

// Unlike mk_ctepat, this node also keeps a second named pattern, the expansion, next to the value
// and its count.
named_pattern mk_ncte(names_t names, const zel_value& v, int count, const named_pattern& expansion) {
  auto* n = new named_pattern_node(npattern_tag::NCte, std::move(names));
  n->value = v;
  n->count = count;
  n->expansion = expansion;
  return named_pattern(n);
}

named_pattern mk_ncomma(names_t names, std::optional<std::vector<zel_value>> direction,
                        std::optional<std::string> dirvar, const named_pattern& l,
                        const named_pattern& r) {
  auto* n = new named_pattern_node(npattern_tag::NComma, std::move(names));
  n->direction = std::move(direction);
  n->dirvar = std::move(dirvar);
  n->left = l;
  n->right = r;
  return named_pattern(n);
}

named_pattern mk_ndown(names_t names, const named_pattern& elt, const named_pattern& inner) {
  auto* n = new named_pattern_node(npattern_tag::NDown, std::move(names));
  n->left = elt;
  n->right = inner;
  return named_pattern(n);
}

named_pattern mk_nguarded(names_t names, const named_pattern& p, const term& guard) {
  auto* n = new named_pattern_node(npattern_tag::NGuarded, std::move(names));
  n->left = p;
  n->guard = guard;
  return named_pattern(n);
}

named_pattern mk_nor(names_t names, const named_pattern& l, const named_pattern& r) {
  auto* n = new named_pattern_node(npattern_tag::NOr, std::move(names));
  n->left = l;
  n->right = r;
  return named_pattern(n);
}

named_pattern mk_nrecord(names_t names, std::vector<record_item> items) {
  auto* n = new named_pattern_node(npattern_tag::NRecord, std::move(names));
  n->items = std::move(items);
  return named_pattern(n);
}

named_pattern mk_niter(names_t names, const iter_kind& kind, const named_pattern& p) {
  auto* n = new named_pattern_node(npattern_tag::NIter, std::move(names));
  n->kind = kind;
  n->left = p;
  return named_pattern(n);
}

named_pattern mk_nnot(names_t names, const named_pattern& p) {
  auto* n = new named_pattern_node(npattern_tag::NNot, std::move(names));
  n->left = p;
  return named_pattern(n);
}

// --- Free variables ---------------------------------------------------------------------------

string_set free_variables(const term& t) { return foldterm(free_variables_fold(), t); }

std::vector<std::string> pattern_variables(const pattern& p) {
  return fold_pattern(pattern_variables_fold(), p);
}

std::vector<std::string> appear_list(const std::vector<std::string>& names, const term& t) {
  // Going through a set drops repeated names and replaces the caller's order by that of the set:
  // y, x, y against a term where both are free gives each name once.
  string_set wanted(names.begin(), names.end());
  string_set fv = free_variables(t);
  std::vector<std::string> out;
  for (const auto& x : wanted)
    if (fv.count(x)) out.push_back(x);
  return out;
}

int compare(const std::string& a, const std::string& b) { return struct_compare(a, b); }

string_set string_singleton(const std::string& name) { return string_set{name}; }

// --- Rule properties --------------------------------------------------------------------------

const Ref<Fn>& identity_fn() { return identity_slot(); }

rule_property emtpy_rule_property() {
  rule_property r;
  // The function fields all point to the one shared identity, so they can be called even when no
  // property sets them.
  r.aux_fn_6 = identity_fn();
  r.aux_fn_9 = identity_fn();
  r.gillespie_fun = identity_fn();
  // The throwing function is wrapped as a constant because this field holds a term, the same kind
  // of thing a parsed rate expression puts there.
  r.gillespie_term = mk_cte(zel_value(new NoGillespieTermFn()));
  return r;
}

void compile_one_rp(rule_property& r, const arrow_property& p) {
  // get_if yields null unless the property holds the type asked for, so at most one branch runs. A
  // kind without a branch ends in the throw, and so would a kind added later until it gets a
  // branch of its own.
  if (auto* f = std::get_if<ap_flat>(&p)) {
    r.not_flat = f->not_flat;
  } else if (auto* o = std::get_if<ap_on>(&p)) {
    r.on_value = o->value;
  } else if (auto* g = std::get_if<ap_gillespie>(&p)) {
    // The kind is 1 when the rate is given as a propensity and 2 otherwise; in both cases the
    // expression replaces the throwing default term.
    r.gillespie_kind = g->spec.propensity ? 1 : 2;
    r.gillespie_term = g->spec.expr;
  } else if (auto* q = std::get_if<ap_probability>(&p)) {
    r.probability = q->p;
  } else {
    // priority, trace, additive, abstract
    throw Global::Erreur("Terme: compile_one_rp: Not yet REimplemented");
  }
}

rule_property compile_rule_property(const std::vector<arrow_property>& props) {
  rule_property r = emtpy_rule_property();
  // Properties are applied in list order on top of the defaults, so of two probabilities the later
  // one stays, and an empty list returns the defaults unchanged. One unsupported property makes
  // the whole call throw, and no partly filled record is returned.
  for (const auto& p : props) compile_one_rp(r, p);
  return r;
}

}  // namespace zel::Terme
