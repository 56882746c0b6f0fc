// Combinatorise: translation of terms into combinator code and bracket abstraction.
//
// Pure global names become `Name` nodes (constants taken when the code is generated); every
// use of an impure name and every assignment becomes a `Cupl` node whose pending count is the
// number of abstractions around it, so that it runs when the enclosing function is applied.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Vm/byte_code.hpp"
#include "Vm/terme.hpp"

namespace zel::Combinatorise {

void entry();

// translate with depth 0 and no parameters, then propage.
combinator_code term2bytecode(const term& t);
// The code of t under `depth` abstractions whose parameters are `params` (innermost first);
// abstractions stay as Abs nodes.
combinator_code translate(int depth, const std::vector<std::string>& params, const term& t);
// Eliminates every Abs node.
combinator_code propage(const combinator_code& c);
// The bracket abstraction of parameter x over c.
combinator_code fonctorise(const std::string& x, const combinator_code& c);

template <class R>
struct code_fold {
  std::function<R(const zel_value&)> value;
  std::function<R(const std::string&)> name;
  std::function<R(const std::string&)> param;
  std::function<R(const std::string&, R)> abs;
  std::function<R(R, R)> app;
  std::function<R(const cupl_op&, int, std::vector<R>)> cupl;
  R i, k, b, c, s, s4;
};

template <class R>
R foldcode(const code_fold<R>& f, const combinator_code& c) {
  switch (c->tag) {
    case code_tag::I: return f.i;
    case code_tag::K: return f.k;
    case code_tag::B: return f.b;
    case code_tag::C: return f.c;
    case code_tag::S: return f.s;
    case code_tag::S4: return f.s4;
    case code_tag::Value: return f.value(c->value);
    case code_tag::Name: return f.name(c->name);
    case code_tag::Param: return f.param(c->name);
    case code_tag::Abs: return f.abs(c->name, foldcode(f, c->body()));
    case code_tag::App: {
      R g = foldcode(f, c->fn);
      R a = foldcode(f, c->arg);
      return f.app(std::move(g), std::move(a));
    }
    case code_tag::Cupl: {
      std::vector<R> xs;
      xs.reserve(c->args.size());
      for (const auto& x : c->args) xs.push_back(foldcode(f, x));
      return f.cupl(c->op, c->pending, std::move(xs));
    }
  }
  return f.i;
}

// The Param names free in c.
string_set free_parameters(const combinator_code& c);
// True when c holds no Cupl node.
bool simple(const combinator_code& c);
// App (... App (App (f, a1), a2) ..., an); fails on an empty list.
combinator_code make_app(const combinator_code& f, const std::vector<combinator_code>& args);

}  // namespace zel::Combinatorise
