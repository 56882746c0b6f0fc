// Kernel_gbf: binds the user names of the group-based field builtins.
#include "Gbf/kernel_gbf.hpp"

#include "Common/global.hpp"
#include "Common/kernel_collection.hpp"
#include "dispatch.hpp"
#include "dispatch_sig.hpp"

namespace zel::Kernel_gbf {

// Binds user names to the generated dispatch functions rather than to implementations, so the
// kinds of the arguments select the code at call time.
void entry() {
  using namespace Dispatch;
  using namespace Kernel_collection;
  Global::register_version("$RCSfile: kernel_gbf.cpp,v $", "$Revision: 1.1 $",
                           "$Date: 2006-04-24 10:00:00 $");
  open_line("GBF");
  pure("'smith", builtin_value(__smith));
  // The quoted user name need not match the builtin table's name: 'smith_backpos reaches
  // __backpos, and 'set_gbfpos below reaches __setGBFPos.
  pure("'smith_backpos", builtin_value(__backpos));
  impure("'following", builtin_value(__following));
  impure("'neighbor", builtin_value(__neighbor));
  impure("'set_gbfpos", builtin_value(__setGBFPos));
  close_line();
}

}  // namespace zel::Kernel_gbf
