// Def_graph_generique: version registration of the unit family of the shared graph code.
#include "Graph/Generique/def_graph_generique.hpp"

#include "Common/global.hpp"

namespace zel::Def_graph_generique {
void entry() {
  Global::register_version("$RCSfile: def_graph_generique.cpp,v $", "$Revision: 1.1 $", "$Date: 2005-03-07 17:24:52 $");
}
}  // namespace zel::Def_graph_generique
