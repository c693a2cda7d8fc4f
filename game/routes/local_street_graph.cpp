/*
 * Builds the street graph that the search reads. AddPolyline projects each point to metres, has
 * GetOrAddNode merge it with a close node or create one, and links consecutive nodes through
 * AddEdge. An accepted edge goes into the edge list, segment records, adjacency lists and cell
 * index together, then raises the version, which tells the search that its packed copy is stale.
 */
#include "game/routes/local_street_graph.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

namespace kemu {
namespace {

using engine::Vector2;

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr float kMinMergeTolerance = 0.1f;
constexpr float kMinEdgeLength = 0.01f;
// Bounding boxes above this many cells go to the oversized list.
constexpr std::int64_t kMaxListedCellsPerEdge = 1024;
bool IsFinite(Vector2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

std::atomic<std::uint64_t>& SerialCounter() {
  // Starts at 1 because graph id 0 means none in StickyEdge.
  static std::atomic<std::uint64_t> counter{1};
  return counter;
}

}  // namespace

int LocalStreetGraph::CellOf(float v) {
  const double f = std::floor(static_cast<double>(v));
  // NaN would pass through the clamp, and casting it to int is undefined.
  if (!(f == f)) return 0;
  const double limit = static_cast<double>(kCellLimit);
  return static_cast<int>(std::clamp(f, -limit, limit));
}

LocalStreetGraph::Serial::Serial() : value(SerialCounter().fetch_add(1)) {}
LocalStreetGraph::Serial::Serial(Serial&& other) noexcept : value(other.value) {
  // The id travels with the edges, so sticky edges stay valid after a move and never match the
  // emptied source.
  other.value = SerialCounter().fetch_add(1);
}
LocalStreetGraph::Serial& LocalStreetGraph::Serial::operator=(Serial&& other) noexcept {
  if (this != &other) {
    value = other.value;
    other.value = SerialCounter().fetch_add(1);
  }
  return *this;
}

LocalStreetGraph::LocalStreetGraph(double referenceLat, double referenceLon, float mergeToleranceMeters)
    : refLat_(referenceLat),
      refLon_(referenceLon),
      mPerDegLat_(kMetersPerDegree),
      mPerDegLon_(kMetersPerDegree * std::cos(referenceLat * kDegToRad)),
      mergeTolerance_(std::max(mergeToleranceMeters, kMinMergeTolerance)) {}

Vector2 LocalStreetGraph::ToLocal(double lat, double lon) const {
  return {static_cast<float>((lon - refLon_) * mPerDegLon_), static_cast<float>((lat - refLat_) * mPerDegLat_)};
}

GeoPoint LocalStreetGraph::ToGeo(Vector2 p) const { return {refLat_ + p.y / mPerDegLat_, refLon_ + p.x / mPerDegLon_}; }

std::int64_t LocalStreetGraph::Key(int x, int y) {
  // The unsigned cast of y below prevents sign extension from overwriting x: (1, -1) gives
  // 0x1FFFFFFFF.
  const std::uint64_t high = static_cast<std::uint64_t>(static_cast<std::int64_t>(x)) << 32;
  return static_cast<std::int64_t>(high | static_cast<std::uint32_t>(y));
}

void LocalStreetGraph::AddPolyline(std::span<const GeoPoint> points, int skipFirstSegments) {
  if (points.size() < 2) return;
  int previous = -1;
  for (size_t i = 0; i < points.size(); ++i) {
    const Vector2 p = ToLocal(points[i]);
    if (!IsFinite(p)) {
      previous = -1;
      continue;
    }
    const int current = GetOrAddNode(p);
    // Skipped segments still create their nodes. With a skip of 2, the first edge joins points 2
    // and 3.
    if (static_cast<std::int64_t>(i) > skipFirstSegments && previous >= 0) {
      AddEdge(previous, current);
    }
    previous = current;
  }
}

int LocalStreetGraph::GetOrAddNode(Vector2 p) {
  const int cx = CellOf(p.x * (1.0f / NodeCell));
  const int cy = CellOf(p.y * (1.0f / NodeCell));
  float best = mergeTolerance_;
  int found = -1;
  // The 3 x 3 block holds every node within one cell side, 4 m, even when p lies on a cell border.
  // The nearest node wins and keeps its position.
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      const auto it = nodeGrid_.find(Key(cx + dx, cy + dy));
      if (it == nodeGrid_.end()) continue;
      for (const int id : it->second) {
        const float d = Vector2::Distance(p, nodes_[id]);
        if (d <= best) {
          best = d;
          found = id;
        }
      }
    }
  }
  if (found >= 0) return found;
  const int id = NodeCount();
  nodes_.push_back(p);
  adjacency_.emplace_back().reserve(2);
  nodeGrid_[Key(cx, cy)].push_back(id);
  return id;
}

void LocalStreetGraph::AddEdge(int a, int b) {
  if (a == b || a < 0 || b < 0 || a >= NodeCount() || b >= NodeCount()) return;
  // Ordering the ids makes (7, 3) and (3, 7) one key.
  if (!edgeKeys_.insert(Key(std::min(a, b), std::max(a, b))).second) return;
  const float len = Vector2::Distance(nodes_[a], nodes_[b]);
  // The negated comparison also rejects a NaN length.
  if (!(len >= kMinEdgeLength) || !std::isfinite(len)) return;
  const int id = EdgeCount();
  edges_.push_back({a, b, len});
  const Vector2 ab = nodes_[b] - nodes_[a];
  const CellRange cells = EdgeCellsOf(edges_.back());
  segments_.push_back({nodes_[a], ab, ab.sqrMagnitude(), static_cast<int>(cells.x0), static_cast<int>(cells.y0)});
  adjacency_[a].push_back(id);
  adjacency_[b].push_back(id);
  RegisterEdgeCells(id);
  ++version_;
}

LocalStreetGraph::CellRange LocalStreetGraph::EdgeCellsOf(const Edge& e) const {
  const Vector2 pa = nodes_[e.a];
  const Vector2 pb = nodes_[e.b];
  return {CellOf(std::min(pa.x, pb.x) / EdgeCell), CellOf(std::min(pa.y, pb.y) / EdgeCell),
          CellOf(std::max(pa.x, pb.x) / EdgeCell), CellOf(std::max(pa.y, pb.y) / EdgeCell)};
}

void LocalStreetGraph::RegisterEdgeCells(int edgeId) {
  const CellRange r = EdgeCellsOf(edges_[edgeId]);
  // Counted in 64 bits, as saturated coordinates would overflow int. From a cell corner, a 900 m
  // square box covers 31 x 31 = 961 cells and is listed; 990 m covers 34 x 34 = 1156 and is not.
  if ((r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > kMaxListedCellsPerEdge) {
    oversizedEdges_.push_back(edgeId);
    oversizedCells_.push_back(r);
    return;
  }
  // Inverted bounds mean empty; merging with them would wrongly pull in cell 0.
  if (gridBounds_.x0 > gridBounds_.x1) {
    gridBounds_ = r;
  } else {
    gridBounds_ = {std::min(gridBounds_.x0, r.x0), std::min(gridBounds_.y0, r.y0), std::max(gridBounds_.x1, r.x1),
                   std::max(gridBounds_.y1, r.y1)};
  }
  for (std::int64_t x = r.x0; x <= r.x1; ++x) {
    for (std::int64_t y = r.y0; y <= r.y1; ++y) {
      edgeGrid_[Key(static_cast<int>(x), static_cast<int>(y))].push_back(edgeId);
    }
  }
}

}  // namespace kemu
