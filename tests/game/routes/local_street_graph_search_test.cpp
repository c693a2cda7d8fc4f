// FindPath against a plain Dijkstra reference over the same lines, on small
// graphs whose shapes stress the search: holes, parallel rails, dead ends,
// unconnected parts, both ends on one edge.

#include <gtest/gtest.h>

#include <random>

#include "game/routes/local_street_graph.h"
#include "tests/game/routes/street_graph_fixtures.h"
#include "tests/support/reference_street_routes.h"

namespace kemu {
namespace {

using engine::Vector2;
using fixtures::GraphFromLines;
using fixtures::MetreLine;

constexpr float kSnap = 30.0f;

// 6 x 6 nodes, 20 m apart, with a few streets missing.
std::vector<MetreLine> GridWithHoles() {
  std::vector<MetreLine> lines;
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 5; ++j) {
      const float a = i * 20.0f, b = j * 20.0f, c = (j + 1) * 20.0f;
      if (!((i == 2 && j >= 1 && j <= 3) || (i == 4 && j == 0))) lines.push_back({{b, a}, {c, a}});
      if (!((i == 3 && j <= 3) || (i == 1 && j == 4))) lines.push_back({{a, b}, {a, c}});
    }
  }
  return lines;
}

// Two 200 m rails 30 m apart joined by rungs every 50 m.
std::vector<MetreLine> Ladder() {
  std::vector<MetreLine> lines = {{{0, 0}, {50, 0}, {100, 0}, {150, 0}, {200, 0}},
                                  {{0, 30}, {50, 30}, {100, 30}, {150, 30}, {200, 30}}};
  for (float x : {0.0f, 50.0f, 100.0f, 150.0f, 200.0f}) lines.push_back({{x, 0}, {x, 30}});
  return lines;
}

// Two squares 100 m apart with nothing between them.
std::vector<MetreLine> TwoParts() {
  return {{{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}},
          {{140, 0}, {180, 0}, {180, 40}, {140, 40}, {140, 0}}};
}

// A main street with a long dead-end side street and a loop behind it, so the
// best way often runs back past the start.
std::vector<MetreLine> DeadEndsAndLoop() {
  return {{{0, 0}, {60, 0}, {120, 0}, {180, 0}},
          {{60, 0}, {60, 50}, {60, 100}},
          {{120, 0}, {120, -40}, {160, -40}, {180, 0}},
          {{0, 0}, {-30, 20}, {-10, 60}}};
}

struct SearchCase {
  const char* name;
  std::vector<MetreLine> lines;
  std::vector<std::pair<Vector2, Vector2>> pairs;
  int randomPairs;
};

void ExpectPathShape(LocalStreetGraph& graph, Vector2 start, Vector2 goal, const StreetPath& path) {
  ASSERT_GE(path.points.size(), 2u);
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

TEST(LocalStreetGraphSearchTest, FindPathLengthsEqualPlainDijkstra) {
  const std::vector<SearchCase> cases = {
      {"grid with holes", GridWithHoles(),
       {{{5, 41}, {95, 39}}, {{61, 5}, {59, 95}}, {{0, 0}, {100, 100}}, {{-8, 50}, {108, 50}}}, 60},
      {"ladder", Ladder(), {{{10, 2}, {190, 28}}, {{75, 31}, {75, -1}}, {{0, 15}, {200, 15}}}, 40},
      {"disconnected parts", TwoParts(), {{{20, 1}, {160, 39}}, {{1, 20}, {39, 20}}}, 20},
      {"doubling back", DeadEndsAndLoop(),
       {{{62, 90}, {10, 1}}, {{100, 2}, {170, -30}}, {{-12, 58}, {178, 3}}, {{65, 20}, {58, 99}}}, 40},
      {"start and goal on one edge", {{{0, 0}, {100, 0}}}, {{{10, 3}, {80, -4}}, {{80, 4}, {10, 3}}}, 0},
  };
  std::mt19937 random(20240611);
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    LocalStreetGraph graph = GraphFromLines(c.lines);
    const auto reference = fixtures::ReferenceNetworkFromLines(c.lines);
    std::vector<std::pair<Vector2, Vector2>> pairs = c.pairs;
    std::uniform_real_distribution<float> x(-10, 210), y(-50, 110);
    for (int i = 0; i < c.randomPairs; ++i) pairs.push_back({{x(random), y(random)}, {x(random), y(random)}});
    StreetPath path;  // one buffer for every search, as callers keep it
    for (const auto& [start, goal] : pairs) {
      SCOPED_TRACE(::testing::Message() << "from " << start.x << "," << start.y << " to " << goal.x
                                      << "," << goal.y);
      const fixtures::ReferenceRoute expected =
          fixtures::ReferenceShortestRoute(reference, start, goal, kSnap);
      const bool found = graph.FindPath(start, goal, kSnap, path);
      ASSERT_EQ(found, expected.found);
      if (!found) {
        EXPECT_TRUE(path.points.empty());
        EXPECT_EQ(path.lengthMeters, 0.0f);
        continue;
      }
      EXPECT_NEAR(path.lengthMeters, expected.lengthMeters, 1e-3 * (1 + expected.lengthMeters));
      ExpectPathShape(graph, start, goal, path);
    }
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
  EXPECT_NEAR(path.lengthMeters, 74, 1e-3f);
}

TEST(LocalStreetGraphSearchTest, StartEqualToGoalIsNoPath) {
  LocalStreetGraph graph = GraphFromLines(Ladder());
  StreetPath path;
  path.points = {{1, 1}};
  EXPECT_FALSE(graph.FindPath({70, 0}, {70, 0}, kSnap, path));
  EXPECT_TRUE(path.points.empty());
  // Off the street the two snapped points coincide but the goal does not.
  ASSERT_TRUE(graph.FindPath({70, -5}, {70, -5}, kSnap, path));
  EXPECT_EQ(path.points.size(), 2u);
  EXPECT_NEAR(path.lengthMeters, 5, 1e-4f);
}

TEST(LocalStreetGraphSearchTest, EndsBeyondTheSnapRadiusFindNothing) {
  LocalStreetGraph graph = GraphFromLines(Ladder());
  StreetPath path;
  EXPECT_FALSE(graph.FindPath({50, -40}, {150, 15}, kSnap, path));
  EXPECT_FALSE(graph.FindPath({50, 15}, {150, 80}, kSnap, path));
  EXPECT_TRUE(graph.FindPath({50, -40}, {150, 80}, 60, path));
}

TEST(LocalStreetGraphSearchTest, SearchAfterTheGraphGrewSeesTheNewStreets) {
  std::vector<MetreLine> lines = TwoParts();
  LocalStreetGraph graph = GraphFromLines(lines);
  StreetPath path;
  EXPECT_FALSE(graph.FindPath({20, 1}, {160, 1}, kSnap, path));
  const MetreLine bridge = {{40, 40}, {90, 40}, {140, 40}};
  fixtures::AddMetreLine(graph, bridge);
  lines.push_back(bridge);
  ASSERT_TRUE(graph.FindPath({20, 1}, {160, 1}, kSnap, path));
  const auto expected =
      fixtures::ReferenceShortestRoute(fixtures::ReferenceNetworkFromLines(lines), {20, 1}, {160, 1}, kSnap);
  EXPECT_NEAR(path.lengthMeters, expected.lengthMeters, 1e-3);
}

}  // namespace
}  // namespace kemu
