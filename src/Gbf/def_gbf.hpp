// Def_gbf: version registration of the unit family of group-based fields.
#pragma once

namespace zel::Def_gbf {
void entry();
}  // namespace zel::Def_gbf
