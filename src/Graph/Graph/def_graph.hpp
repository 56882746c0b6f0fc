// Def_graph: version registration of the unit family of explicit graphs.
#pragma once

namespace zel::Def_graph {
void entry();
}  // namespace zel::Def_graph
