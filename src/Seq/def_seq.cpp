// Def_seq: version registration of the unit family of sequences.
#include "Seq/def_seq.hpp"

#include "Common/global.hpp"

namespace zel::Def_seq {
void entry() {
  Global::register_version("$RCSfile: def_seq.cpp,v $", "$Revision: 1.1 $", "$Date: 2004-08-04 10:46:20 $");
}
}  // namespace zel::Def_seq
