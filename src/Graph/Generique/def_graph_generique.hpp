// Def_graph_generique: version registration of the unit family of the shared graph code.
#pragma once

namespace zel::Def_graph_generique {
void entry();
}  // namespace zel::Def_graph_generique
