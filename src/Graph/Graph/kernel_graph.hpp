// Kernel_graph: binds the user names of the graph builtins.
#pragma once

namespace zel::Kernel_graph {

// Binds 'graphify and 'isomorphism (impure) between its two start-up texts.
void entry();

}  // namespace zel::Kernel_graph
