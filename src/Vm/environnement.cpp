// Environnement: the global bindings, function tracing, and the default error handler.
#include "Vm/environnement.hpp"

#include <optional>

#include "Common/channel.hpp"
#include "Libs/hash.hpp"

namespace zel::Environnement {

// Values of the global variables, one slot per name created by addenv_unique. A name becomes a
// slot number through name_table, and reads then index this array, so a write to a slot is seen by
// later reads through any spelling of it. Growth reallocates the array, which is why the code
// below keeps slot numbers or copies of values rather than references.
std::vector<zel_value> value_array;

namespace {

using Valeur::mk_undef;

struct NameEntry {
  int slot;
  var_mode mode;
};

// The tables are null until entry runs, and the functions below use them without a test, so entry
// must come first.
Hash::Table<std::string, NameEntry>* name_table = nullptr;
Hash::Table<int, std::string>* reverse_table = nullptr;
// Number of slots handed out and also the next one to give. A slot is not taken back, even when
// untrace_fct removes a spelling.
int next = 0;

// A traced binding: what the name had before, and the spellings the trace touched.
struct Saved {
  var_mode mode;
  Ref<Fn> fn;
  std::string spelled;     // the name as the caller spelled it
  bool added_spelling;     // the trace added that spelling to the name table
  const Fn* wrapper;       // the tracing wrapper stored in the slot
};
// Maps a trace_key to an index in saved. An entry here and a filled place there are made together
// and removed together.
Hash::Table<std::string, int>* traced = nullptr;
// An empty optional is a free place, which trace_fct reuses before it makes the vector longer.
std::vector<std::optional<Saved>> saved;
int trace_depth = 0;
int beep_counter = 0;

zel_value uninitialized() { return mk_undef("uninitialized var"); }

std::optional<NameEntry> lookup(const std::string& name) {
  if (name_table->mem(name)) return name_table->find(name);
  return std::nullopt;
}

// The binding of name, else of the quoted name, with the spelling it was found under.
std::optional<std::pair<std::string, NameEntry>> resolve(const std::string& name) {
  if (auto e = lookup(name)) return std::make_pair(name, *e);
  std::string q = "'" + name;
  if (auto e = lookup(q)) return std::make_pair(q, *e);
  return std::nullopt;
}

// The key of a traced binding: the quoted spelling whenever a quoted binding exists, so that
// tracing "f" and "'f" reaches one entry.
std::string trace_key(const std::string& name) {
  if (!Global::is_sys_var(name) && name_table->mem("'" + name)) return "'" + name;
  return name;
}

// Three spaces per level, so depth 2 gives 6. The clamp matters when raz_tabulation runs inside a
// traced call: the decrements still to come take the depth below zero, and the cast to size_t
// would turn that into a huge length.
std::string indentation() { return std::string(static_cast<size_t>(3 * std::max(trace_depth, 0)), ' '); }

// The tracing wrapper: prints the call and its result, and traces further arguments in turn.
struct TraceFn final : Fn {
  std::string text;
  Ref<Fn> f;
  TraceFn(std::string t, Ref<Fn> g) : text(std::move(t)), f(std::move(g)) {}
  zel_value apply(const zel_value& x) override {
    std::string call = text + "(" + Valeur::value_text(x) + ")";
    Channel& out = Channel::out();
    out.write(indentation() + call + " ->\n");
    ++trace_depth;
    // If f throws, the decrement below is skipped and the depth stays raised until raz_tabulation
    // or entry sets it to zero.
    zel_value r = f->apply(x);
    --trace_depth;
    out.write(indentation() + call + " <- " + Valeur::value_text(r) + "\n");
    // A curried function answers its first argument with another function. Wrapping that result
    // with the text so far makes a two-argument call print f(1) and then f(1)(2).
    if (Valeur::is_funct(r)) return zel_value(new TraceFn(call, Ref<Fn>(Valeur::to_funct(r))));
    return r;
  }
};

// The default handler as a function value.
struct DefaultHandlerFn final : Fn {
  zel_value apply(const zel_value& x) override { return default_error_handler(x); }
};

}  // namespace

// Gives a new name the next slot. The write needs no range check because the array is longer than
// next on entry, and the resize restores this before returning: from 256 places, the 256th binding
// brings next to 256 and the array to 768.
int addenv_unique(const std::string& name, var_mode mode, const zel_value& v) {
  if (name_table->mem(name))
    throw Global::Erreur("Internal error: addenv_unique: " + name + " already exists");
  int slot = next;
  name_table->add(name, NameEntry{slot, mode});
  reverse_table->add(slot, name);
  value_array[slot] = v;
  ++next;
  if (static_cast<size_t>(next) >= value_array.size())
    value_array.resize(value_array.size() + 512, uninitialized());
  return slot;
}

int addenv_pure(const std::string& name, const zel_value& v) {
  return addenv_unique(name, var_mode::Pur, v);
}
int addenv_impure(const std::string& name, const zel_value& v) {
  return addenv_unique(name, var_mode::Impur, v);
}

// Binds a new name or overwrites the value of an existing impure one. The mode argument counts
// only for a new name; an existing binding keeps its mode, and a pure one is refused.
int addenv(const std::string& name, var_mode mode, const zel_value& v) {
  auto e = lookup(name);
  if (!e) return addenv_unique(name, mode, v);
  if (e->mode == var_mode::Pur)
    throw Global::Erreur("Error: cannot add to env existing variable: " + name + " with pure mode");
  value_array[e->slot] = v;
  return e->slot;
}

int addfct(const std::string& name, const zel_value& v) { return addenv(name, var_mode::Impur, v); }

int index_var(const std::string& name) {
  if (auto r = resolve(name)) return r->second.slot;
  std::string msg = "Unknown global variable: " + name;
  Valeur::error_protocol(
      [&](Channel& err) { err.printf("Error: unknown global variable: %s\n", name.c_str()); }, msg,
      msg);
  // A slot number cannot be replaced by the handler's value.
  throw Global::Erreur(msg + " (irrecoverable error)");
}

// Unlike index_var, this accepts pure bindings only. The exact spelling decides when it exists: an
// impure f is an error even if a pure 'f is also bound.
int index_cte(const std::string& name) {
  if (auto e = lookup(name)) {
    if (e->mode == var_mode::Pur) return e->slot;
    throw Global::Erreur("Error: identifier " + name + " is a impure, not a pure constant");
  }
  if (auto e = lookup("'" + name)) {
    if (e->mode == var_mode::Pur) return e->slot;
    throw Global::Erreur("Error: identifier " + name + " is an impure variable, not a pure constant");
  }
  Channel::err().write("\nError: unknown constante: " + name + "\n");
  throw Global::Erreur("Unknown cte: " + name);
}

bool is_pur(const std::string& name) {
  auto r = resolve(name);
  return r && r->second.mode == var_mode::Pur;
}
bool is_defined_var(const std::string& name) { return resolve(name).has_value(); }
bool is_exactly_defined_var(const std::string& name) { return lookup(name).has_value(); }

// A quoted binding satisfies a plain name: with only 'f bound, asking for f yields the slot of 'f
// and creates nothing.
int find_or_create_var(const std::string& name) {
  if (auto r = resolve(name)) return r->second.slot;
  if (Global::is_sys_var(name)) throw Global::Erreur("Error: cannot create system var: " + name);
  return addenv_unique(name, var_mode::Impur, mk_undef("uninitialized var: " + name + " "));
}

// Looks at the exact spelling only: with only 'f bound, f gets a new slot of its own, which from
// then on hides 'f in resolve.
int find_or_create_user_var(const std::string& name) {
  if (auto e = lookup(name)) return e->slot;
  if (Global::is_sys_var(name)) throw Global::Erreur("Error: cannot create system variable: " + name);
  return addenv_unique(name, var_mode::Impur, mk_undef("uninitialized var: " + name + " "));
}

zel_value get_var(const std::string& name) { return value_array[index_var(name)]; }
void set_var(const std::string& name, const zel_value& v) { value_array[index_var(name)] = v; }

// The name is resolved once, here, and the value is read anew at each call. The closure holds the
// slot number because a reference into value_array would dangle once the array grows.
zel_value acces_var(const std::string& name) {
  int slot = index_var(name);
  return Valeur::fun_1([slot](const zel_value&) { return value_array[slot]; });
}

zel_value fct1(const std::string& name, int slot, const zel_value& x) {
  // Working on a copy lets the call go on with this function even if it rebinds its own slot or
  // makes the array grow.
  zel_value f = value_array[slot];
  if (!Valeur::is_funct(f)) throw Global::Erreur("id " + name + " does not refer a fct1");
  return Valeur::to_funct(f)->apply(x);
}

// Answers with the name the slot was created under, since a spelling added by a trace is not
// entered in reverse_table.
std::string name_of_var(int slot) {
  if (reverse_table->mem(slot)) return reverse_table->find(slot);
  return "?var?";
}
std::string name_of_funct(Fn*) { return "[funct]"; }

int next_slot() { return next; }
size_t capacity() { return value_array.size(); }

std::vector<Binding> bindings() {
  std::vector<Binding> r;
  name_table->iter([&](const std::string& k, const NameEntry& e) { r.push_back({k, e.slot, e.mode}); });
  return r;
}

// Puts a TraceFn in the function's slot and notes how to undo it. Since the slot itself changes,
// code that reads the global through its slot meets the wrapper without being generated again.
void trace_fct(const std::string& name) {
  std::string key = trace_key(name);
  if (traced->mem(key)) {
    Channel::err().write("Warning: function " + name + " already traced\n");
    return;
  }
  auto found = resolve(name);
  if (!found) {
    Channel::err().write("\nError: cannot trace unknown global variable: " + name + "\n");
    throw Global::Erreur("Cannot trace unknown variable: " + name);
  }
  NameEntry e = found->second;
  zel_value f = value_array[e.slot];
  if (!Valeur::is_funct(f)) {
    std::string msg = "Error: cannot trace the non-fonctional value " + name;
    Channel::err().write(msg + "\n");
    throw Global::Erreur(msg);
  }
  size_t idx = 0;
  while (idx < saved.size() && saved[idx]) ++idx;
  if (idx == saved.size()) saved.resize(saved.size() + 101);
  traced->add(key, static_cast<int>(idx));
  // True when f was given and only 'f was found; untrace_fct then removes f, as there is no
  // earlier entry to restore.
  bool added = !name_table->mem(name);
  auto* wrapper = new TraceFn(name, Ref<Fn>(Valeur::to_funct(f)));
  saved[idx] = Saved{e.mode, Ref<Fn>(Valeur::to_funct(f)), name, added, wrapper};
  // Only the given spelling becomes impure; a quoted entry found in its place keeps its mode.
  // Impure globals are read at the moment of use, so code generated during the trace also sees the
  // function come back afterwards.
  name_table->replace(name, NameEntry{e.slot, var_mode::Impur});
  value_array[e.slot] = zel_value(wrapper);
  Channel::err().write("Function " + name + " is traced\n");
}

// Undoes trace_fct and may be given the other spelling, as trace_key brings f and 'f to one key.
// That is why the name table is repaired under s.spelled and not under name.
void untrace_fct(const std::string& name) {
  std::string key = trace_key(name);
  if (!traced->mem(key)) {
    Channel::err().write("Warning: function " + name + " is not traced\n");
    return;
  }
  int slot = index_var(name);
  int idx = traced->find(key);
  if (!saved[idx])
    throw Global::Erreur("Erreur: internal error: " + name + " is both traced and not saved");
  Saved s = *saved[idx];
  // Restore the binding under the spelling the trace changed; drop a spelling it added.
  if (s.added_spelling) name_table->remove(s.spelled);
  else name_table->replace(s.spelled, NameEntry{slot, s.mode});
  // A function redefined while traced keeps its new definition.
  if (value_array[slot].raw() == reinterpret_cast<uintptr_t>(s.wrapper))
    value_array[slot] = zel_value(s.fn.get());
  // Both records go together: a key left here without its saved entry would raise the internal
  // error above on the next untrace.
  traced->remove(key);
  saved[idx].reset();
  Channel::err().write("Function " + name + " is untraced\n");
}

zel_value _traceFctCall_string(const std::string& s) {
  trace_fct(s);
  return mk_undef("'trace");
}
zel_value _untraceFctCall_string(const std::string& s) {
  untrace_fct(s);
  return mk_undef("'untrace");
}
// Traced calls cut short by an exception leave the depth raised; this brings the trace output back
// to the left margin.
void raz_tabulation() { trace_depth = 0; }

// Reports an error and gives the value that stands for the failed result, an undef carrying the
// message. With exit_on_error set the process ends instead, and silent_error does not hide that
// last message.
zel_value default_error_handler(const zel_value& v) {
  if (!Valeur::is_string(v)) {
    // A non-string is a misuse of the handler, reported as a language error.
    std::string msg = "Internal Error: bad argument type for the default error handler";
    Channel::err().write(msg + "\n");
    throw Global::Erreur(msg);
  }
  const std::string& message = Valeur::to_string(v);
  // Pending output goes out first, so the error text appears after what was printed before it.
  Channel::flush_all();
  if (Global::exit_on_error) {
    Channel::err().write("\nErrors are fatal (" + message + ").\nAbort.\n");
    Global::exit_process(1);
  }
  if (!Global::silent_error) Channel::err().write("Evaluation continue with an undef value.\n");
  return mk_undef(message);
}

// Returns the handler it replaces, so that the caller can put it back later.
zel_value _setCurrentErrorHandler_funct(Fn* f) {
  zel_value previous = Valeur::current_error_handler;
  Valeur::current_error_handler = zel_value(f);
  return previous;
}

zel_value resetCurrentErrorHandler(const zel_value&) {
  zel_value previous = Valeur::current_error_handler;
  Valeur::current_error_handler = zel_value(new DefaultHandlerFn());
  return previous;
}

const std::string& legal_notice() {
  static const std::string text =
      "ZEL: the Zone Evolution Language, an experimental programming language\n"
      "for the modelling and simulation of dynamical systems with a dynamical structure.\n"
      "Related software: the ZEL tools for topological collections and transformations.\n"
      "\n"
      "Copyright (c) 2000-2004 the ZEL project and its contributors.\n"
      "\n"
      "The ZEL project\n"
      "  see the project's home page for addresses and contacts\n"
      "  mailing list: announced on the project's home page\n"
      "\n"
      "Legal Notice:\n"
      "\n"
      "The authors and their institutions make no representation about the\n"
      "suitability of this software for any purpose. It is provided \"as is\"\n"
      "without express or implied warranty. The authors and their institutions\n"
      "disclaim all warranties with regard to this software, including all\n"
      "implied warranties of merchantability and fitness. In no event shall the\n"
      "authors or their institutions be liable for any special, indirect or\n"
      "consequential damages or any damages whatsoever resulting from loss of\n"
      "use, data or profits, whether in an action of contract, negligence or\n"
      "other tortious action, arising out of or in connection with the use or\n"
      "performance of this software.\n"
      "\n"
      "This software is distributed under a licence conforming to the\n"
      "GNU General Public License, version 2, with two additions:\n"
      "  1. a modified or reused version of this software must show to its\n"
      "     users, at start-up, the part of this notice that precedes the\n"
      "     sentence \"Legal Notice:\";\n"
      "  2. no commercial use of this software is allowed.\n"
      "\n"
      "The libraries included in or used by this software keep their own\n"
      "licences:\n"
      "  - qhull, for the Delaunay collections;\n"
      "  - GSL, the GNU Scientific Library, for scientific computations\n"
      "    (random numbers, quasi-random sequences);\n"
      "  - nauty, for the graph isomorphism predicate;\n"
      "  - a generalized-map modelling kit, for the qmf collections.\n"
      "Each library's home page gives its licence and its authors:\n"
      "  qhull              see the qhull home page\n"
      "  GSL                see the GNU Scientific Library home page\n"
      "  nauty              see the nauty home page\n"
      "  generalized maps   see the modelling kit's home page\n"
      "\n"
      "Using these libraries through ZEL does not change their licences:\n"
      "a program that links them, or a modified version of ZEL that ships\n"
      "them, must follow the terms each of them sets.\n"
      "\n"
      "Reports of problems, suggestions and contributions are welcome;\n"
      "the project's home page says where to send them.\n"
      "\n"
      "More on ZEL: see the project's home page.\n";
  return text;
}

// A repeated call starts afresh from slot 0, so slot numbers kept from an earlier run no longer
// mean anything. The two name tables, next and the array must be ready before the first
// addenv_unique, which uses them all.
void entry() {
  Global::register_version("$RCSfile: environnement.cpp,v $", "$Revision: 1.2 $",
                           "$Date: 2006-06-07 14:43:12 $");
  delete name_table;
  delete reverse_table;
  delete traced;
  name_table = new Hash::Table<std::string, NameEntry>(101);
  reverse_table = new Hash::Table<int, std::string>(101);
  next = 0;
  value_array.assign(256, uninitialized());
  addenv_unique("'copyright", var_mode::Pur, Valeur::mk_string(legal_notice()));
  // Returns its argument, so it can be put round an expression without changing the value; the
  // \x07 rings the terminal bell.
  addenv_unique("'beep", var_mode::Impur, Valeur::fun_1([](const zel_value& x) {
                  Channel& out = Channel::out();
                  out.write("\n########### BEEP #########\n\x07");
                  ++beep_counter;
                  out.write("\n");
                  out.flush();
                  return x;
                }));
  // A function and not a plain int, because the count has to be read when it is asked for; the
  // argument is ignored.
  addenv_unique("'beep_cpt", var_mode::Impur,
                Valeur::fun_1([](const zel_value&) { return Valeur::mk_int(beep_counter); }));
  addenv_unique("'beep_cpt_reset", var_mode::Impur, Valeur::fun_1([](const zel_value&) {
                  beep_counter = 0;
                  return Valeur::v_zero;
                }));
  traced = new Hash::Table<std::string, int>(101);
  saved.assign(101, std::nullopt);
  trace_depth = 0;
  beep_counter = 0;
  Valeur::current_error_handler = zel_value(new DefaultHandlerFn());
}

}  // namespace zel::Environnement
