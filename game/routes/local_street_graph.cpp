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
constexpr float kPathPointSpacing = 0.05f;
// Bounding boxes above this many cells go to the oversized list.
constexpr std::int64_t kMaxListedCellsPerEdge = 1024;
// Cell coordinates stay well inside int so that neighbours never overflow.
constexpr double kCellLimit = 1 << 30;

// floor(v) as a cell coordinate, saturated (NaN gives 0) so that far or
// broken coordinates never overflow.
int CellOf(float v) {
  const double f = std::floor(static_cast<double>(v));
  if (!(f == f)) return 0;
  return static_cast<int>(std::clamp(f, -kCellLimit, kCellLimit));
}

bool IsFinite(Vector2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

std::atomic<std::uint64_t>& SerialCounter() {
  static std::atomic<std::uint64_t> counter{1};
  return counter;
}

}  // namespace

LocalStreetGraph::Serial::Serial() : value(SerialCounter().fetch_add(1)) {}
LocalStreetGraph::Serial::Serial(Serial&& other) noexcept : value(other.value) {
  other.value = SerialCounter().fetch_add(1);
}
LocalStreetGraph::Serial& LocalStreetGraph::Serial::operator=(Serial&& other) noexcept {
  if (this != &other) {
    value = other.value;
    other.value = SerialCounter().fetch_add(1);
  }
  return *this;
}

LocalStreetGraph::LocalStreetGraph(double referenceLat, double referenceLon,
                                   float mergeToleranceMeters)
    : refLat_(referenceLat),
      refLon_(referenceLon),
      mPerDegLat_(kMetersPerDegree),
      mPerDegLon_(kMetersPerDegree * std::cos(referenceLat * kDegToRad)),
      mergeTolerance_(std::max(mergeToleranceMeters, kMinMergeTolerance)) {}

Vector2 LocalStreetGraph::ToLocal(double lat, double lon) const {
  return {static_cast<float>((lon - refLon_) * mPerDegLon_),
          static_cast<float>((lat - refLat_) * mPerDegLat_)};
}

GeoPoint LocalStreetGraph::ToGeo(Vector2 p) const {
  return {refLon_ + p.x / mPerDegLon_, refLat_ + p.y / mPerDegLat_};
}

std::int64_t LocalStreetGraph::Key(int x, int y) {
  const std::uint64_t high = static_cast<std::uint64_t>(static_cast<std::int64_t>(x)) << 32;
  return static_cast<std::int64_t>(high | static_cast<std::uint32_t>(y));
}

