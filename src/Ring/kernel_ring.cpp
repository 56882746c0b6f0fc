// Kernel_ring: binds the user name of the ring builtin.
#include "Ring/kernel_ring.hpp"

#include "Common/global.hpp"
#include "Common/kernel_collection.hpp"
#include "dispatch.hpp"
#include "dispatch_sig.hpp"

namespace zel::Kernel_ring {

void entry() {
  using namespace Dispatch;
  using namespace Kernel_collection;
  Global::register_version("$RCSfile: kernel_ring.cpp,v $", "$Revision: 1.1 $",
                           "$Date: 2006-04-24 10:00:00 $");
  open_line("RING");
  impure("'ringify", builtin_value(__ringify));
  close_line();
}

}  // namespace zel::Kernel_ring
