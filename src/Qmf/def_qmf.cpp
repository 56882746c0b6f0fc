// Def_qmf: version registration of the unit family of quasi-manifolds.
#include "Qmf/def_qmf.hpp"

#include "Common/global.hpp"

namespace zel::Def_qmf {
void entry() {
  Global::register_version("$RCSfile: def_qmf.cpp,v $", "$Revision: 1.3 $", "$Date: 2005-01-13 00:59:13 $");
}
}  // namespace zel::Def_qmf
