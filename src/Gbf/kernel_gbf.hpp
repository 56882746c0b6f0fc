// Kernel_gbf: binds the user names of the group-based field builtins.
#pragma once

namespace zel::Kernel_gbf {

// Binds the 5 names between its two start-up texts.
void entry();

}  // namespace zel::Kernel_gbf
