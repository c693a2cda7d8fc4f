// FindPath against a plain Dijkstra reference over the same lines, on small
// graphs whose shapes stress the search: holes, parallel rails, dead ends,
// unconnected parts, both ends on one edge.

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <unordered_set>

#include "game/routes/local_street_graph.h"
#include "tests/game/routes/street_graph_fixtures.h"
#include "tests/support/reference_street_routes.h"

namespace kemu {
namespace {

using engine::Vector2;
using test::GraphFromLines;
using test::MetreLine;

// Largest distance in metres between a query point and the street it is snapped to.
constexpr float kSnap = 30.0f;

// 6 x 6 nodes, 20 m apart, with a few streets missing.
std::vector<MetreLine> GridWithHoles() {
  std::vector<MetreLine> lines;
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 5; ++j) {
      // One street runs at the fixed coordinate a, and b to c is one 20 m block of it. Blocks are
      // separate lines, so they connect only where their end points merge into one node.
      const float a = i * 20.0f, b = j * 20.0f, c = (j + 1) * 20.0f;
      // Blocks along x. Missing are y = 40 from x = 20 to 80, and y = 80 from x = 0 to 20.
      if (!((i == 2 && j >= 1 && j <= 3) || (i == 4 && j == 0))) lines.push_back({{b, a}, {c, a}});
      // Blocks along y. Missing are x = 60 from y = 0 to 80, and x = 20 from y = 80 to 100.
      if (!((i == 3 && j <= 3) || (i == 1 && j == 4))) lines.push_back({{a, b}, {a, c}});
    }
  }
  return lines;
}

// Two 200 m rails 30 m apart joined by rungs every 50 m.
std::vector<MetreLine> Ladder() {
  // Both rails have a point at each rung, so the rung ends coincide with rail points and become
  // shared nodes.
  std::vector<MetreLine> lines = {{{0, 0}, {50, 0}, {100, 0}, {150, 0}, {200, 0}},
                                  {{0, 30}, {50, 30}, {100, 30}, {150, 30}, {200, 30}}};
  for (float x : {0.0f, 50.0f, 100.0f, 150.0f, 200.0f}) lines.push_back({{x, 0}, {x, 30}});
  return lines;
}

// Two squares 100 m apart with nothing between them.
std::vector<MetreLine> TwoParts() {
  return {{{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}}, {{140, 0}, {180, 0}, {180, 40}, {140, 40}, {140, 0}}};
}

// A main street with a long dead-end side street and a loop behind it, so the
// best way often runs back past the start.
std::vector<MetreLine> DeadEndsAndLoop() {
  // The third line is a detour between two points of the main street: 40 + 40 + 44.7 m against 60
  // m straight on, so a search that takes it for a through route gives a visibly longer path.
  return {{{0, 0}, {60, 0}, {120, 0}, {180, 0}},
          {{60, 0}, {60, 50}, {60, 100}},
          {{120, 0}, {120, -40}, {160, -40}, {180, 0}},
          {{0, 0}, {-30, 20}, {-10, 60}}};
}

struct SearchCase {
  const char* name;
  std::vector<MetreLine> lines;
  std::vector<std::pair<Vector2, Vector2>> pairs;
  // Number of random pairs searched on top of the listed ones; 0 leaves just the listed pairs.
  int randomPairs;
};

// Checks the points themselves, for found paths only: where they begin and end, how far apart
// neighbours are, and that the reported length is their sum.
void ExpectPathShape(LocalStreetGraph& graph, Vector2 start, Vector2 goal, const StreetPath& path) {
  ASSERT_GE(path.points.size(), 2u);
  // The path begins at the snapped start, not at the start passed in, so the way from there to the
  // street is in neither the points nor the length.
  const Vector2 sp = graph.NearestEdge(start, kSnap).point;
  EXPECT_LT(Vector2::Distance(path.points.front(), sp), 1e-4f);
  // The goal itself closes the path unless it lies within 0.05 m of the snapped goal.
  EXPECT_LT(Vector2::Distance(path.points.back(), goal), 0.05f);
  float sum = 0;
  for (size_t i = 1; i < path.points.size(); ++i) {
    const float step = Vector2::Distance(path.points[i - 1], path.points[i]);
    EXPECT_GE(step, 0.05f);
    sum += step;
  }
  EXPECT_NEAR(path.lengthMeters, sum, 1e-3f);
}

