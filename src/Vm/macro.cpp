// Macro: the desugaring routines the grammar's actions call, run while the sentence is read.
//
// Let environment: a let of n bindings keeps its variables in one array of n+1 slots, made
// afresh by the first application of its builder; binding k (source order) owns slot n+1-k,
// slot 0 is never used, and the body reaches the array only through the accessor function.
#include "Vm/macro.hpp"

#include <memory>

#include "Common/channel.hpp"
#include "Common/global.hpp"
#include "Gbf/type_gbf.hpp"
#include "Graph/Del/type_del.hpp"
#include "Graph/Prox/type_prox.hpp"
#include "Qmf/type_qmf.hpp"
#include "Rec/core_rec.hpp"
#include "Seq/core_seq.hpp"
#include "Vm/environnement.hpp"

namespace zel::Macro {

namespace {

const char* const raise_break_name = "'\xA7raise_BreakTransformation";

term cte(const zel_value& v) { return Terme::mk_cte(v); }
term cons(const term& a, const term& b) { return Terme::op_apply2("'::", a, b); }
term empty_seq() { return cte(Core_seq::make_seq({})); }

// --- let ---------------------------------------------------------------------------------------

struct let_array : RcObj {
  std::vector<zel_value> slots;
};

// Given an int i > 0, the content of slot i; given i <= 0, the function storing its argument
// in slot -i.
struct let_accessor final : Fn {
  Ref<let_array> env;
  explicit let_accessor(Ref<let_array> e) : env(std::move(e)) {}
  // The sign chooses the action: for a variable in slot 2, the argument 2 reads it and -2 gives a
  // function that stores its argument there and returns it. An index outside the array makes at()
  // throw.
  zel_value apply(const zel_value& x) override {
    if (!Valeur::is_int(x)) throw Failure("internal error: mkenv");
    int32_t i = Valeur::to_int(x);
    if (i > 0) return env->slots.at(static_cast<size_t>(i));
    Ref<let_array> e = env;
    // Widened before the negation, since the negative of the smallest int32_t does not fit in 32
    // bits.
    size_t slot = static_cast<size_t>(-static_cast<int64_t>(i));
    return Valeur::fun_1([e, slot](const zel_value& v) {
      e->slots.at(slot) = v;
      return v;
    });
  }
};

// Takes the n binding values one at a time; the first application makes a fresh array.
struct let_builder final : Fn {
  std::shared_ptr<const std::vector<size_t>> order;  // slot of each binding, source order
  Ref<let_array> env;
  size_t k;
  let_builder(std::shared_ptr<const std::vector<size_t>> o, Ref<let_array> e, size_t i)
      : order(std::move(o)), env(std::move(e)), k(i) {}
  // Stores the value for position k and hands the same array to the next builder; the last step
  // returns the accessor instead. With order {3, 2, 1}, three applications fill slots 3, 2 and 1.
  // The order must not be empty, as its first element is read without a test.
  zel_value apply(const zel_value& x) override {
    Ref<let_array> e = env;
    // The first builder is a constant inside the term and may be applied many times. A new array
    // each time keeps two evaluations of one let, such as those of a recursive function, from
    // sharing variables.
    if (k == 0) {
      e = make_ref<let_array>();
      e->slots.assign(order->size() + 1, Valeur::mk_undef("unitialized let var"));
    }
    e->slots[(*order)[k]] = x;
    if (k + 1 == order->size()) return zel_value(new let_accessor(e));
    return zel_value(new let_builder(order, e, k + 1));
  }
};

using let_index = std::vector<std::pair<std::string, int>>;  // source order

// The pointer leads into index and lasts only as long as it does; null means the name is not a
// variable of this let.
const int* find_index(const let_index& index, const std::string& name) {
  for (const auto& [n, i] : index)
    if (n == name) return &i;
  return nullptr;
}

// The body with every let variable read and written through the accessor v.
term rewrite_let_body(const term& t, const let_index& index, const std::string& v) {
  Global::guard_depth();
  // Free occurrences are replaced in newly built terms, and t itself is not changed. If x owns
  // slot 2, a read of x becomes v applied to 2, and an assignment of e to x becomes v applied to
  // -2 and e. Names not in index stay as they are.
  switch (t->tag) {
    case term_tag::Id:
      if (const int* i = find_index(index, t->name))
        return Terme::wrap_delay(Terme::mk_app(Terme::mk_id(v), {cte(Valeur::mk_int(*i))}));
      return t;
    case term_tag::Update: {
      term e = rewrite_let_body(t->assigned(), index, v);
      if (const int* i = find_index(index, t->name))
        return Terme::wrap_delay(Terme::mk_app(Terme::mk_id(v), {cte(Valeur::mk_int(-*i)), e}));
      return Terme::mk_update(t->name, e);
    }
    case term_tag::Abs: {
      let_index inner;
      // A parameter of the same name hides the let variable, so its entry is left out for this
      // body alone.
      for (const auto& entry : index)
        if (entry.first != t->name) inner.push_back(entry);
      return Terme::mk_abs(t->name, rewrite_let_body(t->body(), inner, v));
    }
    case term_tag::App: {
      std::vector<term> args;
      for (const term& a : t->args) args.push_back(rewrite_let_body(a, index, v));
      return Terme::mk_app(rewrite_let_body(t->fn(), index, v), std::move(args));
    }
    case term_tag::Cond:
      return Terme::mk_cond(rewrite_let_body(t->test(), index, v),
                            rewrite_let_body(t->ifso(), index, v),
                            rewrite_let_body(t->ifnot(), index, v));
    case term_tag::Fby:
      return Terme::mk_fby(rewrite_let_body(t->first(), index, v),
                           rewrite_let_body(t->second(), index, v));
    case term_tag::Cte:
    case term_tag::NYI:
    case term_tag::Cnil: return t;
  }
  return t;
}

// --- records -----------------------------------------------------------------------------------

// The shared state of a record constructor: its keys (delivered order), its accumulating map
// and its type.
struct record_ctor_state : RcObj {
  std::vector<zel_value> keys;
  Ref<Payload> cell;
  type_descriptor* type = nullptr;
};

// The object carries only its position k. The fields gathered so far live in the shared state,
// which each constructor of the chain points to.
struct record_ctor final : Fn {
  Ref<record_ctor_state> s;
  size_t k;
  record_ctor(Ref<record_ctor_state> st, size_t i) : s(std::move(st)), k(i) {}
  zel_value apply(const zel_value& x) override {
    // For keys a, b and c, the first two values go into the cell and the third makes the finished
    // record.
    if (k + 1 < s->keys.size()) {
      s->cell = Core_rec::add(s->keys[k], x, s->cell);
      return zel_value(new record_ctor(s, k + 1));
    }
    // The maps are persistent: adding to the cell's map leaves the cell as it was.
    return Valeur::mk_collection(Kind::Rec, Core_rec::add(s->keys[k], x, s->cell), s->type);
  }
};

// --- type declarations ---------------------------------------------------------------------------

bool is_type_name(const std::string& name) {
  try {
    Valeur::find_type_from_name(name);
    return true;
  } catch (const Not_found&) {
    return false;
  }
}
// Accepts an existing type, plain or quoted, or a name from the same group, whatever its place in
// the group.
bool is_known(const std::vector<std::string>& names, const std::string& n) {
  if (is_type_name(n) || is_type_name("'" + n)) return true;
  for (const std::string& m : names)
    if (m == n) return true;
  return false;
}
bool has_name(const std::vector<type_declaration>& ds, const std::string& n) {
  for (const type_declaration& d : ds)
    if (d.name == n) return true;
  return false;
}

// A declaration is ready when the types it derives from exist or come earlier in the order.
bool ready(const type_declaration& d, const std::vector<type_declaration>& ordered) {
  auto known = [&](const std::string& n) {
    return is_type_name(n) || is_type_name("'" + n) || has_name(ordered, n);
  };
  switch (d.kind) {
    case type_declaration::Kind::Collection: return known(d.parent);
    case type_declaration::Kind::Record:
      for (const std::string& n : d.dependencies)
        if (!known(n)) return false;
      return true;
    // Constraints come here too. They may name types of the group that do not exist yet, because
    // they start as dummies and are completed once the whole group has been created.
    default: return true;
  }
}

bool names_known(const type_declaration& d, const std::vector<std::string>& names) {
  switch (d.kind) {
    case type_declaration::Kind::Collection: return is_known(names, d.parent);
    case type_declaration::Kind::Record:
      for (const record_type_item& item : d.record)
        if (!Type_rec::check_unknown_names_record_type_specification(names, item)) return false;
      return true;
    case type_declaration::Kind::Constraint:
      return Type::check_unknown_names_lcstrt(names, d.constraint);
    default: return true;
  }
}

// These two kinds are made as dummies by create and filled in later by make_rec_type_declarations,
// which lets members of a group refer to one another.
bool is_provisional(const type_declaration& d) {
  return d.kind == type_declaration::Kind::Record || d.kind == type_declaration::Kind::Constraint;
}

type_descriptor* create(const type_declaration& d) {
  switch (d.kind) {
    case type_declaration::Kind::Collection: return Type::create_new_color(d.name, d.parent);
    case type_declaration::Kind::Gbf: return Type_gbf::create_new_gbf(d.name, d.presentation);
    case type_declaration::Kind::Qmf: return Type_qmf::create_new_qmf(d.name, d.gmap);
    case type_declaration::Kind::Record: return Type_rec::create_dummy_record(d.name);
    case type_declaration::Kind::Delaunay:
      return Type_del::create_new_del(d.name, d.dimension, d.fn, d.voronoi);
    case type_declaration::Kind::Proximal: return Type_prox::create_new_prox(d.name, d.fn);
    case type_declaration::Kind::Constraint: return Type::create_dummy_constraint(d.name);
  }
  return nullptr;
}

}  // namespace

// --- the routines --------------------------------------------------------------------------------

term make_abs(const term& body, const std::vector<std::string>& params) {
  if (params.empty()) throw Global::Erreur("internal error: make_abs: 0 args");
  term t = body;
  // Each turn wraps the term built so far, so the last name in the list ends outermost: {b, a}
  // gives a function of a, then b. Callers must therefore pass the last parameter first.
  for (const std::string& p : params) t = Terme::mk_abs(p, t);
  return t;
}

// Builds an abstraction over the accessor v, applied to the builder with its values. For source
// bindings x1, x2, x3 the input is {x3, x2, x1}; the loop gives order {3, 2, 1} and values x1, x2,
// x3, so the builder receives them in source order.
term make_let_strict(const term& body, const std::vector<std::pair<std::string, term>>& bindings) {
  std::string v = Global::fresh_name("$letenv");
  const size_t n = bindings.size();
  // Delivered last binding first: binding x_n gets index 1, ..., x_1 gets n.
  let_index index;
  auto order = std::make_shared<std::vector<size_t>>();
  std::vector<term> values;
  for (size_t k = n; k-- > 0;) {
    index.emplace_back(bindings[k].first, static_cast<int>(k + 1));
    order->push_back(k + 1);
    // Left unrewritten, so a binding's expression sees names as they are outside this let, its own
    // name included.
    values.push_back(bindings[k].second);
  }
  term builder = cte(zel_value(new let_builder(order, Ref<let_array>(), 0)));
  term scope = Terme::mk_abs(v, rewrite_let_body(body, index, v));
  return Terme::mk_app(scope, {Terme::mk_app(builder, std::move(values))});
}

// The tests are built from the inside out: the last case in the list is tested first, so the list
// must come in reverse source order. Binding the scrutinee to w evaluates it once, however many
// labels are compared.
term make_switch(const term& scrutinee, const std::vector<switch_case>& cases) {
  std::string w = Global::fresh_name("\xA7id_switch");
  term acc = cte(Valeur::mk_undef("macro: make_switch: switch default case"));
  for (const switch_case& c : cases) {
    // A case without a label is the default and replaces all that was built so far, so only the
    // cases after it in the list keep their tests.
    if (c.label)
      acc = Terme::mk_cond(Terme::op_apply2("'==", *c.label, Terme::mk_id(w)), c.body, acc);
    else
      acc = c.body;
  }
  return make_let_strict(acc, {{w, scrutinee}});
}

// Turns the clauses into one handler that takes c, l and a in that order. As in make_switch, the
// last clause in the list is tested first. When none matches, the innermost term applies 'raise to
// c and a again.
term make_try(const term& body, const std::vector<try_clause>& clauses) {
  std::string c = Global::fresh_name("\xA7try_catched_cons");
  std::string a = Global::fresh_name("\xA7try_catched_args");
  std::string l = Global::fresh_name("\xA7try_catched_lgth");
  term acc = Terme::op_apply2("'raise", Terme::mk_id(c), Terme::mk_id(a));
  for (const try_clause& k : clauses) {
    term f = k.body;
    for (const std::string& p : k.params) f = Terme::mk_abs(p, f);
    // A conditional serves as a logical and: the count is compared only when the symbol matches. A
    // clause with two parameters is chosen only if l is 2.
    term test = Terme::mk_cond(
        Terme::op_apply2("'==", cte(Valeur::mk_symbol(k.symbol)), Terme::mk_id(c)),
        Terme::op_apply2("'==", cte(Valeur::mk_int(static_cast<int64_t>(k.params.size()))),
                         Terme::mk_id(l)),
        cte(Valeur::v_false));
    acc = Terme::mk_cond(test, f, acc);
  }
  term handler = Terme::mk_abs(c, Terme::mk_abs(l, Terme::mk_abs(a, acc)));
  // The literal is split because a hex escape takes in all hex digits that follow it; the d of
  // dummy would otherwise become part of the escape.
  std::string d = Global::fresh_name("\xA7" "dummy_arg_for_try_lambda1");
  // The abstraction holds back body until it is applied. Passed as a plain argument, body would be
  // evaluated before 'try could act on its exceptions.
  return Terme::op_apply2("'try", Terme::mk_abs(d, body), handler);
}

term make_transformation(const std::vector<parsed_rule>& rules) {
  // The rules become a function value here, while the sentence is read, and the term holds the
  // result as a constant.
  return cte(zel_value(Transformation::transform(rules).get()));
}

term make_transformation2(int a, int b, const std::vector<parsed_rule>& rules) {
  return cte(zel_value(Transformation::transform2(a, b, rules).get()));
}

term make_patch(const std::vector<parsed_patch_rule>& rules) {
  return cte(zel_value(Patch::patch(rules).get()));
}

// Without fields the record is a constant. Otherwise a constructor is bound to a new global and
// applied to the field expressions, so fields a = 1 and b = 2 become that constructor applied to 1
// and 2. Keys and arguments must stay in the same order.
term make_record(const std::vector<std::pair<zel_value, term>>& fields, type_descriptor* type) {
  if (fields.empty()) return cte(Valeur::mk_collection(Kind::Rec, Core_rec::empty(), type));
  auto state = make_ref<record_ctor_state>();
  state->cell = Core_rec::empty();
  state->type = type;
  std::vector<term> args;
  for (const auto& [key, e] : fields) {
    state->keys.push_back(key);
    args.push_back(e);
  }
  std::string n = Global::fresh_name("$mkrecord");
  Environnement::addenv_unique(n, Environnement::var_mode::Impur,
                               zel_value(new record_ctor(state, 0)));
  return Terme::mk_app(Terme::mk_id(n), std::move(args));
}

term wrap_return(const term& e) { return Terme::op_apply1(raise_break_name, e); }

// Pairs (a, p) and (b, q) become the term for [[a, p], [b, q]]. Since cons adds at the front,
// walking the pairs backwards keeps their order.
term make_valposlist(const std::vector<std::pair<term, term>>& pairs) {
  term acc = empty_seq();
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
    acc = cons(cons(it->first, cons(it->second, empty_seq())), acc);
  return acc;
}

// The result has the shape [e, v, [d, f, cf]], with the defaults below for attributes that are not
// given. If a key appears twice the first one counts, and an unknown key is ignored.
term make_patchRhsSpec(const term& e, const std::vector<std::pair<std::string, term>>& attributes) {
  auto attribute = [&](const char* key, term dflt) {
    for (const auto& [k, t] : attributes)
      if (k == key) return t;
    return dflt;
  };
  term v = attribute("v", cte(Valeur::mk_symbol("PatchDefaultVal")));
  term d = attribute("d", cte(Valeur::mk_int(0)));
  term f = attribute("f", empty_seq());
  term cf = attribute("cf", empty_seq());
  type_descriptor* rhs_type = Type::find_type_or_quoted("'pRhsSpec");
  if (!rhs_type) throw Global::Erreur("not implemented yet: the type 'pRhsSpec");
  term inner = cons(d, cons(f, cons(cf, empty_seq())));
  return cons(e, cons(v, cons(inner, cte(Core_seq::make_seq({}, rhs_type)))));
}

// Sorts in rounds, each taking the declarations whose needs are met by existing types or by
// earlier rounds. With C derived from B and B from A, {C, B, A} comes out as A, B, C. Within a
// round the input order is kept.
std::vector<type_declaration> classe(const std::vector<type_declaration>& decls) {
  std::vector<type_declaration> ordered, rest = decls;
  while (!rest.empty()) {
    std::vector<type_declaration> now, later;
    for (const type_declaration& d : rest) (ready(d, ordered) ? now : later).push_back(d);
    // A round that takes nothing would repeat for ever, since the remaining declarations wait on
    // one another.
    if (now.empty())
      throw Global::Erreur("Parser: rec_type_declarations: circular dependence(s) between type "
                           "decalarations (inheritance)");
    ordered.insert(ordered.end(), now.begin(), now.end());
    rest = std::move(later);
  }
  return ordered;
}

// The result follows the dependency order of classe, so the i-th descriptor need not belong to the
// i-th declaration of decls.
std::vector<type_descriptor*> make_rec_type_declarations(const std::vector<type_declaration>& decls) {
  // 1-3: the group's names are new, distinct and every name they use is known.
  std::vector<std::string> names;
  for (const type_declaration& d : decls) names.push_back(d.name);
  if (!Type::check_no_double(names))
    throw Global::Erreur("Macro: rec_type_declarations: some variables are defined several times.");
  Channel& err = Channel::err();
  for (const std::string& n : names) {
    if (is_type_name(n)) {
      std::string msg = "Error: type  " + n + "  already defined.";
      Channel::out().flush();
      err.write(msg + "\n");
      Type::prftype(err, Valeur::find_type_from_name(n));
      throw Global::Erreur(msg);
    }
    if (is_type_name("'" + n))
      err.write("Warning: type " + n + " corresponds to the predifined quoted type '" + n +
                "\n         Without quote notation is going to be replaced\n");
    if (Environnement::is_exactly_defined_var(n))
      err.write("Warning: type predicate  " + n + "  hiddes a function with same name\n");
  }
  for (const type_declaration& d : decls)
    if (!names_known(d, names))
      throw Global::Erreur(
          "Parser: rec_type_declarations: some variables are not defined in these types "
          "declarations.");
  // 4-6: create in dependency order, then complete the provisional ones.
  std::vector<type_declaration> ordered = classe(decls);
  std::vector<type_descriptor*> created;
  // Holds each new name with its descriptor before any completion starts, so that records
  // referring to each other can both be resolved.
  Type::type_pairs pairs;
  // A failure leaves none of the group's provisional types behind: they are half made.
  auto drop_provisional = [&](size_t completed) {
    // The bound is created.size() because a failing create leaves that vector shorter than
    // ordered. Types before completed stay, and so do the kinds that create makes whole.
    for (size_t i = completed; i < created.size(); ++i)
      if (is_provisional(ordered[i])) Type::remove_type(created[i]);
  };
  try {
    for (const type_declaration& d : ordered) {
      created.push_back(create(d));
      pairs.emplace_back(d.name, created.back());
    }
  } catch (...) {
    drop_provisional(0);
    throw;
  }
  // Declared outside the try so that the handler knows where completion stopped: with i at 2,
  // types 0 and 1 are complete and kept, while provisional ones from 2 on are removed.
  size_t i = 0;
  try {
    for (; i < ordered.size(); ++i) {
      const type_declaration& d = ordered[i];
      if (d.kind == type_declaration::Kind::Record)
        Type_rec::update_new_rec_node(pairs, created[i], d.name, d.record);
      else if (d.kind == type_declaration::Kind::Constraint)
        Type::update_new_cstrt_node(pairs, created[i], d.name, d.constraint);
    }
  } catch (...) {
    drop_provisional(i);
    throw;
  }
  return created;
}

zel_value raise_BreakTransformation(const zel_value& v) { throw Valeur::BreakTransformation(v); }

// Environnement::entry must run first, as it makes the tables used here. A second call without it
// in between throws, because the name is already bound.
void entry() {
  Global::register_version("$RCSfile: macro.cpp,v $", "$Revision: 1.7 $",
                           "$Date: 2005-11-23 11:10:58 $");
  Environnement::addenv_unique(raise_break_name, Environnement::var_mode::Impur,
                               Valeur::fun_1([](const zel_value& v) -> zel_value {
                                 // This call always throws, so the lambda needs no return
                                 // statement despite its declared result type.
                                 raise_BreakTransformation(v);
                               }));
}

}  // namespace zel::Macro
