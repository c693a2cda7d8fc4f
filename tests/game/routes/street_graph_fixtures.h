/*
 * Turns streets given in metres into a LocalStreetGraph: GraphFromLines makes a graph at a fixed
 * reference and passes each line to AddMetreLine, which converts it with that graph's own ToGeo
 * before adding it.
 */
#pragma once
// Builds street graphs for tests from lines given in local metres.

#include <vector>

#include "engine/base/math.h"
#include "game/routes/local_street_graph.h"

namespace kemu::test {

using MetreLine = std::vector<engine::Vector2>;

inline void AddMetreLine(LocalStreetGraph& graph, const MetreLine& line, int skipFirstSegments = 0) {
  std::vector<GeoPoint> geo;
  for (const engine::Vector2& p : line) geo.push_back(graph.ToGeo(p));
  graph.AddPolyline(geo, skipFirstSegments);
}

inline LocalStreetGraph GraphFromLines(const std::vector<MetreLine>& lines, float mergeToleranceMeters = 1.0f) {
  LocalStreetGraph graph(43.73, 7.42, mergeToleranceMeters);
  for (const MetreLine& line : lines) AddMetreLine(graph, line);
  return graph;
}

}  // namespace kemu::test
