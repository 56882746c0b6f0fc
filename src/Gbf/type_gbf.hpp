// Type_gbf: the type unit of group-based fields; here the declaration of a new group type.
#pragma once

#include <string>

#include "Common/type_descriptor.hpp"
#include "Gbf/core_gbf.hpp"

namespace zel::Type_gbf {

// Declares the group type (its descriptor, empty field, predicate and normal form).
type_descriptor* create_new_gbf(const std::string& name, const gbf_presentation& presentation);

}  // namespace zel::Type_gbf
