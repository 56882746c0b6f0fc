// Kernel_bag: binds the user name of the bag builtin.
#include "Bag/kernel_bag.hpp"

#include "Common/global.hpp"
#include "Common/kernel_collection.hpp"
#include "dispatch.hpp"
#include "dispatch_sig.hpp"

namespace zel::Kernel_bag {

void entry() {
  using namespace Dispatch;
  using namespace Kernel_collection;
  Global::register_version("$RCSfile: kernel_bag.cpp,v $", "$Revision: 1.1 $",
                           "$Date: 2006-04-24 10:00:00 $");
  open_line("BAG");
  impure("'bagify", builtin_value(__bagify));
  close_line();
}

}  // namespace zel::Kernel_bag
