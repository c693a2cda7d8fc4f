/*
 * Splits the street graph into connected parts by flood fill, counting the nodes of each, then
 * returns the edges of the part with the most nodes. Size means nodes here, not edges or street
 * length.
 */
#include "tools/routable_streets.h"

#include <algorithm>

namespace kemu::tools {
namespace {

// The part each node belongs to, numbered from 0, and how many nodes each holds.
std::vector<int> Parts(const LocalStreetGraph& graph, std::vector<int>& sizes) {
  std::vector<int> part(static_cast<size_t>(graph.NodeCount()), -1);
  std::vector<int> stack;
  for (int start = 0; start < graph.NodeCount(); ++start) {
    if (part[start] >= 0) continue;
    const int id = static_cast<int>(sizes.size());
    sizes.push_back(0);
    // Nodes are marked when pushed, not when popped, so one reached by several edges is stacked
    // and counted once.
    part[start] = id;
    stack.push_back(start);
    while (!stack.empty()) {
      const int node = stack.back();
      stack.pop_back();
      ++sizes[id];
      for (const int edge : graph.Adjacency(node)) {
        const LocalStreetGraph::Edge& e = graph.Edges()[edge];
        const int other = e.a == node ? e.b : e.a;
        if (part[other] < 0) {
          part[other] = id;
          stack.push_back(other);
        }
      }
    }
  }
  return part;
}

}  // namespace

std::vector<GeoPolyline> RoutableStreetSegments(const BakedStreetNetworkData& network) {
  const LocalStreetGraph graph = network.BuildGraph();
  std::vector<int> sizes;
  const std::vector<int> part = Parts(graph, sizes);
  std::vector<GeoPolyline> segments;
  if (graph.IsEmpty()) return segments;
  // The index of the maximum is also the part's id: sizes 4, 9, 9 give part 1.
  const int largest = static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
  for (const LocalStreetGraph::Edge& e : graph.Edges()) {
    // One end is enough to test, since an edge's two ends share a part.
    if (part[e.a] != largest) continue;
    segments.push_back({graph.ToGeo(graph.Nodes()[e.a]), graph.ToGeo(graph.Nodes()[e.b])});
  }
  return segments;
}

}  // namespace kemu::tools
