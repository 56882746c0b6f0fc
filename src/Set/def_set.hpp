// Def_set: version registration of the unit family of sets.
#pragma once

namespace zel::Def_set {
void entry();
}  // namespace zel::Def_set
