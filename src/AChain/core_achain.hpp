// Core_achain: abstract cells and chains; here the lookup of a cell literal in the cell table.
#pragma once

#include <cstdint>

#include "Common/rc.hpp"
#include "Common/valeur.hpp"

namespace zel::Core_achain {

// The cell whose identifier is uid, or null when the cell table has none.
Ref<Payload> find_acell(int32_t uid);

}  // namespace zel::Core_achain
