// Def_del: version registration of the unit family of Delaunay graphs.
#include "Graph/Del/def_del.hpp"

#include "Common/global.hpp"

namespace zel::Def_del {
void entry() {
  Global::register_version("$RCSfile: def_del.cpp,v $", "$Revision: 1.1 $", "$Date: 2005-03-07 17:24:52 $");
}
}  // namespace zel::Def_del
