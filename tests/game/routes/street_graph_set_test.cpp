// The route guide's street graphs without the guide: their metric frame, when
// each is rebuilt, and which list the snap graph is made of.
#include "game/routes/street_graph_set.h"

#include <gtest/gtest.h>

#include "game/map/geo_anchor_origin.h"
#include "tests/support/route_guide_world.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using test::OffsetMeters;

// Two short streets far from the baked network (another town).
std::vector<GeoPolyline> AreaStreets() {
  const GeoPoint a{41.3870, 2.1700};
  return {{a, OffsetMeters(a, 0, 200)}, {OffsetMeters(a, 0, 100), OffsetMeters(a, 150, 100)}};
}

// `count` separate east-west streets, 20 m apart.
std::vector<GeoPolyline> ParallelStreets(int count) {
  const GeoPoint a{41.3870, 2.1700};
  std::vector<GeoPolyline> streets;
  for (int i = 0; i < count; ++i) {
    const GeoPoint west = OffsetMeters(a, 0, 20.0 * i);
    streets.push_back({west, OffsetMeters(west, 60, 0)});
  }
  return streets;
}

RouteStrategySettings WithoutBakedNetwork() {
  RouteStrategySettings strategy;
  strategy.useBakedStreetNetwork = false;
  return strategy;
}

class StreetGraphSetTest : public ::testing::Test {
 protected:
  test::TestWorld world;
  RouteStrategySettings strategy = WithoutBakedNetwork();
  OverpassAreaSettings overpass;
  StreetGraphSet streets{strategy, overpass};
  StreetGraphContext ctx;
};

TEST_F(StreetGraphSetTest, WithoutAnyFrameSourceTheRouteAndSnapGraphsAreNone) {
  EXPECT_EQ(streets.GetRouteGraph(ctx), nullptr);
  EXPECT_EQ(streets.GetSnapGraph(ctx), nullptr);
  EXPECT_EQ(streets.GetZoneGraph(), nullptr);
  EXPECT_FALSE(streets.graphRefSet());
}

