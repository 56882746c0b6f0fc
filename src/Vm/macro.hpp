// Macro: the desugaring routines the grammar's actions call: function parameters, let, switch
// and try expressions, record literals, the return statement, value/position lists, patch
// right-hand sides, transformation and patch values, and groups of type declarations.
//
// Lists arrive as the grammar builds them: last written first, unless a routine says otherwise.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Common/rc.hpp"
#include "Common/type.hpp"
#include "Common/type_descriptor.hpp"
#include "Common/valeur.hpp"
#include "Gbf/core_gbf.hpp"
#include "PTopo/patch.hpp"
#include "Rec/type_rec.hpp"
#include "Topo/transformation.hpp"
#include "Vm/terme.hpp"

namespace zel {

// One declaration of a group of type declarations. Fields by kind:
//   Collection: name, parent; Gbf: name, presentation; Qmf: name, gmap;
//   Record: name, record (the type expression), dependencies (last written first);
//   Delaunay: name, dimension, voronoi, fn (the position function);
//   Proximal: name, fn (the neighbourhood predicate);
//   Constraint: name, constraint (the alternatives, last written first).
struct type_declaration {
  enum class Kind : uint8_t { Collection, Gbf, Qmf, Record, Delaunay, Proximal, Constraint };
  Kind kind = Kind::Collection;
  std::string name;
  std::string parent;
  gbf_presentation presentation;
  Ref<Payload> gmap;
  std::vector<record_type_item> record;
  std::vector<std::string> dependencies;
  int dimension = 0;
  bool voronoi = false;
  zel_value fn;
  std::vector<constraint_elt> constraint;
};

// A case of a switch: the label (a constant term) or none for the default case.
struct switch_case {
  std::optional<term> label;
  term body;
};
// A clause of a try: the symbol's text, the parameters (last written first), the body.
struct try_clause {
  std::string symbol;
  std::vector<std::string> params;
  term body;
};

namespace Macro {

void entry();

term make_abs(const term& body, const std::vector<std::string>& params);
term make_let_strict(const term& body, const std::vector<std::pair<std::string, term>>& bindings);
term make_switch(const term& scrutinee, const std::vector<switch_case>& cases);
term make_try(const term& body, const std::vector<try_clause>& clauses);
// The rules in written order.
term make_transformation(const std::vector<parsed_rule>& rules);
term make_transformation2(int a, int b, const std::vector<parsed_rule>& rules);
term make_patch(const std::vector<parsed_patch_rule>& rules);
// Fields (field symbol, expression).
term make_record(const std::vector<std::pair<zel_value, term>>& fields, type_descriptor* type);
term wrap_return(const term& e);
term make_valposlist(const std::vector<std::pair<term, term>>& pairs);
// Attributes (key, term) in written order; keys among "v", "d", "f", "cf".
term make_patchRhsSpec(const term& e, const std::vector<std::pair<std::string, term>>& attributes);
std::vector<type_descriptor*> make_rec_type_declarations(const std::vector<type_declaration>& decls);
[[noreturn]] zel_value raise_BreakTransformation(const zel_value& v);

// The order in which a group's declarations are created (parents first).
std::vector<type_declaration> classe(const std::vector<type_declaration>& decls);

}  // namespace Macro
}  // namespace zel
