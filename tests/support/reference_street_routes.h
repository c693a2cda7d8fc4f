#pragma once
// A deliberately plain shortest-route reference for checking the street graph:
// nodes are shared only by points that are exactly equal, both ends snap by a
// scan of every segment, and the search is textbook Dijkstra in double
// precision on std::priority_queue. Slow and obvious on purpose.

#include <utility>
#include <vector>

#include "engine/base/math.h"

namespace kemu::test {

struct ReferenceNetwork {
  std::vector<engine::Vector2> nodes;
  std::vector<std::pair<int, int>> segments;
};

struct ReferenceRoute {
  bool found = false;
  double lengthMeters = 0;  // snapped start .. snapped goal, plus the goal's distance off the street
};

// Consecutive points of each line become segments; equal points share a node.
ReferenceNetwork ReferenceNetworkFromLines(const std::vector<std::vector<engine::Vector2>>& lines);

ReferenceRoute ReferenceShortestRoute(const ReferenceNetwork& network, engine::Vector2 start, engine::Vector2 goal,
                                      float maxSnapMeters);

// Distance from p to the nearest segment of the network.
double ReferenceDistanceToNetwork(const ReferenceNetwork& network, engine::Vector2 p);

}  // namespace kemu::test