void LocalStreetGraph::AddPolyline(std::span<const GeoPoint> points, int skipFirstSegments) {
  if (points.size() < 2) return;
  int previous = -1;
  for (size_t i = 0; i < points.size(); ++i) {
    const Vector2 p = ToLocal(points[i].y, points[i].x);
    if (!IsFinite(p)) {
      previous = -1;
      continue;
    }
    const int current = GetOrAddNode(p);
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
  if (!edgeKeys_.insert(Key(std::min(a, b), std::max(a, b))).second) return;
  const float len = Vector2::Distance(nodes_[a], nodes_[b]);
  if (!(len >= kMinEdgeLength) || !std::isfinite(len)) return;
  const int id = EdgeCount();
  edges_.push_back({a, b, len});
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
  if ((r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > kMaxListedCellsPerEdge) {
    oversizedEdges_.push_back(edgeId);
    oversizedCells_.push_back(r);
    return;
  }
  if (gridBounds_.x0 > gridBounds_.x1) {
    gridBounds_ = r;
  } else {
    gridBounds_ = {std::min(gridBounds_.x0, r.x0), std::min(gridBounds_.y0, r.y0),
                   std::max(gridBounds_.x1, r.x1), std::max(gridBounds_.y1, r.y1)};
  }
  for (std::int64_t x = r.x0; x <= r.x1; ++x) {
    for (std::int64_t y = r.y0; y <= r.y1; ++y) {
      edgeGrid_[Key(static_cast<int>(x), static_cast<int>(y))].push_back(edgeId);
    }
  }
}

Vector2 LocalStreetGraph::Project(Vector2 p, int edgeId, float& t) const {
  t = 0;
  if (edgeId < 0 || edgeId >= EdgeCount()) return p;
  const Vector2 a = nodes_[edges_[edgeId].a];
  const Vector2 ab = nodes_[edges_[edgeId].b] - a;
  const float l2 = ab.sqrMagnitude();
  if (l2 > 1e-6f) t = std::clamp(Vector2::Dot(p - a, ab) / l2, 0.0f, 1.0f);
  return a + ab * t;
}

void LocalStreetGraph::ConsiderEdge(int id, Vector2 p, int preferEdge, EdgeSnap& best,
                                    EdgeSnap& preferred) const {
  float t = 0;
  const Vector2 q = Project(p, id, t);
  const float d = Vector2::Distance(p, q);
  if (id == preferEdge) preferred = {true, id, t, q, d};
  if (d < best.dist) best = {false, id, t, q, d};
}

EdgeSnap LocalStreetGraph::NearestEdge(Vector2 p, float maxDist, int preferEdge,
                                       float stickiness) const {
  EdgeSnap best;
  best.point = p;
  if (IsEmpty()) return best;
  const double rCells = std::ceil(static_cast<double>(maxDist) / EdgeCell);
  const std::int64_t r = rCells >= 1 ? static_cast<std::int64_t>(std::min(rCells, kCellLimit)) : 1;
  const std::int64_t cx = CellOf(p.x / EdgeCell);
  const std::int64_t cy = CellOf(p.y / EdgeCell);
  // Cells outside the occupied bounds are empty; skipping them keeps the scan
  // order of the rest and bounds the work for any radius.
  const CellRange block{cx - r, cy - r, cx + r, cy + r};
  const CellRange scan{std::max(block.x0, gridBounds_.x0), std::max(block.y0, gridBounds_.y0),
                       std::min(block.x1, gridBounds_.x1), std::min(block.y1, gridBounds_.y1)};
  EdgeSnap preferred;
  for (std::int64_t x = scan.x0; x <= scan.x1; ++x) {
    for (std::int64_t y = scan.y0; y <= scan.y1; ++y) {
      const auto it = edgeGrid_.find(Key(static_cast<int>(x), static_cast<int>(y)));
      if (it == edgeGrid_.end()) continue;
      for (const int id : it->second) ConsiderEdge(id, p, preferEdge, best, preferred);
    }
  }
  for (size_t i = 0; i < oversizedEdges_.size(); ++i) {
    if (oversizedCells_[i].Intersects(block)) {
      ConsiderEdge(oversizedEdges_[i], p, preferEdge, best, preferred);
    }
  }
  if (preferEdge >= 0 && preferred.found && preferred.dist <= maxDist &&
      preferred.dist <= best.dist + stickiness) {
    best = preferred;
  }
  best.found = best.edgeId >= 0 && best.dist <= maxDist;
  return best;
}

EdgeSnap LocalStreetGraph::NearestEdge(Vector2 p, float maxDist, StickyEdge& sticky,
                                       float stickiness) const {
  const bool sameBuild = sticky.graphId == Id() && sticky.graphVersion == Version();
  const EdgeSnap snap = NearestEdge(p, maxDist, sameBuild ? sticky.edgeId : -1, stickiness);
  sticky = snap.found ? StickyEdge{Id(), Version(), snap.edgeId} : StickyEdge{};
  return snap;
}

// --- A* search -------------------------------------------------------------

void LocalStreetGraph::MinHeap::Push(int id, float priority) {
  entries_.push_back({priority, id});
  size_t i = entries_.size() - 1;
  while (i > 0) {
    const size_t parent = (i - 1) / 2;
    if (entries_[parent].pri <= entries_[i].pri) break;
    std::swap(entries_[parent], entries_[i]);
    i = parent;
  }
}

int LocalStreetGraph::MinHeap::Pop() {
  const int top = entries_.front().id;
  entries_.front() = entries_.back();
  entries_.pop_back();
  const size_t n = entries_.size();
  size_t i = 0;
  for (;;) {
    const size_t left = 2 * i + 1;
    const size_t right = left + 1;
    size_t smallest = i;
    if (left < n && entries_[left].pri < entries_[smallest].pri) smallest = left;
    if (right < n && entries_[right].pri < entries_[smallest].pri) smallest = right;
    if (smallest == i) break;
    std::swap(entries_[i], entries_[smallest]);
    i = smallest;
  }
  return top;
}

bool LocalStreetGraph::FindPath(Vector2 start, Vector2 goal, float maxSnap, StreetPath& path) {
  path.points.clear();
  path.lengthMeters = 0;
  const EdgeSnap s = NearestEdge(start, maxSnap);
  if (!s.found) return false;
  const EdgeSnap g = NearestEdge(goal, maxSnap);
  if (!g.found) return false;
  if (!RunSearch(s, g)) return false;
  AssemblePath(goal, s.point, g.point, path);
  if (path.points.size() > 1) return true;
  path.points.clear();
  path.lengthMeters = 0;
  return false;
}

// Slots are stamped with the search generation instead of being cleared, so a
// search touches only the nodes it reaches.
void LocalStreetGraph::BeginSearch() {
  const size_t needed = nodes_.size() + 2;
  if (slots_.size() < needed) slots_.resize(needed);
  if (++generation_ == 0) {
    for (SearchSlot& slot : slots_) slot = SearchSlot{};
    generation_ = 1;
  }
  open_.Clear();
}

void LocalStreetGraph::Relax(int from, int to, float cost, Vector2 toPos, Vector2 goalPos) {
  SearchSlot& slot = slots_[to];
  if (slot.closedGen == generation_) return;
  if (slot.seenGen == generation_ && slot.g <= cost) return;
  slot.seenGen = generation_;
  slot.g = cost;
  slot.cameFrom = from;
  open_.Push(to, cost + Vector2::Distance(toPos, goalPos));
}

bool LocalStreetGraph::RunSearch(const EdgeSnap& start, const EdgeSnap& goal) {
  BeginSearch();
  const int startId = NodeCount();
  const int goalId = startId + 1;
  const Vector2 sp = start.point;
  const Vector2 gp = goal.point;
  const Edge& startEdge = edges_[start.edgeId];
  const Edge& goalEdge = edges_[goal.edgeId];
  slots_[startId] = {0.0f, -1, generation_, 0};
  open_.Push(startId, Vector2::Distance(sp, gp));
  while (open_.Count() > 0) {
    const int from = open_.Pop();
    if (from == goalId) break;
    SearchSlot& slot = slots_[from];
    if (slot.closedGen == generation_) continue;
    slot.closedGen = generation_;
    const float d = slot.g;
    if (from == startId) {
      const Vector2 pa = nodes_[startEdge.a];
      const Vector2 pb = nodes_[startEdge.b];
      Relax(startId, startEdge.a, d + Vector2::Distance(sp, pa), pa, gp);
      Relax(startId, startEdge.b, d + Vector2::Distance(sp, pb), pb, gp);
      if (start.edgeId == goal.edgeId) Relax(startId, goalId, d + Vector2::Distance(sp, gp), gp, gp);
      continue;
    }
    const Vector2 here = nodes_[from];
    for (const int edgeId : adjacency_[from]) {
      const Edge& e = edges_[edgeId];
      const int other = e.a == from ? e.b : e.a;
      Relax(from, other, d + e.len, nodes_[other], gp);
    }
    if (from == goalEdge.a || from == goalEdge.b) {
      Relax(from, goalId, d + Vector2::Distance(here, gp), gp, gp);
    }
  }
  return slots_[goalId].seenGen == generation_;
}

void LocalStreetGraph::AssemblePath(Vector2 goal, Vector2 sp, Vector2 gp, StreetPath& path) {
  const int startId = NodeCount();
  const int goalId = startId + 1;
  reversed_.clear();
  reversed_.push_back(goal);
  for (int id = goalId; id >= 0; id = slots_[id].cameFrom) {
    reversed_.push_back(id == startId ? sp : id == goalId ? gp : nodes_[id]);
  }
  for (auto it = reversed_.rbegin(); it != reversed_.rend(); ++it) {
    if (!path.points.empty() && Vector2::Distance(*it, path.points.back()) < kPathPointSpacing) {
      continue;
    }
    if (!path.points.empty()) path.lengthMeters += Vector2::Distance(*it, path.points.back());
    path.points.push_back(*it);
  }
}

}  // namespace kemu
