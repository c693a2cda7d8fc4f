/*
 * Fixes the rules by which street lines become a graph of nodes and edges in local metres, and by
 * which a point is snapped to an edge. Points become cell keys and merged nodes, polylines become
 * edges between them, and NearestEdge then searches those edges, optionally favouring the one used
 * before. Tables cover building and snapping, while separate tests cover broken coordinates, very
 * long edges and the identity that ties a remembered edge to one build of one graph.
 */
#include "game/routes/local_street_graph.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>

#include "tests/game/routes/street_graph_fixtures.h"

namespace kemu {
namespace {

using engine::Vector2;
using test::GraphFromLines;
using test::MetreLine;

TEST(LocalStreetGraphTest, KeyKeepsEveryCellApartOnBothSidesOfZero) {
  // Negative and extreme values are included because a key that lets the sign of y spill into the
  // upper half would mix up neighbouring columns.
  const std::vector<std::pair<int, int>> cells = {
      {0, 0}, {-1, 0},       {0, -1},       {-1, -1},           {1, -1},           {-1, 1}, {1, 0},
      {0, 1}, {INT_MIN, -1}, {-1, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}};
  std::set<std::int64_t> keys;
  for (const auto& [x, y] : cells) {
    SCOPED_TRACE(::testing::Message() << "cell " << x << "," << y);
    const std::int64_t key = LocalStreetGraph::Key(x, y);
    // x is the upper 32 bits and y the lower 32 as unsigned, so (0, -1) keeps 0 above and
    // 0xFFFFFFFF below.
    EXPECT_EQ(static_cast<int>(key >> 32), x);
    EXPECT_EQ(static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(y));
    EXPECT_TRUE(keys.insert(key).second);
  }
}

TEST(LocalStreetGraphTest, GetOrAddNodeMergesAcrossZeroAndWithinTolerance) {
  LocalStreetGraph graph(0, 0, 1.0f);
  const int a = graph.GetOrAddNode({-0.3f, -0.3f});
  EXPECT_EQ(graph.GetOrAddNode({0.3f, 0.3f}), a);    // other cells, 0.85 m apart
  EXPECT_EQ(graph.GetOrAddNode({-4.2f, 0.0f}), 1);   // 3.9 m: a node of its own
  EXPECT_EQ(graph.GetOrAddNode({-4.2f, -0.9f}), 1);  // 0.9 m from it, a cell below
  EXPECT_EQ(graph.NodeCount(), 2);
  EXPECT_EQ(graph.EdgeCount(), 0);
  EXPECT_TRUE(graph.IsEmpty());

  // A tolerance of zero is raised to 0.1 m, so 0.09 m still merges and 0.11 m does not.
  LocalStreetGraph tiny(0, 0, 0.0f);
  EXPECT_FLOAT_EQ(tiny.MergeTolerance(), 0.1f);
  tiny.GetOrAddNode({0, 0});
  EXPECT_EQ(tiny.GetOrAddNode({0.09f, 0}), 0);
  EXPECT_EQ(tiny.GetOrAddNode({0.11f, 0}), 1);
}

TEST(LocalStreetGraphTest, EqualDistancesMergeIntoTheNodeMetLast) {
  LocalStreetGraph graph(0, 0, 1.5f);
  graph.GetOrAddNode({-1, 0});
  graph.GetOrAddNode({1, 0});  // 2 m from the first: its own node
  // Cells are scanned x outer, y inner: node 1 (cell 0) comes after node 0 (cell -1).
  EXPECT_EQ(graph.GetOrAddNode({0, 0}), 1);
}

struct BuildCase {
  const char* name;
  std::vector<MetreLine> lines;
  // Leading segments of each line that add their nodes but no edge: skipping 1 of 3 segments
  // leaves 4 nodes and 2 edges.
  int skipFirstSegments;
  int nodes;
  int edges;
};

TEST(LocalStreetGraphTest, AddPolylineFollowsTheBuildingRules) {
  const std::vector<BuildCase> cases = {
      {"one-point line adds nothing", {{{0, 0}}}, 0, 0, 0},
      {"empty line", {{}}, 0, 0, 0},
      {"simple line", {{{0, 0}, {10, 0}, {10, 10}, {20, 10}}}, 0, 4, 3},
      {"consecutive points that merge get no edge", {{{0, 0}, {0.5f, 0}, {10, 0}}}, 0, 2, 1},
      {"points 5 mm apart are one node", {{{0, 0}, {0.005f, 0}}}, 0, 1, 0},
      {"repeated pair", {{{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}}, 0, 2, 1},
      {"reversed pair", {{{0, 0}, {10, 0}}, {{10, 0}, {0, 0}}}, 0, 2, 1},
      {"back and forth on one line", {{{0, 0}, {10, 0}, {0, 0}, {10, 0}}}, 0, 2, 1},
      {"skip first segment", {{{0, 0}, {10, 0}, {20, 0}, {30, 0}}}, 1, 4, 2},
      {"skip more segments than exist", {{{0, 0}, {10, 0}, {20, 0}}}, 5, 3, 0},
      {"lines sharing an end point", {{{0, 0}, {10, 0}}, {{10, 0.4f}, {10, 10}}}, 0, 3, 2},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The 1 m tolerance explains the counts: (0.5, 0) falls into the node at (0, 0), and (10, 0.4)
    // into the one at (10, 0), which is how two lines become connected.
    LocalStreetGraph graph(43.73, 7.42, 1.0f);
    for (const MetreLine& line : c.lines) test::AddMetreLine(graph, line, c.skipFirstSegments);
    EXPECT_EQ(graph.NodeCount(), c.nodes);
    EXPECT_EQ(graph.EdgeCount(), c.edges);
    EXPECT_EQ(graph.IsEmpty(), c.edges == 0);
    for (const LocalStreetGraph::Edge& e : graph.Edges()) {
      EXPECT_NE(e.a, e.b);
      EXPECT_GE(e.len, 0.01f);
    }
  }
}

TEST(LocalStreetGraphTest, AddEdgeRejectsSelfLoopsAndUnknownNodes) {
  LocalStreetGraph graph(0, 0, 1.0f);
  const int a = graph.GetOrAddNode({0, 0});
  const int b = graph.GetOrAddNode({5, 0});
  graph.AddEdge(a, a);
  // Only nodes 0 and 1 exist, so 7 and -1 are outside the range and the calls must leave the graph
  // unchanged.
  graph.AddEdge(a, 7);
  graph.AddEdge(-1, b);
  EXPECT_EQ(graph.EdgeCount(), 0);
  graph.AddEdge(b, a);
  ASSERT_EQ(graph.EdgeCount(), 1);
  EXPECT_EQ(graph.Edges()[0].a, b);  // node order as passed
  EXPECT_FLOAT_EQ(graph.Edges()[0].len, 5.0f);
  // The lists hold edge ids, not node ids, and the single edge is listed at both of its ends.
  EXPECT_EQ(graph.Adjacency(a), std::vector<int>{0});
  EXPECT_EQ(graph.Adjacency(b), std::vector<int>{0});
}

TEST(LocalStreetGraphTest, ToLocalAndToGeoUseTheReferenceFrame) {
  LocalStreetGraph graph(43.73, 7.42, 1.0f);
  EXPECT_DOUBLE_EQ(graph.MetersPerDegLat(), 111320.0);
  EXPECT_NEAR(graph.MetersPerDegLon(), 111320.0 * std::cos(43.73 * 3.14159265358979 / 180), 1e-6);
  const Vector2 p = graph.ToLocal(43.731, 7.421);
  // x points east and y north: 0.001 degrees of latitude are 111.32 m, while the same step in
  // longitude is about 80.4 m at this latitude.
  EXPECT_NEAR(p.y, 111.32, 1e-3);
  EXPECT_NEAR(p.x, 0.001 * graph.MetersPerDegLon(), 1e-3);
  const GeoPoint back = graph.ToGeo(p);
  // 1e-8 degrees are about 1 mm, which leaves room for the float coordinates in between.
  EXPECT_NEAR(back.lat, 43.731, 1e-8);
  EXPECT_NEAR(back.lon, 7.421, 1e-8);
}

TEST(LocalStreetGraphTest, BrokenPointsNeitherJoinNeighboursNorHang) {
  LocalStreetGraph graph(0, 0, 1.0f);
  const double nan = std::nan("");
  // On the equator these steps are about 11.1 m each, well over the tolerance, so the four valid
  // points stay separate nodes.
  graph.AddPolyline(std::vector<GeoPoint>{{0, 0}, {0, 0.0001}, {0, nan}, {0, 0.0002}, {0, 0.0003}});
  EXPECT_EQ(graph.NodeCount(), 4);
  EXPECT_EQ(graph.EdgeCount(), 2);  // the line breaks at the broken point
  // A far outlier (a typo of tens of degrees) gives a diagonal edge thousands
  // of kilometres long; it must neither fill the grid cell by cell nor hide
  // from a snap near its middle.
  graph.AddPolyline(std::vector<GeoPoint>{{0, 0.0003}, {40, 30}});
  // The line starts on an existing node and its only edge gets id 2, which the snap below relies
  // on.
  ASSERT_EQ(graph.EdgeCount(), 3);
  const LocalStreetGraph::Edge far = graph.Edges()[2];
  const Vector2 middle = (graph.Nodes()[far.a] + graph.Nodes()[far.b]) * 0.5f;
  const EdgeSnap snap = graph.NearestEdge(middle + Vector2(3, 0), 40);
  EXPECT_TRUE(snap.found);
  EXPECT_EQ(snap.edgeId, 2);
  // The point is moved 3 m along x from a slanted edge, so it is less than 3 m away. The margin
  // covers rounding: at around two million metres, floats are 0.125 to 0.25 m apart.
  EXPECT_LT(snap.dist, 3.5f);
  EXPECT_EQ(graph.NearestEdge({5, 1}, 40).edgeId, 0);
  // Comparisons with NaN are false, so a NaN point or radius must end as not found and not as an
  // arbitrary edge.
  EXPECT_FALSE(graph.NearestEdge({static_cast<float>(nan), 0}, 40).found);
  EXPECT_FALSE(graph.NearestEdge({0, 0}, static_cast<float>(nan)).found);
  // 1e30 m divided into cells is far beyond the range of an int, so the scanned block cannot be
  // derived from the radius alone.
  EXPECT_TRUE(graph.NearestEdge({5, 1}, 1e30f).found);  // any radius stays bounded
}

// Two parallel east-west streets: edge 0 along y = 0, edge 1 along y = 10.
LocalStreetGraph TwoStreets() { return GraphFromLines({{{0, 0}, {100, 0}}, {{0, 10}, {100, 10}}}); }

struct SnapCase {
  const char* name;
  Vector2 p;
  float maxDist;
  int preferEdge;
  float stickiness;
  // False does not imply that edgeId is -1: an edge that was scanned but lies beyond the radius is
  // still reported with its distance.
  bool found;
  int edgeId;
  float dist;
};

TEST(LocalStreetGraphTest, NearestEdgeTable) {
  LocalStreetGraph graph = TwoStreets();
  // The preferred street stays while its distance is within the nearest plus stickiness. At y =
  // 4.5 that is 5.5 against 4.5 + 4, so it stays; at y = 2.5 it is 7.5 against 6.5, so it goes.
  const std::vector<SnapCase> cases = {
      {"nearest street", {50, 3}, 40, -1, 0, true, 0, 3},
      {"preferred street kept when the other is 1 m closer", {50, 4.5f}, 40, 1, 4, true, 1, 5.5f},
      {"preferred street dropped when the other is 5 m closer", {50, 2.5f}, 40, 1, 4, true, 0, 2.5f},
      {"no stickiness, nearest wins", {50, 4.5f}, 40, 1, 0, true, 0, 4.5f},
      {"preferred street beyond the radius is not kept", {50, 4}, 5, 1, 4, true, 0, 4},
      {"nearest beyond the radius still reported", {50, -20}, 10, -1, 0, false, 0, 20},
      {"small radius still scans the 3x3 block", {50, -25}, 5, -1, 0, false, 0, 25},
      {"beyond the scanned block", {50, -95}, 40, -1, 0, false, -1, FLT_MAX},
      {"past the end of a street", {103, 0}, 40, -1, 0, true, 0, 3},
  };
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(c.name);
    const EdgeSnap snap = graph.NearestEdge(c.p, c.maxDist, c.preferEdge, c.stickiness);
    EXPECT_EQ(snap.found, c.found);
    EXPECT_EQ(snap.edgeId, c.edgeId);
    EXPECT_NEAR(snap.dist, c.dist, 1e-3f);
    if (snap.edgeId >= 0) {
      float t = 0;
      // The returned point and t must agree with Project on the same edge; when no edge was
      // scanned, the point is the query itself.
      const Vector2 q = graph.Project(c.p, snap.edgeId, t);
      EXPECT_NEAR(snap.point.x, q.x, 1e-4f);
      EXPECT_NEAR(snap.point.y, q.y, 1e-4f);
      EXPECT_NEAR(snap.t, t, 1e-6f);
    } else {
      EXPECT_EQ(snap.point, c.p);
    }
  }
}

TEST(LocalStreetGraphTest, NearestEdgeOnAGraphWithoutEdgesFindsNothing) {
  LocalStreetGraph graph(0, 0, 1.0f);
  graph.GetOrAddNode({0, 0});
  const EdgeSnap snap = graph.NearestEdge({1, 1}, 40);
  EXPECT_FALSE(snap.found);
  EXPECT_EQ(snap.edgeId, -1);
  EXPECT_EQ(snap.point, Vector2(1, 1));
  StreetPath path;
  // Nodes alone give nothing to snap to, so the path search fails as well, even from a point
  // exactly on a node.
  EXPECT_FALSE(graph.FindPath({0, 0}, {1, 1}, 40, path));
}

TEST(LocalStreetGraphTest, LongDiagonalEdgeIsFoundAnywhereInItsBox) {
  LocalStreetGraph graph = GraphFromLines({{{0, 0}, {300, 300}}});
  // (150, 160) is 7 m off the edge, five cells from either end.
  const EdgeSnap snap = graph.NearestEdge({150, 160}, 10);
  EXPECT_TRUE(snap.found);
  EXPECT_NEAR(snap.dist, 10 / std::sqrt(2.0f), 1e-3f);
  // The foot of the perpendicular is (155, 155), the mean of the two coordinates, hence 155 of
  // 300.
  EXPECT_NEAR(snap.t, 155.0f / 300.0f, 1e-4f);
}

TEST(LocalStreetGraphTest, StickyEdgeCountsOnlyOnTheGraphBuildItCameFrom) {
  LocalStreetGraph graph = TwoStreets();
  StickyEdge sticky;
  // Street 1 is 4 m away and street 0 is 6 m, so 1 wins on distance alone and is written to sticky
  // together with the graph's identity.
  ASSERT_TRUE(graph.NearestEdge({50, 6}, 40, sticky, 4).found);
  EXPECT_EQ(sticky.edgeId, 1);
  EXPECT_EQ(sticky.graphId, graph.Id());
  // 4.5 m from street 0, 5.5 m from street 1: the street stood on stays.
  EXPECT_EQ(graph.NearestEdge({50, 4.5f}, 40, sticky, 4).edgeId, 1);

  // The same edge id in another graph means another street: no preference.
  LocalStreetGraph other = TwoStreets();
  // NearestEdge rewrites the sticky edge it is given, so this check works on a copy and leaves the
  // original for the later ones.
  StickyEdge fromOther = sticky;
  EXPECT_EQ(other.NearestEdge({50, 4.5f}, 40, fromOther, 4).edgeId, 0);
  EXPECT_EQ(fromOther.graphId, other.Id());

  // After the graph gains edges the old preference is dropped as well.
  StickyEdge beforeGrowth = sticky;
  // The new street is far from the query. Only the changed version, not a nearer edge, can make
  // the preference lapse.
  test::AddMetreLine(graph, {{0, 200}, {100, 200}});
  EXPECT_NE(graph.Version(), beforeGrowth.graphVersion);
  EXPECT_EQ(graph.NearestEdge({50, 4.5f}, 40, beforeGrowth, 4).edgeId, 0);

  // Nothing found: the preference is cleared.
  EXPECT_FALSE(graph.NearestEdge({50, 100}, 40, sticky, 4).found);
  EXPECT_EQ(sticky.edgeId, -1);
  EXPECT_EQ(sticky.graphId, 0u);
}

TEST(LocalStreetGraphTest, MovedGraphKeepsItsIdentityAndTheSourceGetsANewOne) {
  LocalStreetGraph graph = TwoStreets();
  const std::uint64_t id = graph.Id();
  LocalStreetGraph moved = std::move(graph);
  // The identity travels with the streets, so sticky edges taken before the move still fit the
  // moved graph and no longer match the source.
  EXPECT_EQ(moved.Id(), id);
  EXPECT_NE(graph.Id(), id);  // NOLINT(bugprone-use-after-move): identity after a move is defined
}

}  // namespace
}  // namespace kemu
