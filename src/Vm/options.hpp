// Options: the options of applications (iterations, strategies, ludes) turned into ordinary
// terms that call three wrapper functions, the declared optional arguments of functions,
// transformations and patches, and the system variables 'iteration, 'strategy and 'tau.
//
// Option table: for each name defined with declared options, its option array (one value per
// declared option, shared by every body compiled from that definition) and its index list
// (option name -> index in the array, from 0 in the order the declarations arrive, that is
// last written first). A redefinition with options replaces the entry; a redefinition
// without options removes it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Common/valeur.hpp"
#include "PTopo/patch.hpp"
#include "Topo/transformation.hpp"
#include "Vm/terme.hpp"

namespace zel::Options {

// (name, term) pairs as the grammar hands them over: last written first. A name written
// without a value carries Cte of the plain undef value.
using option_list = std::vector<std::pair<std::string, term>>;

// What an application carries between brackets.
enum class options_tag : uint8_t {
  NoOptions,        // nothing
  Fixpoint,         // [*]
  Fixrule,          // never produced by the grammar
  GuardedFixpoint,  // t: the predicate
  Iteration,        // t: the count
  Reserved,         // never produced
  OptionList        // list
};
struct application_options {
  options_tag tag = options_tag::OptionList;
  term t;             // GuardedFixpoint, Iteration
  option_list list;   // OptionList

  static application_options none() { return {options_tag::NoOptions, {}, {}}; }
  static application_options fixpoint() { return {options_tag::Fixpoint, {}, {}}; }
  static application_options fixrule() { return {options_tag::Fixrule, {}, {}}; }
  static application_options guarded(term p) { return {options_tag::GuardedFixpoint, std::move(p), {}}; }
  static application_options iteration(term n) { return {options_tag::Iteration, std::move(n), {}}; }
  static application_options reserved() { return {options_tag::Reserved, {}, {}}; }
  static application_options of_list(option_list l) { return {options_tag::OptionList, {}, std::move(l)}; }
};

void entry();

// --- Applications -----------------------------------------------------------------------------
// The term of head applied to args (last written first) with its options.
term make_application(const term& head, const application_options& options,
                      const std::vector<term>& args);
// The same with the built-in options only (iteration, strategy, ludes).
term make_real_apply(const term& f, const std::vector<term>& args,
                     const application_options& options);

// The lude terms (the identity's constant when not given).
term search_prelude(const application_options& options);
term search_interlude(const application_options& options);
term search_postlude(const application_options& options);
// The strategy number given by a constant symbol option; 0 when none.
int search_strategy(const application_options& options);
// The iteration the options ask for: NoOptions (none), Fixpoint, Fixrule, GuardedFixpoint,
// Iteration or Reserved. Writes the fixrule and contradictory-iteration warnings.
application_options search_iteration(const application_options& options);

// --- Definitions with declared options ----------------------------------------------------------
term process_option_fct(const std::string& name, const option_list& options, const term& body);
std::vector<parsed_rule> process_option_trans(const std::string& name, const option_list& options,
                                              const std::vector<parsed_rule>& rules);
std::vector<parsed_patch_rule> process_option_patch(const std::string& name,
                                                    const option_list& options,
                                                    const std::vector<parsed_patch_rule>& rules);
// Warnings before a definition; forgets the name's declared options.
void check_new_fct_name_before_definition(const std::string& name);
// The name is in the option table.
bool fct_with_option(const std::string& name);

// --- System variables -------------------------------------------------------------------------
zel_value get_tau();
void set_tau(const zel_value& v);
// The slots of 'iteration, 'strategy and 'tau (valid once `entry` has run).
int iteration_slot();
int strategy_slot();
int tau_slot();

// Strategy numbers held by 'strategy.
enum class strategy : int {
  none = 0, gillespie = 1, multiStochastic = 2, singleStochastic = 3, stochastic = 4,
  asynchronous = 5, default_ = 6  // 0 and 6 both run the default strategy
};

// The wrapper function values the generated terms call (valid once `entry` has run).
const zel_value& apply_with_strategy();  // f, strategy, x
const zel_value& iterate_count();        // prelude, interlude, postlude, n, f, strategy, x
const zel_value& iterate_fixpoint();     // prelude, interlude, postlude, predicate, f, strategy, x

}  // namespace zel::Options