// Only lengths are compared with the reference, because two equally short routes may pass
// different nodes.
TEST(LocalStreetGraphSearchTest, FindPathLengthsEqualPlainDijkstra) {
  const std::vector<SearchCase> cases = {
      {"grid with holes",
       GridWithHoles(),
       {{{5, 41}, {95, 39}}, {{61, 5}, {59, 95}}, {{0, 0}, {100, 100}}, {{-8, 50}, {108, 50}}},
       60},
      {"ladder", Ladder(), {{{10, 2}, {190, 28}}, {{75, 31}, {75, -1}}, {{0, 15}, {200, 15}}}, 40},
      {"disconnected parts", TwoParts(), {{{20, 1}, {160, 39}}, {{1, 20}, {39, 20}}}, 20},
      {"doubling back",
       DeadEndsAndLoop(),
       {{{62, 90}, {10, 1}}, {{100, 2}, {170, -30}}, {{-12, 58}, {178, 3}}, {{65, 20}, {58, 99}}},
       40},
      {"start and goal on one edge", {{{0, 0}, {100, 0}}}, {{{10, 3}, {80, -4}}, {{80, 4}, {10, 3}}}, 0},
  };
  // The fixed seed gives the same number sequence on each run, so a failing pair can be
  // reproduced.
  std::mt19937 random(20240611);
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    LocalStreetGraph graph = GraphFromLines(c.lines);
    const auto reference = test::ReferenceNetworkFromLines(c.lines);
    std::vector<std::pair<Vector2, Vector2>> pairs = c.pairs;
    // The box reaches well beyond the smaller shapes. On the ladder, y = 110 is 80 m from the
    // nearest rail, so pairs that cannot be snapped are covered too.
    std::uniform_real_distribution<float> x(-10, 210), y(-50, 110);
    for (int i = 0; i < c.randomPairs; ++i) pairs.push_back({{x(random), y(random)}, {x(random), y(random)}});
    StreetPath path;  // one buffer for every search, as callers keep it
    for (const auto& [start, goal] : pairs) {
      SCOPED_TRACE(::testing::Message() << "from " << start.x << "," << start.y << " to " << goal.x << "," << goal.y);
      const test::ReferenceRoute expected = test::ReferenceShortestRoute(reference, start, goal, kSnap);
      const bool found = graph.FindPath(start, goal, kSnap, path);
      ASSERT_EQ(found, expected.found);
      if (!found) {
        // The buffer may still hold the path of the previous pair, so a failed search has to clear
        // both points and length.
        EXPECT_TRUE(path.points.empty());
        EXPECT_EQ(path.lengthMeters, 0.0f);
        continue;
      }
      // The tolerance is 1 mm plus a thousandth of the length, for example 0.201 m on a 200 m
      // route.
      EXPECT_NEAR(path.lengthMeters, expected.lengthMeters, 1e-3 * (1 + expected.lengthMeters));
      ExpectPathShape(graph, start, goal, path);
    }
  }
}

// The search written out literally: score maps, a closed set and the heap
// with swaps, on the graph's own nodes, edges and adjacency lists. Equal
// priorities and equal costs decide among equally short paths, so on a
// regular grid only the same rules give the same points.
class LiteralSearch {
 public:
  explicit LiteralSearch(const LocalStreetGraph& graph) : graph_(graph) {}

