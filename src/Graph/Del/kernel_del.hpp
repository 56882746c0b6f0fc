// Kernel_del: binds the user names of the Delaunay graph builtins.
#pragma once

namespace zel::Kernel_del {

// Binds 'voronoi, 'area and 'delaunayfy (impure) between its two start-up texts.
void entry();

}  // namespace zel::Kernel_del
