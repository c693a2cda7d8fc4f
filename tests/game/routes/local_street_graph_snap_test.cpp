// NearestEdge against the literal definition: every 30 m cell of the block in
// order (x outer, y inner), each cell's edges in id order, strict "closer"
// comparisons, then the preferred edge. Exact ties are common at street
// corners (the closest point of both streets is the shared node), so the
// chosen edge must match, not only the distance.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "game/routes/baked_asset_text.h"
#include "game/routes/baked_street_network.h"
#include "game/routes/local_street_graph.h"
#include "tests/game/routes/street_graph_fixtures.h"

namespace kemu {
namespace {

using engine::Vector2;

class DefinitionSnapper {
 public:
  explicit DefinitionSnapper(const LocalStreetGraph& graph) : graph_(graph) {
    for (int id = 0; id < graph.EdgeCount(); ++id) {
      const Vector2 a = graph.Nodes()[graph.Edges()[id].a], b = graph.Nodes()[graph.Edges()[id].b];
      for (int x = Cell(std::min(a.x, b.x)); x <= Cell(std::max(a.x, b.x)); ++x) {
        for (int y = Cell(std::min(a.y, b.y)); y <= Cell(std::max(a.y, b.y)); ++y) cells_[{x, y}].push_back(id);
      }
    }
  }

  EdgeSnap NearestEdge(Vector2 p, float maxDist, int preferEdge, float stickiness) const {
    EdgeSnap best, preferred;
    best.point = p;
    const int r = std::max(1, static_cast<int>(std::ceil(maxDist / 30)));
    const int cx = Cell(p.x), cy = Cell(p.y);
    for (int x = cx - r; x <= cx + r; ++x) {
      for (int y = cy - r; y <= cy + r; ++y) {
        const auto it = cells_.find({x, y});
        if (it == cells_.end()) continue;
        for (const int id : it->second) {
          float t = 0;
          const Vector2 q = graph_.Project(p, id, t);
          const float d = Vector2::Distance(p, q);
          if (id == preferEdge) preferred = {true, id, t, q, d};
          if (d < best.dist) best = {false, id, t, q, d};
        }
      }
    }
    if (preferEdge >= 0 && preferred.found && preferred.dist <= maxDist && preferred.dist <= best.dist + stickiness) {
      best = preferred;
    }
    best.found = best.edgeId >= 0 && best.dist <= maxDist;
    return best;
  }

 private:
  static int Cell(float v) { return static_cast<int>(std::floor(v / 30)); }
  const LocalStreetGraph& graph_;
  std::map<std::pair<int, int>, std::vector<int>> cells_;
};

void ExpectSameAsDefinition(const LocalStreetGraph& graph, Vector2 lo, Vector2 hi, int queries) {
  const DefinitionSnapper definition(graph);
  std::mt19937 random(777);
  std::uniform_real_distribution<float> x(lo.x, hi.x), y(lo.y, hi.y);
  std::uniform_int_distribution<int> edge(-1, graph.EdgeCount() - 1);
  const float radii[] = {5, 25, 40, 70, 120, 200};
  for (int i = 0; i < queries; ++i) {
    // Every third query stands on a node, where streets tie exactly.
    Vector2 p(x(random), y(random));
    if (i % 3 == 0) p = graph.Nodes()[static_cast<size_t>(random() % graph.NodeCount())];
    const float radius = radii[i % 6];
    const int prefer = i % 2 ? edge(random) : -1;
    const float stickiness = i % 4 ? 4.0f : 0.0f;
    SCOPED_TRACE(::testing::Message() << "query " << i << " at " << p.x << "," << p.y << " r " << radius << " prefer "
                                      << prefer);
    const EdgeSnap expected = definition.NearestEdge(p, radius, prefer, stickiness);
    const EdgeSnap actual = graph.NearestEdge(p, radius, prefer, stickiness);
    ASSERT_EQ(actual.edgeId, expected.edgeId);
    ASSERT_EQ(actual.found, expected.found);
    ASSERT_EQ(actual.dist, expected.dist);
    ASSERT_EQ(actual.t, expected.t);
    ASSERT_EQ(actual.point, expected.point);
  }
}

TEST(LocalStreetGraphSnapTest, NearestEdgeMatchesTheDefinitionOnTheOldTown) {
  const auto text = BakedAssetText::ReadFile(std::string(KEMU_SOURCE_DIR) + "/resources/KeMuRoutes/StreetNetwork.txt");
  ASSERT_TRUE(text.has_value());
  const LocalStreetGraph graph = ParseStreetNetwork(*text).network.BuildGraph();
  ExpectSameAsDefinition(graph, {-600, -400}, {600, 400}, 3000);
}

TEST(LocalStreetGraphSnapTest, NearestEdgeMatchesTheDefinitionOnAGrid) {
  // 30 m blocks aligned with the cells: ties between streets everywhere.
  std::vector<test::MetreLine> lines;
  for (int i = -4; i <= 4; ++i) {
    lines.push_back({{-120, i * 30.0f}, {0, i * 30.0f}, {120, i * 30.0f}});
    lines.push_back({{i * 30.0f, -120}, {i * 30.0f, 0}, {i * 30.0f, 120}});
  }
  lines.push_back({{-100, -100}, {100, 90}});  // a long diagonal over many cells
  const LocalStreetGraph graph = test::GraphFromLines(lines);
  ExpectSameAsDefinition(graph, {-300, -300}, {300, 300}, 3000);
}

}  // namespace
}  // namespace kemu
