// Transformation: the builder that turns the parsed rules of a transformation definition into
// the function value applying them to a collection.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Common/rc.hpp"
#include "Common/valeur.hpp"
#include "Vm/terme.hpp"

namespace zel {

// One rule as the grammar reads it: an optional name, the pattern, the arrow's properties and
// the right-hand side.
struct parsed_rule {
  std::optional<std::string> name;
  pattern pat;
  rule_property prop;
  term rhs;
};

namespace Transformation {

// The function applying the rules (in written order) to a collection.
Ref<Fn> transform(const std::vector<parsed_rule>& rules);
// The two-parameter form (abstract chains and quasi-manifolds only).
Ref<Fn> transform2(int a, int b, const std::vector<parsed_rule>& rules);

}  // namespace Transformation
}  // namespace zel
