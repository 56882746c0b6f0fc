// Core_graph: the store of explicit graphs; here the building of a graph from the vertex
// list of a graph literal.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Common/rc.hpp"
#include "Common/valeur.hpp"

namespace zel {

// One vertex of a graph literal: its number, its value and its edges (neighbour number,
// label; "" for no label), in written order.
struct graph_vertex_spec {
  int32_t number = 0;
  zel_value value;
  std::vector<std::pair<int32_t, std::string>> edges;
};

namespace Core_graph {

// The graph content of the vertices, numbered by their order in the list. Every neighbour
// number names a vertex of the list (the caller checks it).
Ref<Payload> process(const std::vector<graph_vertex_spec>& vertices);

}  // namespace Core_graph
}  // namespace zel