  // An A* search between the two snapped points. Its result is the snapped start, the nodes
  // passed, the snapped goal and the goal itself, less points that nearly coincide. It returns
  // false with an empty path when there is no way.
  bool FindPath(Vector2 start, Vector2 goal, float maxSnap, std::vector<Vector2>& path) {
    path.clear();
    const EdgeSnap s = graph_.NearestEdge(start, maxSnap);
    const EdgeSnap g = graph_.NearestEdge(goal, maxSnap);
    if (!s.found || !g.found) return false;
    // The snapped ends take the two ids after the last real node, so the graph needs no change.
    // With 121 nodes they are 121 and 122.
    const int S = graph_.NodeCount(), G = S + 1;
    auto pos = [&](int id) { return id == S ? s.point : id == G ? g.point : graph_.Nodes()[id]; };
    std::unordered_map<int, float> score{{S, 0.0f}};
    std::unordered_map<int, int> cameFrom;
    std::unordered_set<int> closed;
    // A search that stops at the goal leaves entries in the heap, and these would leak into the
    // next call.
    ids_.clear();
    pri_.clear();
    Push(S, Vector2::Distance(s.point, g.point));
    auto relax = [&](int from, int to, float cost) {
      // An equal cost does not replace the known one, so among equally short ways the predecessor
      // found first stays. With < here, ties would give other paths.
      if (closed.count(to) || (score.count(to) && score[to] <= cost)) return;
      score[to] = cost;
      cameFrom[to] = from;
      Push(to, cost + Vector2::Distance(pos(to), g.point));
    };
    const auto& edges = graph_.Edges();
    while (!ids_.empty()) {
      const int from = Pop();
      // The search ends when the goal is taken from the heap, not when it is first reached, since
      // a shorter way may still be waiting.
      if (from == G) break;
      // A node is pushed again whenever its cost drops, so older copies stay in the heap and are
      // skipped here.
      if (!closed.insert(from).second) continue;
      const float d = score[from];
      // The start has no adjacency list: it leads to both ends of its edge, and straight to the
      // goal if that lies on the same edge. The order of these calls decides ties.
      if (from == S) {
        relax(S, edges[s.edgeId].a, d + Vector2::Distance(s.point, pos(edges[s.edgeId].a)));
        relax(S, edges[s.edgeId].b, d + Vector2::Distance(s.point, pos(edges[s.edgeId].b)));
        if (s.edgeId == g.edgeId) relax(S, G, d + Vector2::Distance(s.point, g.point));
        continue;
      }
      for (const int e : graph_.Adjacency(from)) {
        relax(from, edges[e].a == from ? edges[e].b : edges[e].a, d + edges[e].len);
      }
      // The goal is entered only from the ends of its edge, after the ordinary neighbours have
      // been pushed.
      if (from == edges[g.edgeId].a || from == edges[g.edgeId].b) {
        relax(from, G, d + Vector2::Distance(pos(from), g.point));
      }
    }
    if (!cameFrom.count(G)) return false;
    // The list is built backwards, so the real goal goes in first and the snapped goal follows as
    // id G.
    std::vector<Vector2> reversed = {goal};
    for (int id = G;; id = cameFrom[id]) {
      reversed.push_back(pos(id));
      if (id == S) break;
    }
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) {
      // The distance is taken to the last point kept. If the goal is under 0.05 m from its snapped
      // point, the snapped point stays and the goal is left out.
      if (path.empty() || Vector2::Distance(*it, path.back()) >= 0.05f) path.push_back(*it);
    }
    if (path.size() > 1) return true;
    path.clear();
    return false;
  }

 private:
  void Push(int id, float priority) {
    ids_.push_back(id);
    pri_.push_back(priority);
    for (size_t i = ids_.size() - 1; i > 0;) {
      const size_t parent = (i - 1) / 2;
      // An entry stops below a parent of equal priority, which is part of the tie rule.
      if (pri_[parent] <= pri_[i]) break;
      Swap(parent, i);
      i = parent;
    }
  }
  // Needs a heap that is not empty. The last entry moves to the root and sinks; at equal priority
  // the left child is preferred, and a child equal to its parent does not rise.
  int Pop() {
    const int top = ids_[0];
    ids_[0] = ids_.back();
    pri_[0] = pri_.back();
    ids_.pop_back();
    pri_.pop_back();
    for (size_t i = 0;;) {
      size_t smallest = i;
      const size_t left = 2 * i + 1, right = 2 * i + 2;
      if (left < ids_.size() && pri_[left] < pri_[smallest]) smallest = left;
      if (right < ids_.size() && pri_[right] < pri_[smallest]) smallest = right;
      if (smallest == i) break;
      Swap(i, smallest);
      i = smallest;
    }
    return top;
  }
  // Ids and priorities are parallel arrays, so an entry is valid only while both are swapped
  // together.
  void Swap(size_t a, size_t b) {
    std::swap(ids_[a], ids_[b]);
    std::swap(pri_[a], pri_[b]);
  }

  // Held by reference, so the graph has to outlive the searcher.
  const LocalStreetGraph& graph_;
  std::vector<int> ids_;
  std::vector<float> pri_;
};

TEST(LocalStreetGraphSearchTest, FindPathPicksTheSamePathAsTheLiteralSearch) {
  // A 10 x 10 grid of 10 m blocks, one line per street: many equally short
  // paths between any two points.
  std::vector<MetreLine> lines;
  for (int i = 0; i <= 10; ++i) {
    MetreLine row, column;
    for (int j = 0; j <= 10; ++j) {
      row.push_back({j * 10.0f, i * 10.0f});
      column.push_back({i * 10.0f, j * 10.0f});
    }
    lines.push_back(row);
    lines.push_back(column);
  }
  LocalStreetGraph graph = GraphFromLines(lines);
  LiteralSearch literal(graph);
  std::mt19937 random(99);
  std::uniform_real_distribution<float> coordinate(-5, 105);
  StreetPath path;
  std::vector<Vector2> expected;
  // Both searchers and both buffers serve all 300 pairs, so state left over from an earlier search
  // would show up as a difference.
  for (int i = 0; i < 300; ++i) {
    Vector2 start(coordinate(random), coordinate(random));
    Vector2 goal(coordinate(random), coordinate(random));
    if (i % 2 == 0) {  // on the nodes themselves
      // Rounds to the nearest crossing, for example 47.3 to 50. Ties are most frequent there.
      start = {std::round(start.x / 10) * 10, std::round(start.y / 10) * 10};
      goal = {std::round(goal.x / 10) * 10, std::round(goal.y / 10) * 10};
    }
    SCOPED_TRACE(::testing::Message() << "pair " << i);
    const bool expectedFound = literal.FindPath(start, goal, kSnap, expected);
    ASSERT_EQ(graph.FindPath(start, goal, kSnap, path), expectedFound);
    // Points are compared exactly, without tolerance, so both searches must choose the same nodes
    // and compute the same snapped points.
    ASSERT_EQ(path.points, expected);
  }
}

