// Def_gab: version registration of the unit family of gabs.
#pragma once

namespace zel::Def_gab {
void entry();
}  // namespace zel::Def_gab
