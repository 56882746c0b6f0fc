// Kernel_graph: binds the user names of the graph builtins.
#include "Graph/Graph/kernel_graph.hpp"

#include "Common/global.hpp"
#include "Common/kernel_collection.hpp"
#include "dispatch.hpp"
#include "dispatch_sig.hpp"

namespace zel::Kernel_graph {

// Registers the unit's version, then binds two graph names to their builtins through impure. Both
// bindings sit between open_line and close_line, so they run inside the unit's start-up line.
void entry() {
  using namespace Dispatch;
  using namespace Kernel_collection;
  Global::register_version("$RCSfile: kernel_graph.cpp,v $", "$Revision: 1.1 $",
                           "$Date: 2006-04-24 10:00:00 $");
  open_line("GRAPHS");
  impure("'graphify", builtin_value(__graphify));
  impure("'isomorphism", builtin_value(__isomorphism));
  close_line();
}

}  // namespace zel::Kernel_graph
