// Hash: the program's own generic hash table (the parts that are not templates).
#include "Libs/hash.hpp"

namespace zel::Hash {

namespace detail {
int last_bucket = -1;
}  // namespace detail

void entry() {
  detail::last_bucket = -1;
  Global::register_version("$RCSfile: hash.cpp,v $", "$Revision: 1.5 $",
                           "$Date: 2005-11-29 18:49:03 $");
}

}  // namespace zel::Hash
