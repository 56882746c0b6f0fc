// Stub_gmap_ml: the runtime primitives over generalized maps; here the creation of a map.
#pragma once

#include "Common/rc.hpp"
#include "Common/valeur.hpp"

namespace zel::Stub_gmap_ml {

// A handle on a new, empty, unfrozen generalized map (the payload of a gmap value).
Ref<Payload> ml_create_gmap();

}  // namespace zel::Stub_gmap_ml
