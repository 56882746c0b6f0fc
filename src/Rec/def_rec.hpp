// Def_rec: version registration of the unit family of records.
#pragma once

namespace zel::Def_rec {
void entry();
}  // namespace zel::Def_rec
