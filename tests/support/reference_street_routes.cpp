/*
 * Builds a street graph from polylines and measures shortest routes over it. Segments refer to
 * nodes by index. A route query projects both end points onto their nearest segments, adds the
 * projections to a temporary adjacency list as two extra nodes, and searches from one to the
 * other. The distance query uses the same projection step and stops there. Nothing is kept between
 * calls, so each result depends on the arguments alone.
 */
#include "tests/support/reference_street_routes.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <queue>

namespace kemu::test {
namespace {

using engine::Vector2;

// The defaults mean "nothing found": SnapTo returns them for a network without segments, with
// segment -1 and an infinite distance.
struct Snap {
  int segment = -1;
  double x = 0, y = 0, dist = std::numeric_limits<double>::infinity();
};

double Dist(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

Snap SnapTo(const ReferenceNetwork& net, Vector2 p) {
  Snap best;
  for (size_t i = 0; i < net.segments.size(); ++i) {
    const Vector2 a = net.nodes[net.segments[i].first];
    const Vector2 b = net.nodes[net.segments[i].second];
    const double abx = b.x - a.x, aby = b.y - a.y;
    const double l2 = abx * abx + aby * aby;
    // t is the projection's position along the segment, 0 at a and 1 at b. With a = (0,0), b =
    // (10,0) and p = (13,4), t is 130/100 = 1.3, clamped to 1, so the snap is (10,0) at distance
    // 5. A segment of zero length takes t = 0 instead of dividing by zero.
    double t = l2 > 0 ? ((p.x - a.x) * abx + (p.y - a.y) * aby) / l2 : 0;
    t = std::fmin(1.0, std::fmax(0.0, t));
    const double qx = a.x + abx * t, qy = a.y + aby * t;
    const double d = Dist(p.x, p.y, qx, qy);
    // The strict comparison keeps the lowest segment index on a tie.
    if (d < best.dist) best = {static_cast<int>(i), qx, qy, d};
  }
  return best;
}

}  // namespace

ReferenceNetwork ReferenceNetworkFromLines(const std::vector<std::vector<Vector2>>& lines) {
  ReferenceNetwork net;
  std::map<std::pair<float, float>, int> ids;
  auto idOf = [&](Vector2 p) {
    // The id offered is the node count before the push, so a new point's id equals its index in
    // nodes.
    const auto [it, added] = ids.try_emplace({p.x, p.y}, static_cast<int>(net.nodes.size()));
    if (added) net.nodes.push_back(p);
    return it->second;
  };
  for (const auto& line : lines) {
    // Starting at 1 means a line with fewer than two points adds neither segments nor nodes.
    for (size_t i = 1; i < line.size(); ++i) net.segments.push_back({idOf(line[i - 1]), idOf(line[i])});
  }
  return net;
}

double ReferenceDistanceToNetwork(const ReferenceNetwork& network, Vector2 p) { return SnapTo(network, p).dist; }

ReferenceRoute ReferenceShortestRoute(const ReferenceNetwork& net, Vector2 start, Vector2 goal, float maxSnapMeters) {
  const Snap s = SnapTo(net, start);
  const Snap g = SnapTo(net, goal);
  if (s.segment < 0 || g.segment < 0 || s.dist > maxSnapMeters || g.dist > maxSnapMeters) return {};
  const int n = static_cast<int>(net.nodes.size());
  const int startId = n, goalId = n + 1;
  std::vector<std::vector<std::pair<int, double>>> adj(n + 2);
  auto link = [&](int a, int b, double w) {
    adj[a].push_back({b, w});
    adj[b].push_back({a, w});
  };
  for (const auto& [a, b] : net.segments) {
    link(a, b, Dist(net.nodes[a].x, net.nodes[a].y, net.nodes[b].x, net.nodes[b].y));
  }
  for (const auto& [id, snap] : {std::pair{startId, s}, std::pair{goalId, g}}) {
    for (const int end : {net.segments[snap.segment].first, net.segments[snap.segment].second}) {
      // The snapped segment keeps its own link as well; the two partial links add up to the same
      // length, so this creates no shortcut.
      link(id, end, Dist(snap.x, snap.y, net.nodes[end].x, net.nodes[end].y));
    }
  }
  // Without this link, snaps 2 m and 5 m along one 10 m segment would be joined through an end, 2
  // + 5 = 7 m, instead of the direct 3 m.
  if (s.segment == g.segment) link(startId, goalId, Dist(s.x, s.y, g.x, g.y));
  std::vector<double> dist(n + 2, std::numeric_limits<double>::infinity());
  using Item = std::pair<double, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  dist[startId] = 0;
  queue.push({0, startId});
  while (!queue.empty()) {
    const auto [d, u] = queue.top();
    queue.pop();
    // A node is queued again whenever its distance improves, so entries left over from a longer
    // path are dropped here.
    if (d > dist[u]) continue;
    for (const auto& [v, w] : adj[u]) {
      if (d + w < dist[v]) {
        dist[v] = d + w;
        queue.push({dist[v], v});
      }
    }
  }
  if (!std::isfinite(dist[goalId])) return {};
  return {true, dist[goalId] + Dist(g.x, g.y, goal.x, goal.y)};
}

}  // namespace kemu::test
