// Kernel_collection: binds the user names of the generic collection builtins and every type
// name registered at start-up; also the binding helpers that all kernel units share.
#pragma once

#include <string>

#include "Common/valeur.hpp"
#include "Vm/environnement.hpp"

namespace zel::Kernel_collection {

// Binds the 39 generic collection names, then each registered type name (pure) to its
// type's predicate.
void entry();

// --- Shared by the kernel units ---------------------------------------------------------------

// The function value of a dispatch (or forward) function: the function itself for one argument,
// the value layer's curried wrapper for more.
inline zel_value builtin_value(zel_value (*f)(const zel_value&)) { return Valeur::fun_1(f); }
inline zel_value builtin_value(zel_value (*f)(const zel_value&, const zel_value&)) {
  return Valeur::fun_2(f);
}
inline zel_value builtin_value(zel_value (*f)(const zel_value&, const zel_value&, const zel_value&)) {
  return Valeur::fun_3(f);
}
inline zel_value builtin_value(zel_value (*f)(const zel_value&, const zel_value&, const zel_value&,
                                              const zel_value&)) {
  return Valeur::fun_4(f);
}
inline zel_value builtin_value(zel_value (*f)(const zel_value&, const zel_value&, const zel_value&,
                                              const zel_value&, const zel_value&, const zel_value&)) {
  return Valeur::fun_6(f);
}

// "(* loading kernel functions on WHAT into user-space ... ", flushed.
void open_line(const char* what);
// "done *)" and a newline.
void close_line();

// One binding of a user name; a name bound twice is the environment's internal error.
inline void bind(const char* name, Environnement::var_mode mode, const zel_value& v) {
  Environnement::addenv_unique(name, mode, v);
}
inline void pure(const char* name, const zel_value& v) { bind(name, Environnement::var_mode::Pur, v); }
inline void impure(const char* name, const zel_value& v) {
  bind(name, Environnement::var_mode::Impur, v);
}

}  // namespace zel::Kernel_collection
