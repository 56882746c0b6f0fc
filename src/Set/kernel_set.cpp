// Kernel_set: binds the user name of the set builtin.
#include "Set/kernel_set.hpp"

#include "Common/global.hpp"
#include "Common/kernel_collection.hpp"
#include "dispatch.hpp"
#include "dispatch_sig.hpp"

namespace zel::Kernel_set {

void entry() {
  using namespace Dispatch;
  using namespace Kernel_collection;
  Global::register_version("$RCSfile: kernel_set.cpp,v $", "$Revision: 1.1 $",
                           "$Date: 2006-04-24 10:00:00 $");
  open_line("SET");
  impure("'setify", builtin_value(__setify));
  close_line();
}

}  // namespace zel::Kernel_set
