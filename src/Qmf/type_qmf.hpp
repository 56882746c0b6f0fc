// Type_qmf: the type unit of quasi-manifolds; here the declaration of a new quasi-manifold type.
#pragma once

#include <string>

#include "Common/rc.hpp"
#include "Common/type_descriptor.hpp"
#include "Common/valeur.hpp"

namespace zel::Type_qmf {

// Declares the type over the given map (the payload of a gmap value), which it freezes.
type_descriptor* create_new_qmf(const std::string& name, const Ref<Payload>& gmap);

}  // namespace zel::Type_qmf
