// Kernel_del: binds the user names of the Delaunay graph builtins.
#include "Graph/Del/kernel_del.hpp"

#include "Common/global.hpp"
#include "Common/kernel_collection.hpp"
#include "dispatch.hpp"
#include "dispatch_sig.hpp"

namespace zel::Kernel_del {

void entry() {
  using namespace Dispatch;
  using namespace Kernel_collection;
  Global::register_version("$RCSfile: kernel_del.cpp,v $", "$Revision: 1.1 $",
                           "$Date: 2006-04-24 10:00:00 $");
  open_line("DEL");
  // The Voronoi names go through the forward functions.
  impure("'voronoi", Dispatch_sig::fun_voronoi());
  impure("'area", Dispatch_sig::fun_voronoiarea());
  impure("'delaunayfy", builtin_value(__delaunayfy));
  close_line();
}

}  // namespace zel::Kernel_del
