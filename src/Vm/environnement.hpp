// Environnement: the global bindings (one growable array of slots found by name), function
// tracing, and the default error handler.
//
// Invariant: every name in the name table maps to a slot below `next slot`, and the value
// array is always longer than `next slot` (at least one free slot after the last binding).
#pragma once

#include <string>
#include <vector>

#include "Common/valeur.hpp"

namespace zel::Environnement {

enum class var_mode { Pur, Impur };
inline bool mode_is_pur(var_mode m) { return m == var_mode::Pur; }
inline bool mode_is_impur(var_mode m) { return m == var_mode::Impur; }
inline var_mode mode_of_bool(bool impure) { return impure ? var_mode::Impur : var_mode::Pur; }

void entry();

// Binding names.
int addenv_unique(const std::string& name, var_mode mode, const zel_value& v);
int addenv_pure(const std::string& name, const zel_value& v);
int addenv_impure(const std::string& name, const zel_value& v);
int addenv(const std::string& name, var_mode mode, const zel_value& v);
int addfct(const std::string& name, const zel_value& v);

// Resolving names.
int index_var(const std::string& name);
int index_cte(const std::string& name);
bool is_pur(const std::string& name);
bool is_defined_var(const std::string& name);
bool is_exactly_defined_var(const std::string& name);
int find_or_create_var(const std::string& name);
int find_or_create_user_var(const std::string& name);

// Reading and writing slots. The array grows: never keep a reference into it.
extern std::vector<zel_value> value_array;
inline zel_value get_varidx(int slot) { return value_array[slot]; }
inline void set_varidx(int slot, zel_value v) { value_array[slot] = std::move(v); }
zel_value get_var(const std::string& name);
void set_var(const std::string& name, const zel_value& v);
zel_value acces_var(const std::string& name);
zel_value fct1(const std::string& name, int slot, const zel_value& x);
std::string name_of_var(int slot);
std::string name_of_funct(Fn* f);

// Introspection for listings and tests.
int next_slot();
size_t capacity();
struct Binding {
  std::string name;
  int slot;
  var_mode mode;
};
std::vector<Binding> bindings();  // in the name table's visiting order

// Tracing.
void trace_fct(const std::string& name);
void untrace_fct(const std::string& name);
zel_value _traceFctCall_string(const std::string& s);
zel_value _untraceFctCall_string(const std::string& s);
void raz_tabulation();

// Error handlers.
zel_value default_error_handler(const zel_value& v);
zel_value _setCurrentErrorHandler_funct(Fn* f);
zel_value resetCurrentErrorHandler(const zel_value& x);

// The legal notice bound as 'copyright.
const std::string& legal_notice();

}  // namespace zel::Environnement