// Each case is a run of its own, so a fresh world: the origin is latched once per run.
TEST(StreetGraphFrameTest, TheFrameIsTheAnchorOriginElseTheFixElseTheFirstAreaPoint) {
  struct Case {
    const char* name;
    bool origin, fix, area;
    GeoPoint frame;
  };
  const Case cases[] = {
      {"anchor origin first", true, true, true, {41.0, 2.0}},
      {"then the real fix", false, true, true, {41.5, 2.5}},
      {"then the first area point", false, false, true, {41.3870, 2.1700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld world;
    const RouteStrategySettings strategy = WithoutBakedNetwork();
    const OverpassAreaSettings overpass;
    StreetGraphSet s(strategy, overpass);
    if (c.origin) GeoAnchorOrigin::LatchIfNeeded(41.0, 2.0);
    if (c.area) s.ReplaceAreaStreetPolylines(AreaStreets());
    const std::optional<GeoPoint> fix = c.fix ? std::optional<GeoPoint>(GeoPoint{41.5, 2.5}) : std::nullopt;
    ASSERT_TRUE(s.EnsureGraphReference(fix));
    EXPECT_EQ(s.graphRef(), c.frame);
    ASSERT_TRUE(s.EnsureGraphReference(GeoPoint{10, 10}));
    EXPECT_EQ(s.graphRef(), c.frame) << "fixed once";
  }
}

TEST_F(StreetGraphSetTest, GraphsRebuildOnlyWhenASourceListIsReplacedOrChangesLength) {
  GeoAnchorOrigin::LatchIfNeeded(41.3870, 2.1700);
  streets.ReplaceAreaStreetPolylines(AreaStreets());

  const LocalStreetGraph* zone = streets.GetZoneGraph();
  ASSERT_NE(zone, nullptr);
  const std::uint64_t zoneId = zone->Id();
  streets.areaStreets().areaStreetPolylines[0][1].lon += 0.0001;  // edited in place
  EXPECT_EQ(streets.GetZoneGraph()->Id(), zoneId);
  streets.ReplaceAreaStreetPolylines(AreaStreets());
  EXPECT_NE(streets.GetZoneGraph()->Id(), zoneId) << "a new list is a new graph";

  const LocalStreetGraph* route = streets.GetRouteGraph(ctx);
  ASSERT_NE(route, nullptr);
  EXPECT_DOUBLE_EQ(route->RefLat(), 41.3870) << "the frame is the run's anchor origin";
  const std::uint64_t routeId = route->Id();
  EXPECT_EQ(streets.GetRouteGraph(ctx)->Id(), routeId);

  // The last routing-service route joins the graph only while it is the one on screen.
  const GeoPoint far{41.3900, 2.1800};
  const SignedList<GeoPoint> lastGood(GeoPolyline{far, OffsetMeters(far, 100, 0)});
  ctx.lastGoodRoute = &lastGood;
  EXPECT_EQ(streets.GetRouteGraph(ctx)->Id(), routeId) << "not an ORS route: its points do not count";
  ctx.lastGoodFromService = true;
  const int edgesWithOrs = streets.GetRouteGraph(ctx)->EdgeCount();
  EXPECT_NE(streets.GetRouteGraph(ctx)->Id(), routeId);
  ctx.lastGoodFromService = false;
  EXPECT_EQ(streets.GetRouteGraph(ctx)->EdgeCount(), edgesWithOrs - 1) << "rebuilt without it";

  GeoAnchorOrigin::OriginLat = GeoAnchorOrigin::OriginLon = 0;  // as if the origin had moved
  EXPECT_DOUBLE_EQ(streets.GetRouteGraph(ctx)->RefLat(), 41.3870) << "the frame never moves";
}

// A list's identity and length are compared as they are: the next list made
// (identity one higher) with 31 fewer streets must not pass for the old one.
TEST_F(StreetGraphSetTest, AnAreaReplacedByAShorterOneRightAwayRebuildsEveryGraph) {
  GeoAnchorOrigin::LatchIfNeeded(41.3870, 2.1700);
  ASSERT_NE(streets.GetRouteGraph(ctx), nullptr);  // its baked-leg list is made once, here
  const int routeEdgesWithoutArea = streets.GetRouteGraph(ctx)->EdgeCount();
  streets.ReplaceAreaStreetPolylines(ParallelStreets(40));
  ASSERT_EQ(streets.GetZoneGraph()->EdgeCount(), 40);
  ASSERT_EQ(streets.GetSnapGraph(ctx)->EdgeCount(), 40);
  ASSERT_EQ(streets.GetRouteGraph(ctx)->EdgeCount(), routeEdgesWithoutArea + 40);
  streets.ReplaceAreaStreetPolylines(ParallelStreets(9));
  EXPECT_EQ(streets.GetZoneGraph()->EdgeCount(), 9);
  EXPECT_EQ(streets.GetSnapGraph(ctx)->EdgeCount(), 9);
  EXPECT_EQ(streets.GetRouteGraph(ctx)->EdgeCount(), routeEdgesWithoutArea + 9);
}

TEST_F(StreetGraphSetTest, SnapGraphFallsFromStreetsToTheLastRouteSkippingItsFirstLeg) {
  GeoAnchorOrigin::LatchIfNeeded(41.3870, 2.1700);
  const GeoPoint a{41.3870, 2.1700};
  const SignedList<GeoPoint> lastGood(GeoPolyline{a, OffsetMeters(a, 30, 0), OffsetMeters(a, 30, 80)});
  ctx.lastGoodRoute = &lastGood;
  const LocalStreetGraph* snap = streets.GetSnapGraph(ctx);
  ASSERT_NE(snap, nullptr);
  EXPECT_EQ(snap->EdgeCount(), 1) << "request point to first street is no street";
  streets.ReplaceAreaStreetPolylines(AreaStreets());
  EXPECT_EQ(streets.GetSnapGraph(ctx)->EdgeCount(), 2) << "downloaded streets win";
}

}  // namespace
}  // namespace kemu
