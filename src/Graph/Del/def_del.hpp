// Def_del: version registration of the unit family of Delaunay graphs.
#pragma once

namespace zel::Def_del {
void entry();
}  // namespace zel::Def_del
