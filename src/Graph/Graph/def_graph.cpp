// Def_graph: version registration of the unit family of explicit graphs.
#include "Graph/Graph/def_graph.hpp"

#include "Common/global.hpp"

namespace zel::Def_graph {
void entry() {
  Global::register_version("$RCSfile: def_graph.cpp,v $", "$Revision: 1.1 $", "$Date: 2005-03-07 17:24:52 $");
}
}  // namespace zel::Def_graph
