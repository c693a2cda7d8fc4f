#include "game/routes/local_street_graph.h"

// A* over the street graph. The snapped start and goal are two virtual nodes
// past the real ones (ids NodeCount and NodeCount + 1): the start reaches the
// two ends of its edge, and the goal is reached from the two ends of its edge
// (or straight from the start when both lie on one edge). Costs are edge
// lengths; the heuristic is the straight-line distance to the snapped goal,
// which never overestimates, so the first time the goal leaves the heap its
// path is a shortest one. Improved nodes are pushed again rather than moved in
// the heap; stale entries are skipped when popped (lazy deletion).

#include <algorithm>

namespace kemu {
namespace {

using engine::Vector2;

constexpr float kPathPointSpacing = 0.05f;

}  // namespace

// Sifting moves a hole instead of swapping; a parent moves down only when its
// priority is strictly greater, so equal priorities never swap.
[[gnu::always_inline]] inline void LocalStreetGraph::MinHeap::Push(int id, float priority) {
  entries_.push_back({priority, id});
  size_t i = entries_.size() - 1;
  while (i > 0) {
    const size_t parent = (i - 1) / 2;
    if (entries_[parent].pri <= priority) break;
    entries_[i] = entries_[parent];
    i = parent;
  }
  entries_[i] = {priority, id};
}

// The smaller child is picked without a branch (right only when strictly
// smaller than left), then moves up only when strictly smaller than the entry
// being placed: the same choices as comparing parent, left and right in turn.
inline int LocalStreetGraph::MinHeap::Pop() {
  const int top = entries_.front().id;
  const Entry last = entries_.back();
  entries_.pop_back();
  const size_t n = entries_.size();
  if (n == 0) return top;
  Entry* const e = entries_.data();
  size_t i = 0;
  for (size_t left = 1; left < n; left = 2 * i + 1) {
    const size_t right = left + 1;
    const size_t child = left + static_cast<size_t>(right < n && e[right].pri < e[left].pri);
    if (!(e[child].pri < last.pri)) break;
    e[i] = e[child];
    i = child;
  }
  e[i] = last;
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

void LocalStreetGraph::PackAdjacency() {
  neighbourStart_.assign(nodes_.size() + 1, 0);
  neighbours_.clear();
  neighbours_.reserve(edges_.size() * 2);
  for (size_t node = 0; node < nodes_.size(); ++node) {
    neighbourStart_[node] = static_cast<int>(neighbours_.size());
    for (const int edgeId : adjacency_[node]) {
      const Edge& e = edges_[edgeId];
      const int other = e.a == static_cast<int>(node) ? e.b : e.a;
      neighbours_.push_back({other, e.len, nodes_[other]});
    }
  }
  neighbourStart_[nodes_.size()] = static_cast<int>(neighbours_.size());
  packedVersion_ = version_;
}

// Slots are stamped per search instead of being cleared, so a search touches
// only the nodes it reaches.
void LocalStreetGraph::BeginSearch() {
  if (packedVersion_ != version_ || neighbourStart_.size() != nodes_.size() + 1) PackAdjacency();
  const size_t needed = nodes_.size() + 2;
  if (slots_.size() < needed) slots_.resize(needed);
  seenStamp_ += 2;
  if (seenStamp_ == 0) {
    for (SearchSlot& slot : slots_) slot = SearchSlot{};
    seenStamp_ = 2;
  }
  closedStamp_ = seenStamp_ + 1;
  open_.Clear();
}

[[gnu::always_inline]] inline void LocalStreetGraph::Relax(int from, int to, float cost, Vector2 toPos, Vector2 goalPos) {
  SearchSlot& slot = slots_[to];
  if (slot.stamp == closedStamp_) return;
  if (slot.stamp == seenStamp_ && slot.g <= cost) return;
  slot.stamp = seenStamp_;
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
  slots_[startId] = {0.0f, -1, seenStamp_};
  open_.Push(startId, Vector2::Distance(sp, gp));
  while (open_.Count() > 0) {
    const int from = open_.Pop();
    if (from == goalId) break;
    SearchSlot& slot = slots_[from];
    if (slot.stamp == closedStamp_) continue;
    slot.stamp = closedStamp_;
    const float d = slot.g;
    if (from == startId) {
      const Vector2 pa = nodes_[startEdge.a];
      const Vector2 pb = nodes_[startEdge.b];
      Relax(startId, startEdge.a, d + Vector2::Distance(sp, pa), pa, gp);
      Relax(startId, startEdge.b, d + Vector2::Distance(sp, pb), pb, gp);
      if (start.edgeId == goal.edgeId) Relax(startId, goalId, d + Vector2::Distance(sp, gp), gp, gp);
      continue;
    }
    const Neighbour* end = neighbours_.data() + neighbourStart_[from + 1];
    for (const Neighbour* n = neighbours_.data() + neighbourStart_[from]; n != end; ++n) {
      Relax(from, n->node, d + n->len, n->pos, gp);
    }
    if (from == goalEdge.a || from == goalEdge.b) {
      Relax(from, goalId, d + Vector2::Distance(nodes_[from], gp), gp, gp);
    }
  }
  return slots_[goalId].stamp == seenStamp_;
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
