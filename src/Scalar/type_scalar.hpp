// Type_scalar: the type descriptors of the scalar kinds ('scalar and its eight concrete sons).
#pragma once

#include "Common/type_descriptor.hpp"

namespace zel::Type_scalar {

void entry();

// Set by `entry`, in creation order.
extern type_descriptor* scalar_desc;
extern type_descriptor* undef_desc;
extern type_descriptor* bool_desc;
extern type_descriptor* int_desc;
extern type_descriptor* bint_desc;
extern type_descriptor* symbol_desc;
extern type_descriptor* string_desc;
extern type_descriptor* funct_desc;
extern type_descriptor* float_desc;

}  // namespace zel::Type_scalar
