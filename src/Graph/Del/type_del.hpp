// Type_del: the type unit of Delaunay graphs; here the declaration of a new Delaunay type.
#pragma once

#include <string>

#include "Common/type_descriptor.hpp"
#include "Common/valeur.hpp"

namespace zel::Type_del {

type_descriptor* create_new_del(const std::string& name, int dimension, const zel_value& position,
                                bool voronoi);

}  // namespace zel::Type_del
