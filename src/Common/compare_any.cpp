// Valeur::_compareZelVal_any_any: the generic case of the value order, the structural order.
//
// Reached for every pair that no kind-specific row of compareZelVal takes: values of different
// kinds (ordered by kind number, undef first and qmf last) and same-kind scalars (ints and
// floats numerically, bools false first, strings and symbols bytewise with a proper prefix
// first, group positions by their payloads). A NaN equals a NaN and orders below every other
// float, which keeps the order total.
#include "Common/valeur.hpp"
#include "dispatch_decls.hpp"

namespace zel::Valeur {

zel_value _compareZelVal_any_any(const zel_value& a, const zel_value& b) {
  int c;
  try {
    c = struct_compare(a, b);
  } catch (const FunctionalValue&) {
    c = 1;  // a function never equals a function
  }
  return c < 0 ? mk_int(-1) : (c > 0 ? v_one : v_zero);
}

}  // namespace zel::Valeur