TEST(LocalStreetGraphSearchTest, BothEndsOnOneEdgeTouchNoNode) {
  LocalStreetGraph graph = GraphFromLines({{{0, 0}, {100, 0}}});
  StreetPath path;
  ASSERT_TRUE(graph.FindPath({10, 3}, {80, -4}, kSnap, path));
  ASSERT_EQ(path.points.size(), 3u);
  EXPECT_NEAR(path.points[0].x, 10, 1e-4f);
  EXPECT_NEAR(path.points[0].y, 0, 1e-4f);
  EXPECT_NEAR(path.points[1].x, 80, 1e-4f);
  EXPECT_NEAR(path.points[1].y, 0, 1e-4f);
  EXPECT_EQ(path.points[2], Vector2(80, -4));
  // 70 m along the street plus 4 m from (80, 0) to the goal; the 3 m from the start to the street
  // are not counted.
  EXPECT_NEAR(path.lengthMeters, 74, 1e-3f);
}

TEST(LocalStreetGraphSearchTest, StartEqualToGoalIsNoPath) {
  LocalStreetGraph graph = GraphFromLines(Ladder());
  StreetPath path;
  // A leftover point shows that the failed search really empties the buffer.
  path.points = {{1, 1}};
  EXPECT_FALSE(graph.FindPath({70, 0}, {70, 0}, kSnap, path));
  EXPECT_TRUE(path.points.empty());
  // Off the street the two snapped points coincide but the goal does not.
  ASSERT_TRUE(graph.FindPath({70, -5}, {70, -5}, kSnap, path));
  // The snapped point (70, 0) and the goal (70, -5) remain, 5 m apart.
  EXPECT_EQ(path.points.size(), 2u);
  EXPECT_NEAR(path.lengthMeters, 5, 1e-4f);
}

TEST(LocalStreetGraphSearchTest, EndsBeyondTheSnapRadiusFindNothing) {
  LocalStreetGraph graph = GraphFromLines(Ladder());
  StreetPath path;
  // The start is 40 m from the lower rail. In the next line the goal is 50 m from the upper one,
  // so each end is refused on its own, and a radius of 60 then admits both.
  EXPECT_FALSE(graph.FindPath({50, -40}, {150, 15}, kSnap, path));
  EXPECT_FALSE(graph.FindPath({50, 15}, {150, 80}, kSnap, path));
  EXPECT_TRUE(graph.FindPath({50, -40}, {150, 80}, 60, path));
}

TEST(LocalStreetGraphSearchTest, SearchAfterTheGraphGrewSeesTheNewStreets) {
  std::vector<MetreLine> lines = TwoParts();
  LocalStreetGraph graph = GraphFromLines(lines);
  StreetPath path;
  // Searching before the growth matters: anything the graph sized or stored for this search must
  // not be reused once streets are added.
  EXPECT_FALSE(graph.FindPath({20, 1}, {160, 1}, kSnap, path));
  // Its ends are corners of the two squares, so it joins them through shared nodes. The route is
  // then 20 + 40 + 100 + 40 + 20 m, plus 1 m to the goal: 221 m.
  const MetreLine bridge = {{40, 40}, {90, 40}, {140, 40}};
  test::AddMetreLine(graph, bridge);
  lines.push_back(bridge);
  ASSERT_TRUE(graph.FindPath({20, 1}, {160, 1}, kSnap, path));
  const auto expected =
      test::ReferenceShortestRoute(test::ReferenceNetworkFromLines(lines), {20, 1}, {160, 1}, kSnap);
  EXPECT_NEAR(path.lengthMeters, expected.lengthMeters, 1e-3);
}

}  // namespace
}  // namespace kemu
