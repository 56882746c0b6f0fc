// Patch: the patch engine's entry points used by the front end: the ordering of a parsed
// patch pattern and the building of a patch value from its rules.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Common/rc.hpp"
#include "Common/valeur.hpp"
#include "Vm/terme.hpp"

namespace zel {

// A guard of a pattern cell: a predicate term, or an attribute equation ("dim" or "val", term).
struct patch_guard {
  bool is_predicate = true;
  std::string word;
  term t;
};
// One cell entry of a parsed pattern: its variable, whether the rule consumes it, its guards.
struct patch_cell {
  std::string name;
  bool filtered = false;
  std::vector<patch_guard> guards;  // last written first
};
// (kind, x, y): 0 no connection, 1 x is a face of y, 2 x is a coface of y.
struct patch_relation {
  int kind = 0;
  std::string x, y;
};
// The pattern as the grammar reads it; both lists last written first.
struct parsed_patch_pattern {
  std::vector<patch_cell> cells;
  std::vector<patch_relation> relations;
};

// The relations of one pattern variable, as the ordering computes them.
struct cell_relations {
  bool filtered = false;
  std::vector<patch_guard> usedby;
  std::vector<std::string> faceof, tfaceof, cofaceof, tcofaceof;
};
// The ordered pattern: (variable, relations) in matching order.
using ordered_patch_pattern = std::vector<std::pair<std::string, cell_relations>>;

// A patch rule as the grammar hands it to the engine.
struct parsed_patch_rule {
  std::optional<std::string> name;
  ordered_patch_pattern pattern;
  rule_property prop;
  term rhs;
};

namespace Patch {

ordered_patch_pattern reordonne(const parsed_patch_pattern& p);
// The function applying the rules (in written order) to an abstract chain or a quasi-manifold.
Ref<Fn> patch(const std::vector<parsed_patch_rule>& rules);

}  // namespace Patch
}  // namespace zel
