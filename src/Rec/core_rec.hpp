// Core_rec: the record store (a persistent map from field symbols to values); here the
// operations the record literals of the front end use.
#pragma once

#include "Common/rc.hpp"
#include "Common/valeur.hpp"

namespace zel::Core_rec {

// The empty record map.
Ref<Payload> empty();
// The map with key bound to v (an existing binding of the key replaced); m is not modified.
Ref<Payload> add(const zel_value& key, const zel_value& v, const Ref<Payload>& m);

}  // namespace zel::Core_rec
