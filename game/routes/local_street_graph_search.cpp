#include "game/routes/local_street_graph.h"

// A* over the street graph. The snapped start and goal are two virtual nodes
// past the real ones (ids NodeCount and NodeCount + 1): the start reaches the
// two ends of its edge, and the goal is reached from the two ends of its edge
// (or straight from the start when both lie on one edge). Costs are edge
// lengths; the heuristic is the straight-line distance to the snapped goal,
// which never overestimates, so the first time the goal leaves the heap its
// path is a shortest one. Improved nodes are pushed again rather than moved in
// the heap; stale entries are skipped when popped (lazy deletion). Ends in two
// unconnected parts of the graph are answered at once.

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

namespace {

// Spreads the low 21 bits of v to the even bits.
std::uint64_t SpreadBits(std::uint64_t v) {
  v &= 0x1FFFFF;
  v = (v | (v << 16)) & 0x0000FFFF0000FFFFull;
  v = (v | (v << 8)) & 0x00FF00FF00FF00FFull;
  v = (v | (v << 4)) & 0x0F0F0F0F0F0F0F0Full;
  v = (v | (v << 2)) & 0x3333333333333333ull;
  v = (v | (v << 1)) & 0x5555555555555555ull;
  return v;
}

}  // namespace

// Z-order of 16 m cells, ties by id.
void LocalStreetGraph::PackAdjacency() {
  const size_t n = nodes_.size();
  float minX = 0, minY = 0;
  for (size_t i = 0; i < n; ++i) {
    minX = i == 0 ? nodes_[i].x : std::min(minX, nodes_[i].x);
    minY = i == 0 ? nodes_[i].y : std::min(minY, nodes_[i].y);
  }
  std::vector<std::pair<std::uint64_t, int>> order(n);
  for (size_t i = 0; i < n; ++i) {
    const auto cell = [](float v) { return static_cast<std::uint64_t>(std::clamp(v / 16.0f, 0.0f, 2097151.0f)); };
    order[i] = {SpreadBits(cell(nodes_[i].x - minX)) | (SpreadBits(cell(nodes_[i].y - minY)) << 1),
                static_cast<int>(i)};
  }
  std::sort(order.begin(), order.end());
  packedIndex_.assign(n, 0);
  packedPos_.assign(n + 2, Vector2{});
  for (size_t k = 0; k < n; ++k) {
    packedIndex_[order[k].second] = static_cast<int>(k);
    packedPos_[k] = nodes_[order[k].second];
  }
  neighbourStart_.assign(n + 1, 0);
  neighbours_.clear();
  neighbours_.reserve(edges_.size() * 2);
  for (size_t k = 0; k < n; ++k) {
    const int node = order[k].second;
    neighbourStart_[k] = static_cast<int>(neighbours_.size());
    for (const int edgeId : adjacency_[node]) {
      const Edge& e = edges_[edgeId];
      const int other = e.a == node ? e.b : e.a;
      neighbours_.push_back({packedIndex_[other], e.len, nodes_[other]});
    }
  }
  neighbourStart_[n] = static_cast<int>(neighbours_.size());
  LabelComponents();
  packedVersion_ = version_;
}

// Connected parts by flood fill, so that a search between two parts ends at
// once instead of exhausting the start's part (same answer: no path).
void LocalStreetGraph::LabelComponents() {
  const int n = NodeCount();
  component_.assign(n, -1);
  std::vector<int> stack;
  int label = 0;
  for (int seed = 0; seed < n; ++seed) {
    if (component_[seed] >= 0) continue;
    component_[seed] = label;
    stack.push_back(seed);
    while (!stack.empty()) {
      const int node = stack.back();
      stack.pop_back();
      for (int k = neighbourStart_[node]; k < neighbourStart_[node + 1]; ++k) {
        const int other = neighbours_[k].node;
        if (component_[other] < 0) {
          component_[other] = label;
          stack.push_back(other);
        }
      }
    }
    ++label;
  }
}

// Slots are stamped per search instead of being cleared, so a search touches
// only the nodes it reaches.
void LocalStreetGraph::BeginSearch() {
  if (packedVersion_ != version_ || packedIndex_.size() != nodes_.size()) PackAdjacency();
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

[[gnu::always_inline]] inline void LocalStreetGraph::Relax(int from, int to, float cost, Vector2 toPos,
                                                           Vector2 goalPos) {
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
  const int startA = packedIndex_[edges_[start.edgeId].a];
  const int startB = packedIndex_[edges_[start.edgeId].b];
  const int goalA = packedIndex_[edges_[goal.edgeId].a];
  const int goalB = packedIndex_[edges_[goal.edgeId].b];
  if (component_[startA] != component_[goalA]) return false;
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
      const Vector2 pa = packedPos_[startA];
      const Vector2 pb = packedPos_[startB];
      Relax(startId, startA, d + Vector2::Distance(sp, pa), pa, gp);
      Relax(startId, startB, d + Vector2::Distance(sp, pb), pb, gp);
      if (start.edgeId == goal.edgeId) Relax(startId, goalId, d + Vector2::Distance(sp, gp), gp, gp);
      continue;
    }
    const Neighbour* end = neighbours_.data() + neighbourStart_[from + 1];
    for (const Neighbour* n = neighbours_.data() + neighbourStart_[from]; n != end; ++n) {
      Relax(from, n->node, d + n->len, n->pos, gp);
    }
    if (from == goalA || from == goalB) {
      Relax(from, goalId, d + Vector2::Distance(packedPos_[from], gp), gp, gp);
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
    reversed_.push_back(id == startId ? sp : id == goalId ? gp : packedPos_[id]);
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
