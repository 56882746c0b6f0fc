// Combinatorise: terms to combinator code, and the elimination of abstractions.
#include "Vm/combinatorise.hpp"

#include <algorithm>

#include "Common/channel.hpp"
#include "Common/global.hpp"
#include "Vm/environnement.hpp"

namespace zel::Combinatorise {

using namespace Byte_code;

namespace {

// Being noreturn, it lets translate_in end on a call to it without a return value.
[[noreturn]] void sorry(const std::string& text) {
  Channel::out().write(text + "\n");
  throw Global::Erreur(text);
}

bool is_param(const std::vector<std::string>& params, const std::string& x) {
  return std::find(params.begin(), params.end(), x) != params.end();
}

// One trace line of the abstraction: the rule's text and the code concerned.
void trace(const std::string& text, const combinator_code& c) {
  if (Global::trace_opt) Channel::out().write(text + ": " + string_of_code(c) + "\n");
}

// The entries are positional and must keep the member order of code_fold; the six empty sets at
// the end answer for the constant combinators. For \x. x y the application gives {x, y} and the
// abstraction removes x, leaving {y}.
const code_fold<string_set>& free_parameters_fold() {
  static const code_fold<string_set> f{
      [](const zel_value&) { return string_set{}; },
      [](const std::string&) { return string_set{}; },
      [](const std::string& x) { return string_set{x}; },
      [](const std::string& x, string_set body) {
        body.erase(x);
        return body;
      },
      [](string_set g, string_set a) {
        g.insert(a.begin(), a.end());
        return g;
      },
      [](const cupl_op&, int, std::vector<string_set> xs) {
        string_set out;
        for (auto& x : xs) out.insert(x.begin(), x.end());
        return out;
      },
      {}, {}, {}, {}, {}, {},
  };
  return f;
}

// x is free in c (a direct walk: the abstraction asks this at every node).
bool occurs_free(const std::string& x, const combinator_code& c) {
  switch (c->tag) {
    case code_tag::Param: return c->name == x;
    // An inner abstraction with the same parameter name hides x, so its body is not searched.
    case code_tag::Abs: return c->name != x && occurs_free(x, c->body());
    case code_tag::App: return occurs_free(x, c->fn) || occurs_free(x, c->arg);
    case code_tag::Cupl:
      for (const auto& a : c->args)
        if (occurs_free(x, a)) return true;
      return false;
    default: return false;
  }
}

}  // namespace

void entry() {
  Global::register_version("$RCSfile: combinatorise.cpp,v $", "$Revision: 1.12 $",
                           "$Date: 2005-03-14 18:27:09 $");
  (void)free_parameters_fold();
}

string_set free_parameters(const combinator_code& c) { return foldcode(free_parameters_fold(), c); }

// One Cupl anywhere makes the code not simple, even below an Abs. The K and eta rules of
// fonctorise depend on this, because a Cupl must receive one argument for each abstraction around
// it.
bool simple(const combinator_code& c) {
  switch (c->tag) {
    case code_tag::Cupl: return false;
    case code_tag::App: return simple(c->fn) && simple(c->arg);
    case code_tag::Abs: return simple(c->body());
    default: return true;
  }
}

// Nests to the left: f with {a, b} becomes App (App (f, a), b).
combinator_code make_app(const combinator_code& f, const std::vector<combinator_code>& args) {
  if (args.empty()) throw Global::Erreur("internal error: make_abs: 0 args");
  combinator_code r = f;
  for (const auto& a : args) r = mk_app(r, a);
  return r;
}

combinator_code term2bytecode(const term& t) { return propage(translate(0, {}, t)); }

// The translation proper; `params` holds the parameters in scope (one shared stack, so that
// deep nesting costs linear memory).
combinator_code translate_in(int depth, std::vector<std::string>& params, const term& t) {
  auto translate_all = [&](const std::vector<term>& ts) {
    std::vector<combinator_code> out;
    out.reserve(ts.size());
    for (const term& x : ts) out.push_back(translate_in(depth, params, x));
    return out;
  };
  switch (t->tag) {
    case term_tag::Cte: return mk_value(t->value);
    case term_tag::Id: {
      const std::string& x = t->name;
      // The parameter test comes first, so a local name hides a pure or impure global of the same
      // name.
      if (is_param(params, x)) return mk_param(x);
      if (Environnement::is_pur(x)) return mk_name(x);
      // The current depth becomes the pending count: a read under two abstractions waits for two
      // arguments, while at depth 0 the slot is read during code generation.
      return mk_cupl(op_var(Environnement::index_var(x)), depth, {});
    }
    case term_tag::App: {
      if (t->args.empty()) throw Global::Erreur("internal error: make_abs: 0 args");
      const term& f = t->fn();
      // An impure global at the head takes its arguments into one Cupl instead of App nodes. At
      // depth 1, g a b becomes a Var node with pending 1 and two argument codes, so g is looked up
      // when the function is called.
      if (f->tag == term_tag::Id && !is_param(params, f->name) && !Environnement::is_pur(f->name)) {
        int slot = Environnement::find_or_create_var(f->name);
        return mk_cupl(op_var(slot), depth, translate_all(t->args));
      }
      combinator_code g = translate_in(depth, params, f);
      return make_app(g, translate_all(t->args));
    }
    case term_tag::Abs: {
      // The name must be in scope before the body is translated. The destructor of Pop removes it
      // on return and also when an exception leaves the body, which keeps the shared stack
      // balanced.
      params.push_back(t->name);
      struct Pop {
        std::vector<std::string>& p;
        ~Pop() { p.pop_back(); }
      } pop{params};
      // The deeper level makes every Cupl created in the body wait for one more argument.
      return mk_abs(t->name, translate_in(depth + 1, params, t->body()));
    }
    case term_tag::Cond: {
      // The else-branch first, then the then-branch, then the test.
      combinator_code e = translate_in(depth, params, t->ifnot());
      combinator_code a = translate_in(depth, params, t->ifso());
      combinator_code c = translate_in(depth, params, t->test());
      // The operands are stored as test, then, else whatever the order of translation, since code
      // generation picks them by position.
      return mk_cupl(op_if(), depth, {c, a, e});
    }
    case term_tag::Fby: {
      combinator_code a = translate_in(depth, params, t->first());
      combinator_code b = translate_in(depth, params, t->second());
      return mk_cupl(op_fby(), depth, {a, b});
    }
    case term_tag::Update: {
      const std::string& x = t->name;
      // The warning does not stop the assignment. Inside the assigned term x still denotes the
      // parameter, because params is passed on unchanged.
      if (is_param(params, x))
        Channel::out().write("Warning: local variable " + x +
                             " cannot be set. This affectation refers to the global variable.\n");
      int slot = Environnement::find_or_create_user_var(x);
      return mk_cupl(op_set(slot), depth, {translate_in(depth, params, t->assigned())});
    }
    case term_tag::NYI: sorry("Sorry: translate: term not yet implemented");
    case term_tag::Cnil: sorry("Sorry: translate: Cnil term encountered");
  }
  sorry("Sorry: translate: term not yet implemented");
}

// The copy gives translate_in a stack it can push to and pop from. Pending counts come from depth
// alone, so depth has to agree with the number of parameters given.
combinator_code translate(int depth, const std::vector<std::string>& params, const term& t) {
  std::vector<std::string> scope(params);
  return translate_in(depth, scope, t);
}

combinator_code propage(const combinator_code& c) {
  switch (c->tag) {
    case code_tag::App: {
      combinator_code a = propage(c->arg);  // the argument first
      combinator_code f = propage(c->fn);
      return mk_app(f, a);
    }
    case code_tag::Cupl: {
      std::vector<combinator_code> xs;
      xs.reserve(c->args.size());
      for (const auto& x : c->args) xs.push_back(propage(x));
      return mk_cupl(c->op, c->pending, std::move(xs));
    }
    // The body is passed on untreated, because fonctorise removes the nested abstractions itself.
    case code_tag::Abs: return fonctorise(c->name, c->body());
    default: return c;
  }
}

// The rules are tried in order and the first match wins. The result holds no Abs and no free x,
// but may keep Params of outer abstractions. For \x.\y. x, rule 6 turns the inner part into K x,
// then rule 3 reduces \x. K x to K.
combinator_code fonctorise(const std::string& x, const combinator_code& c) {
  Global::guard_depth();
  // 1. The parameter itself.
  if (c->tag == code_tag::Param && c->name == x) {
    trace("-- rule arg " + x, c);
    return comb(code_tag::I);
  }
  // 2. A constant part: evaluated once, when the code is generated.
  if (simple(c) && !occurs_free(x, c)) {
    trace("-- rule \\x.t = K t si x pas libre dans t", c);
    // K drops the argument, which is right only for simple code: a Cupl that never mentions x
    // still counts it among its pending arguments. propage is needed because c may contain
    // abstractions of its own.
    return mk_app(comb(code_tag::K), propage(c));
  }
  if (c->tag == code_tag::App) {
    // 3. Eta: f x with x not in f.
    const combinator_code& f = c->fn;
    if (c->arg->tag == code_tag::Param && c->arg->name == x && simple(f) && !occurs_free(x, f)) {
      trace("-- rule eta2", c);
      // If f contained x, dropping the abstraction would leave x unbound. If f contained a Cupl, x
      // would be used up as its pending argument and the application to x would be lost.
      return propage(f);
    }
    // 4. Distribution over both sides, the argument side first.
    trace("-- rule apply general", c);
    combinator_code a = fonctorise(x, c->arg);
    combinator_code g = fonctorise(x, f);
    return mk_app(mk_app(comb(code_tag::S), g), a);
  }
  if (c->tag == code_tag::Abs) {
    const std::string& y = c->name;
    const combinator_code& body = c->body();
    // 5. Eta on the inner abstraction.
    if (body->tag == code_tag::App && body->arg->tag == code_tag::Param && body->arg->name == y &&
        simple(body->fn) && !occurs_free(y, body->fn)) {
      trace("-- rule eta", c);
      // Since \y. f y equals f, only x remains to be abstracted: \x.\y. x y becomes I.
      return fonctorise(x, body->fn);
    }
    // 6. The inner abstraction first, then this one.
    trace("-- rule Abs", c);
    // Removing y first leaves a code without Abs in which x is still a Param, ready for the second
    // pass.
    combinator_code inner = fonctorise(y, body);
    trace("-- rule Abs: retour du body", inner);
    combinator_code r = fonctorise(x, inner);
    trace("-- rule Abs: retour du (" + x + ")[body]", r);
    return r;
  }
  // 7. The abstraction moves into every argument code.
  if (c->tag == code_tag::Cupl) {
    trace("-- rule Cupl generique", c);
    std::vector<combinator_code> xs;
    xs.reserve(c->args.size());
    for (const auto& a : c->args) xs.push_back(fonctorise(x, a));
    return mk_cupl(c->op, c->pending, std::move(xs));
  }
  // 8.
  trace("-- rule default", c);
  return mk_app(comb(code_tag::K), c);
}

}  // namespace zel::Combinatorise
