// Def_seq: version registration of the unit family of sequences.
#pragma once

namespace zel::Def_seq {
void entry();
}  // namespace zel::Def_seq
