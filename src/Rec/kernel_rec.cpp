// Kernel_rec: binds the user names of the record builtins.
#include "Rec/kernel_rec.hpp"

#include "Common/global.hpp"
#include "Common/kernel_collection.hpp"
#include "dispatch.hpp"
#include "dispatch_sig.hpp"

namespace zel::Kernel_rec {

// Registers the unit's version, then binds the two record builtins to their quoted user names
// through impure; both bindings must stay between open_line and close_line, which bracket the REC
// group.
void entry() {
  using namespace Dispatch;
  using namespace Kernel_collection;
  Global::register_version("$RCSfile: kernel_rec.cpp,v $", "$Revision: 1.1 $",
                           "$Date: 2006-04-24 10:00:00 $");
  open_line("REC");
  impure("'set_field", builtin_value(__setfield));
  impure("'remove_field", builtin_value(__removeField));
  close_line();
}

}  // namespace zel::Kernel_rec
