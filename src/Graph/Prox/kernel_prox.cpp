// Kernel_prox: the start-up line of the proximity graphs (their builtins have no names of their own).
#include "Graph/Prox/kernel_prox.hpp"

#include "Common/global.hpp"
#include "Common/kernel_collection.hpp"

namespace zel::Kernel_prox {

void entry() {
  Global::register_version("$RCSfile: kernel_prox.cpp,v $", "$Revision: 1.1 $",
                           "$Date: 2006-04-24 10:00:00 $");
  Kernel_collection::open_line("PROX");
  Kernel_collection::close_line();
}

}  // namespace zel::Kernel_prox
