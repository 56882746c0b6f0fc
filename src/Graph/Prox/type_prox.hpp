// Type_prox: the type unit of proximity graphs; here the declaration of a new proximal type.
#pragma once

#include <string>

#include "Common/type_descriptor.hpp"
#include "Common/valeur.hpp"

namespace zel::Type_prox {

type_descriptor* create_new_prox(const std::string& name, const zel_value& neighbourhood);

}  // namespace zel::Type_prox
