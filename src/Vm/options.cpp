// Options: options of applications and declared optional arguments of definitions.
#include "Vm/options.hpp"

#include "Common/channel.hpp"
#include "Common/global.hpp"
#include "Common/printer.hpp"
#include "Libs/hash.hpp"
#include "Vm/auxfct.hpp"
#include "Vm/compile.hpp"
#include "Vm/environnement.hpp"
#include "Vm/printer_term.hpp"
#include "dispatch_sig.hpp"

namespace zel::Options {

namespace {

using Environnement::value_array;
using Valeur::mk_int;

// --- State ------------------------------------------------------------------------------------

int slot_iteration = -1;
// The three slots hold -1 until entry() registers the system variables, so value_array may not be
// indexed through them before that.
int slot_strategy = -1;
int slot_tau = -1;

// Built once by entry() and then embedded as constants in the terms that make_real_apply produces.
zel_value w_apply_with_strategy, w_iterate_count, w_iterate_fixpoint;
// Stands in for each lude a call leaves out, so the iteration wrappers receive three functions and
// need no test for absence.
term default_lude;       // Cte of the identity
// Decides when a plain fixpoint stops: the argument of a step equals its result.
term default_predicate;  // Cte of the curried equalZelVal

// The current values of one definition's declared options.
struct option_array final : RcObj {
  // Shared by reference between copies of an option_entry and the read and write closures, so a
  // store made through one is seen through the others.
  std::vector<zel_value> values;
};
// Option name -> index in the array, in the order the declarations arrive.
using index_list = std::vector<std::pair<std::string, int>>;

// Copying an entry copies the index but shares the array, so a local copy and the one in the table
// work on the same values.
struct option_entry {
  Ref<option_array> array;
  index_list index;
  term read;   // delayed: index -> the option's current value
  term write;  // delayed: index -> value -> stores it and returns it
};

Hash::Table<std::string, option_entry>* option_table = nullptr;

// --- Option names -----------------------------------------------------------------------------

std::string_view unquoted(std::string_view name) {
  // Strips one quote at most, which makes 'iter and iter the same option for the tests below.
  return !name.empty() && name[0] == '\'' ? name.substr(1) : name;
}
bool is_iteration_keyword(std::string_view name) {
  std::string_view n = unquoted(name);
  return n == "iter" || n == "fixpoint" || n == "fixrule";
}
bool is_lude_name(std::string_view name) {
  std::string_view n = unquoted(name);
  return n == "prelude" || n == "interlude" || n == "postlude";
}
bool is_iteration_name(std::string_view name) {
  return is_iteration_keyword(name) || is_lude_name(name);
}
bool is_strategy_name(std::string_view name) { return unquoted(name) == "strategy"; }
// Names accepted here steer how a call is made; make_application passes over them when it stores
// declared options.
bool is_builtin_option(std::string_view name) {
  return is_iteration_name(name) || is_strategy_name(name);
}

// The name given without a value (Cte of undef).
bool is_undef_constant(const term& t) {
  // Tells 'fixpoint written alone from 'fixpoint with a predicate; see search_iteration.
  return t->tag == term_tag::Cte && Valeur::is_undef(t->value);
}

const option_list& list_of(const application_options& o) {
  // The empty list is static because a reference is returned. For a real list the reference points
  // into o, which must outlive its use.
  static const option_list empty;
  return o.tag == options_tag::OptionList ? o.list : empty;
}

// --- Messages ---------------------------------------------------------------------------------

[[noreturn]] void error_line(const std::string& msg) {
  Channel::err().write(msg + "\n");
  throw Global::Erreur(msg);
}

void warning_fixrule() {
  Channel::err().write("Warning: fixrule not yet implemented. Use of 'fixpoint instead\n");
}

// --- Terms ------------------------------------------------------------------------------------

term cte_int(int n) { return Terme::mk_cte(mk_int(n)); }

// Two passes give the quoted spelling priority wherever it stands: with prelude = f followed by
// 'prelude = g, the result is g. Within one spelling the first entry wins.
term search_lude(const application_options& o, const std::string& name) {
  const option_list& l = list_of(o);
  const std::string quoted = "'" + name;
  for (const auto& [n, t] : l)
    if (n == quoted) return t;
  for (const auto& [n, t] : l)
    if (n == name) return t;
  return default_lude;
}

// The result is the position in the table counted from 1, so `gillespie gives 1 and `default gives
// 6. Zero stays free for "no strategy given", and -1 means an unknown symbol. Reordering the names
// would change the numbers stored in 'strategy.
int strategy_of_symbol(const std::string& s) {
  static const char* const names[] = {"`gillespie",  "`multiStochastic", "`singleStochastic",
                                      "`stochastic", "`asynchronous",    "`default"};
  for (int i = 0; i < 6; ++i)
    if (s == names[i]) return i + 1;
  return -1;
}

// Options given to a head without declared options may only be built-in ones.
void check_builtin_options(const term& head, const application_options& o) {
  // The first name that is not built in raises the error, but the message lists all the options of
  // the call.
  const option_list& l = list_of(o);
  for (const auto& [name, t] : l) {
    if (is_builtin_option(name)) continue;
    const std::string msg =
        "Error: cannot use optionnal argument with an expression as a function head";
    std::string text = msg + "\nGot\thead:" + Printer_term::string_of_term(head) + "\n";
    for (const auto& [n, v] : l) text += "\targ: " + n + " = " + Printer_term::string_of_term(v) + "\n";
    Channel::err().write(text);
    throw Global::Erreur(msg);
  }
}

// --- Rewriting bodies with declared options ---------------------------------------------------

const int* index_of(const index_list& idx, const std::string& name) {
  // The pointer leads into idx, so it is valid only while that list lives unchanged. With
  // duplicate names the first one is found.
  for (const auto& p : idx)
    if (p.first == name) return &p.second;
  return nullptr;
}

// The remaining indices are kept, not renumbered: removing a from {a:0, b:1} leaves b:1, which is
// still b's place in the array. Working on a copy leaves the list intact for terms outside the
// abstraction.
index_list without(const index_list& idx, const std::string& name) {
  index_list r;
  for (const auto& p : idx)
    if (p.first != name) r.push_back(p);
  return r;
}

// Replaces the free occurrences of option names by accesses to the option array. With k at index
// 0, reading k becomes read 0, and assigning e to k becomes write 0 e', where e' is e rewritten.
// The term is rebuilt rather than modified, and an empty index returns it as it is.
term rewrite(const term& t, const index_list& idx, const option_entry& e) {
  if (idx.empty()) return t;
  Global::guard_depth();
  switch (t->tag) {
    case term_tag::NYI:
    case term_tag::Cnil:
    case term_tag::Cte: return t;
    case term_tag::Id:
      if (const int* i = index_of(idx, t->name)) return Terme::mk_app(e.read, {cte_int(*i)});
      return t;
    case term_tag::Update:
      if (const int* i = index_of(idx, t->name))
        return Terme::mk_app(e.write, {cte_int(*i), rewrite(t->assigned(), idx, e)});
      // The target is no visible option here, but the assigned expression may still read one.
      return Terme::mk_update(t->name, rewrite(t->assigned(), idx, e));
    case term_tag::Abs:
      // The parameter hides an option of the same name inside the body.
      if (index_of(idx, t->name))
        return Terme::mk_abs(t->name, rewrite(t->body(), without(idx, t->name), e));
      return Terme::mk_abs(t->name, rewrite(t->body(), idx, e));
    case term_tag::App: {
      std::vector<term> args;
      args.reserve(t->args.size());
      for (const term& a : t->args) args.push_back(rewrite(a, idx, e));
      // The head is rewritten too, since an option may hold the function being applied.
      return Terme::mk_app(rewrite(t->fn(), idx, e), std::move(args));
    }
    case term_tag::Cond:
      return Terme::mk_cond(rewrite(t->test(), idx, e), rewrite(t->ifso(), idx, e),
                            rewrite(t->ifnot(), idx, e));
    case term_tag::Fby:
      return Terme::mk_fby(rewrite(t->first(), idx, e), rewrite(t->second(), idx, e));
  }
  return t;
}

// Guards are reached through as, comma, or, iteration and guarded patterns only.
pattern rewrite_pattern(const pattern& p, const option_entry& e) {
  // Rebuilds the path down to each guard and rewrites the guard's term; patterns of other tags are
  // returned as the same node.
  switch (p->tag) {
    case pattern_tag::Aspat: return Terme::mk_aspat(p->name, rewrite_pattern(p->left, e));
    case pattern_tag::Commapat:
      return Terme::mk_commapat(p->direction, p->dirvar, rewrite_pattern(p->left, e),
                                rewrite_pattern(p->right, e));
    case pattern_tag::Orpat:
      return Terme::mk_orpat(rewrite_pattern(p->left, e), rewrite_pattern(p->right, e));
    case pattern_tag::Iterpat: return Terme::mk_iterpat(p->kind, rewrite_pattern(p->left, e));
    case pattern_tag::Guardedpat:
      return Terme::mk_guardedpat(rewrite_pattern(p->left, e), rewrite(p->guard, e.index, e));
    default: return p;
  }
}

// Changes rp in place. The gillespie term is touched only when its kind is nonzero, and the
// probability only while it is still an unevaluated expression.
void rewrite_property(rule_property& rp, const option_entry& e) {
  if (rp.gillespie_kind != 0) rp.gillespie_term = rewrite(rp.gillespie_term, e.index, e);
  if (rp.probability && rp.probability->tag == probability_tag::Unevaluated)
    rp.probability->expr = rewrite(rp.probability->expr, e.index, e);
}

// Records the declared options of `name` and evaluates their defaults.
option_entry declare(const std::string& name, const option_list& options) {
  // Works in a fixed order: size the array with undef values, build the accessors, register the
  // entry, then evaluate the defaults. Defaults are thus computed once, at definition time, and
  // not at each call.
  option_entry e;
  e.array = make_ref<option_array>();
  e.array->values.assign(options.size(), Valeur::mk_undef("initial value for an option"));
  for (size_t i = 0; i < options.size(); ++i)
    e.index.emplace_back(options[i].first, static_cast<int>(i));

  // The closures below hold their own reference, so code already rewritten for an earlier
  // definition keeps its values after the table entry is replaced or removed.
  Ref<option_array> arr = e.array;
  // A negative integer turns into a huge size_t, which values.at() then rejects with
  // std::out_of_range.
  auto index = [](const zel_value& i) {
    if (!Valeur::is_int(i)) throw Global::Erreur("Error: internal: acessing option needs an integer");
    return static_cast<size_t>(i.int_payload());
  };
  zel_value read = Valeur::fun_1([arr, index](const zel_value& i) { return arr->values.at(index(i)); });
  // Curried: the first application checks that the index is an integer and fixes it, the second
  // stores. Returning v gives a rewritten assignment a value.
  zel_value write = Valeur::fun_1([arr, index](const zel_value& i) {
    size_t k = index(i);
    return Valeur::fun_1([arr, k](const zel_value& v) {
      arr->values.at(k) = v;
      return v;
    });
  });
  e.read = Terme::wrap_delay(Terme::mk_cte(read));
  e.write = Terme::wrap_delay(Terme::mk_cte(write));

  option_table->replace(name, e);
  // The table already holds a copy of e, but it shares arr, so these stores reach it as well.
  for (size_t i = 0; i < options.size(); ++i) arr->values[i] = Compile::eval(options[i].second);
  return e;
}

// --- Wrappers ---------------------------------------------------------------------------------

// A lude or predicate must be a function value when the wrapper receives it.
const zel_value& expect_function(const zel_value& v, const char* msg) {
  if (Valeur::is_funct(v)) return v;
  Channel::err().write(std::string(msg) + "\nGot:\t" + Printer::prsvalue2(v) + "\n");
  throw Global::Erreur(msg);
}
constexpr const char* lude_msg = "Error: bad argument. A function is expected for pre/inter/post-lude.";
constexpr const char* predicate_msg =
    "Error: bad argument. A function is expected for the predicate in guarded fixpoint.";

// The cast is unchecked: f must already be a function value, which expect_function ensures for
// ludes and predicates.
inline zel_value call(const zel_value& f, const zel_value& x) {
  return static_cast<Fn*>(f.cell())->apply(x);
}

// Every exit, an error included, puts 'strategy, 'tau and 'iteration back.
struct iteration_scope {
  // Members are initialised before the constructor body runs, so the slots are saved before
  // 'strategy is overwritten.
  Compile::slot_restorer keep{slot_strategy, slot_tau, slot_iteration};
  explicit iteration_scope(const zel_value& strategy) { value_array[slot_strategy] = strategy; }
};

// Threads one value through the prelude, count steps of f with an interlude between steps, and the
// postlude. For a count of 2 the result is post(f(inter(f(pre(x))))).
zel_value run_count(const zel_value& pre, const zel_value& inter, const zel_value& post,
                    const zel_value& n, const zel_value& f, const zel_value& strategy,
                    const zel_value& x) {
  if (!Valeur::is_int(n)) {
    const std::string msg = "Error: iteration argument must be an integer";
    Channel::err().write(msg + ". Got\n\t" + Printer::prsvalue2(n));
    throw Global::Erreur(msg);
  }
  const int32_t count = n.int_payload();
  // With a zero count x comes back untouched: no lude runs and f is not looked at. This exit and
  // the negative one come before the scope, so no system variable changes.
  if (count == 0) return x;
  if (count < 0) return Valeur::mk_undef("negative iteration");
  Ref<Fn> g = Printer::pf("apply", f);
  iteration_scope scope(strategy);
  // The prelude sees 'iteration at 0; the steps then see 1 up to count.
  value_array[slot_iteration] = Valeur::v_zero;
  zel_value y = call(pre, x);
  for (int32_t i = 1; i <= count; ++i) {
    Global::poll_interrupt();
    // Runs before the counter is advanced, so the interlude still sees the number of the step just
    // finished.
    if (i > 1) y = call(inter, y);
    value_array[slot_iteration] = mk_int(i);
    y = g->apply(y);
  }
  // The scope is still alive during this call: the postlude sees the chosen strategy and the final
  // step number.
  return call(post, y);
}

// Applies f until pred, given a step's argument and result, answers true, then returns the
// postlude of that result. With identity ludes, the default predicate and an f halving integers, 4
// goes to 2, 1, 0 and 0 again, and the fourth step stops the loop.
zel_value run_fixpoint(const zel_value& pre, const zel_value& inter, const zel_value& post,
                       const zel_value& pred, const zel_value& f, const zel_value& strategy,
                       const zel_value& x) {
  Ref<Fn> g = Printer::pf("apply", f);
  iteration_scope scope(strategy);
  value_array[slot_iteration] = Valeur::v_zero;
  zel_value y = call(pre, x);
  // There is no bound on the steps: apart from a true predicate, only an exception ends the loop.
  for (int64_t i = 1;; ++i) {
    Global::poll_interrupt();
    value_array[slot_iteration] = mk_int(i);
    zel_value r = g->apply(y);
    // The predicate is curried and takes the step's argument first, its result second.
    zel_value p = Printer::pf("apply", call(pred, y))->apply(r);
    if (Auxfct::bool_from_val(p)) return call(post, r);
    // The next test compares inter(r) with f(inter(r)), not two successive results of f. The
    // interlude is skipped after the last step.
    y = call(inter, r);
  }
}

// Unlike the iteration wrappers, this leaves 'iteration alone, so f sees the number set by an
// enclosing iteration.
zel_value run_with_strategy(const zel_value& f, const zel_value& strategy, const zel_value& x) {
  Compile::slot_restorer keep{slot_strategy, slot_tau};
  value_array[slot_strategy] = strategy;
  return Printer::pf("apply", f)->apply(x);
}

// The curried wrapper: three ludes checked as they arrive, then `rest` of the ludes.
template <class Rest>
zel_value with_ludes(Rest rest) {
  // Checking at each stage reports a bad prelude before the later arguments are supplied. The
  // captures are by value because the returned functions outlive this call.
  return Valeur::fun_1([rest](const zel_value& pre) {
    expect_function(pre, lude_msg);
    return Valeur::fun_1([rest, pre](const zel_value& inter) {
      expect_function(inter, lude_msg);
      return Valeur::fun_1([rest, pre, inter](const zel_value& post) {
        expect_function(post, lude_msg);
        return rest(pre, inter, post);
      });
    });
  });
}

}  // namespace

// --- Start-up ---------------------------------------------------------------------------------

void entry() {
  Global::register_version("$RCSfile: options.cpp,v $", "$Revision: 1.11 $",
                           "$Date: 2006-03-21 17:02:35 $");
  // Outside any wrapper the variables read 1, 0 and 0.0; a strategy of 0 means that none was
  // chosen.
  slot_iteration = Environnement::addenv_impure("'iteration", mk_int(1));
  slot_strategy = Environnement::addenv_impure("'strategy", mk_int(0));
  slot_tau = Environnement::addenv_impure("'tau", Valeur::mk_float(0.0));

  default_lude = Terme::mk_cte(Valeur::fun_1([](const zel_value& x) { return x; }));
  default_predicate = Terme::mk_cte(Valeur::fun_2(
      [](const zel_value& a, const zel_value& b) { return Dispatch_sig::equalZelVal(a, b); }));

  w_apply_with_strategy = Valeur::fun_3(run_with_strategy);
  w_iterate_count = with_ludes([](zel_value pre, zel_value inter, zel_value post) {
    // The order of the parameters, ludes first, then count, function, strategy and argument, must
    // match the argument list built by `iterated` in make_real_apply.
    return Valeur::fun_4([pre, inter, post](const zel_value& n, const zel_value& f,
                                            const zel_value& s, const zel_value& x) {
      return run_count(pre, inter, post, n, f, s, x);
    });
  });
  w_iterate_fixpoint = with_ludes([](zel_value pre, zel_value inter, zel_value post) {
    return Valeur::fun_1([pre, inter, post](const zel_value& pred) {
      expect_function(pred, predicate_msg);
      return Valeur::fun_3([pre, inter, post, pred](const zel_value& f, const zel_value& s,
                                                    const zel_value& x) {
        return run_fixpoint(pre, inter, post, pred, f, s, x);
      });
    });
  });

  // Until this line has run, fct_with_option answers false for all names.
  option_table = new Hash::Table<std::string, option_entry>(101);
}

const zel_value& apply_with_strategy() { return w_apply_with_strategy; }
const zel_value& iterate_count() { return w_iterate_count; }
const zel_value& iterate_fixpoint() { return w_iterate_fixpoint; }

// --- Searching the options --------------------------------------------------------------------

term search_prelude(const application_options& o) { return search_lude(o, "prelude"); }
term search_interlude(const application_options& o) { return search_lude(o, "interlude"); }
term search_postlude(const application_options& o) { return search_lude(o, "postlude"); }

// Only a constant symbol found in the table counts; other entries are passed over and the search
// goes on. For example, 'strategy = `asynchronous gives 5, and a list with no usable entry gives
// 0.
int search_strategy(const application_options& o) {
  for (const auto& [name, t] : list_of(o)) {
    if (!is_strategy_name(name) || t->tag != term_tag::Cte || !Valeur::is_symbol(t->value)) continue;
    int s = strategy_of_symbol(Valeur::to_symbol(t->value));
    if (s >= 0) return s;
  }
  return 0;
}

// Reduces an option list to at most one iteration form; options that are not a list pass through
// unchanged. The first keyword wins, so iter = 3 followed by fixpoint iterates three times and
// prints one warning, however many more keywords follow.
application_options search_iteration(const application_options& o) {
  if (o.tag != options_tag::OptionList) return o;
  application_options found = application_options::none();
  bool warned = false;
  for (const auto& [name, t] : o.list) {
    if (!is_iteration_keyword(name)) continue;
    if (found.tag != options_tag::NoOptions) {
      if (!warned)
        Channel::err().write("Warning: contradictory iteration specification in function application\n");
      warned = true;
      continue;
    }
    std::string_view kw = unquoted(name);
    if (kw == "iter") {
      // The count may be any term here; run_count checks that its value is an integer.
      found = application_options::iteration(t);
    } else {
      if (kw == "fixrule") warning_fixrule();
      found = is_undef_constant(t) ? application_options::fixpoint() : application_options::guarded(t);
    }
  }
  return found;
}

// --- Applications -----------------------------------------------------------------------------

term make_real_apply(const term& f, const std::vector<term>& args, const application_options& o) {
  // Chooses between a direct application, one through w_apply_with_strategy and one through an
  // iteration wrapper. The ludes are used only in the iterated forms.
  term pre = search_prelude(o), inter = search_interlude(o), post = search_postlude(o);
  term strategy = cte_int(search_strategy(o));
  application_options it = search_iteration(o);

  // Arguments arrive last written first: f(a, b) comes in as {b, a} and is applied as {a, b}.
  std::vector<term> in_order(args.rbegin(), args.rend());
  // A call without arguments still needs something to apply f to; the placeholder also lets it
  // pass the single-argument test of the iterated forms.
  if (in_order.empty()) in_order.push_back(Terme::mk_cte(Valeur::mk_undef("dummy unit")));

  auto iterated = [&](const zel_value& wrapper, const term& how) {
    // An iteration feeds the result of one step to the next as its only argument, so exactly one
    // is accepted.
    if (in_order.size() != 1)
      error_line("Error: iteration of function " + Printer_term::string_of_term(f) +
                 " takes only one argument");
    return Terme::mk_app(Terme::mk_cte(wrapper), {pre, inter, post, how, f, strategy, in_order[0]});
  };

  switch (it.tag) {
    case options_tag::NoOptions:
    case options_tag::OptionList:
      // With no strategy and no iteration the call needs no wrapper and keeps the caller's
      // 'strategy.
      if (strategy->value.int_payload() == 0) return Terme::mk_app(f, std::move(in_order));
      in_order.insert(in_order.begin(), {f, strategy});
      return Terme::mk_app(Terme::mk_cte(w_apply_with_strategy), std::move(in_order));
    case options_tag::Iteration: return iterated(w_iterate_count, it.t);
    case options_tag::Fixrule:
      warning_fixrule();
      return iterated(w_iterate_fixpoint, default_predicate);
    case options_tag::Fixpoint: return iterated(w_iterate_fixpoint, default_predicate);
    case options_tag::GuardedFixpoint: return iterated(w_iterate_fixpoint, it.t);
    case options_tag::Reserved: break;
  }
  throw Global::Erreur("OPTION: internal error: this case cannot happend");
}

// For a head with declared options, the call is preceded by one store per option given: with k at
// 0 and m at 1, f with k = 1, m = 2 becomes write 0 1, then write 1 2, then the call. The stores
// stay in effect afterwards, so a later call that omits k reads the last value stored.
term make_application(const term& head, const application_options& o, const std::vector<term>& args) {
  if (head->tag == term_tag::Id && fct_with_option(head->name)) {
    term r = make_real_apply(head, args, o);
    const option_list& l = list_of(o);
    if (l.empty()) return r;
    // The lookup cannot fail, since fct_with_option has just found the name.
    const option_entry e = *option_table->find_ptr(head->name);
    std::vector<term> stores;
    for (const auto& [name, t] : l) {
      if (is_builtin_option(name)) continue;
      const int* i = index_of(e.index, name);
      // An undeclared name is refused while the term is being built, before any store is executed.
      if (!i)
        throw Global::Erreur("Error: function " + head->name +
                             " does not have optional argument: " + name);
      stores.push_back(Terme::mk_app(e.write, {cte_int(*i), t}));
    }
    // Wrapping from last to first leaves the first option outermost, so stores run in list order
    // and the call comes last.
    for (size_t k = stores.size(); k-- > 0;) r = Terme::mk_fby(stores[k], r);
    return r;
  }
  if (head->tag == term_tag::Id) Environnement::find_or_create_var(head->name);
  check_builtin_options(head, o);
  return make_real_apply(head, args, o);
}

// --- Definitions ------------------------------------------------------------------------------

term process_option_fct(const std::string& name, const option_list& options, const term& body) {
  // Declaring comes first because rewrite embeds the entry's read and write terms in the body.
  const option_entry e = declare(name, options);
  return rewrite(body, e.index, e);
}

std::vector<parsed_rule> process_option_trans(const std::string& name, const option_list& options,
                                              const std::vector<parsed_rule>& rules) {
  const option_entry e = declare(name, options);
  // The caller's vector is copied; guards, properties and right-hand sides are all rewritten,
  // since each can name an option.
  std::vector<parsed_rule> out = rules;
  for (parsed_rule& r : out) {
    r.pat = rewrite_pattern(r.pat, e);
    rewrite_property(r.prop, e);
    r.rhs = rewrite(r.rhs, e.index, e);
  }
  return out;
}

std::vector<parsed_patch_rule> process_option_patch(const std::string& name,
                                                    const option_list& options,
                                                    const std::vector<parsed_patch_rule>& rules) {
  const option_entry e = declare(name, options);
  std::vector<parsed_patch_rule> out = rules;
  for (parsed_patch_rule& r : out) {
    // Cells and guards are taken by reference so that the copy in `out` is updated; the rest of
    // the pattern is kept.
    for (auto& cell : r.pattern)
      for (patch_guard& g : cell.second.usedby) g.t = rewrite(g.t, e.index, e);
    r.rhs = rewrite(r.rhs, e.index, e);
  }
  return out;
}

// Must run before the process_option_ routines for the same name, as it would otherwise remove the
// entry they register. A variable that exists but still holds undef does not count as redefined.
void check_new_fct_name_before_definition(const std::string& name) {
  if (Environnement::is_defined_var(name) && !Valeur::is_undef(Environnement::get_var(name)))
    Channel::err().printf("Warning: redefining %s as a function\n", name.c_str());
  if (fct_with_option(name)) {
    Channel::err().printf("Warning: redefining '%s' a function with option may cause troubles\n",
                          name.c_str());
    Channel::err().write("in the handling of the optional argument of the previous definition\n");
    // Without this, calls to the new definition would still be treated as calls to a function with
    // the old options.
    option_table->remove(name);
  }
}

bool fct_with_option(const std::string& name) { return option_table && option_table->mem(name); }

// --- System variables -------------------------------------------------------------------------

zel_value get_tau() { return value_array[slot_tau]; }
// A value set during a wrapped application or an iteration lasts only until that run ends, when
// the slot is restored.
void set_tau(const zel_value& v) { value_array[slot_tau] = v; }
// This index and the two below are meaningful only after entry().
int iteration_slot() { return slot_iteration; }
int strategy_slot() { return slot_strategy; }
int tau_slot() { return slot_tau; }

}  // namespace zel::Options
