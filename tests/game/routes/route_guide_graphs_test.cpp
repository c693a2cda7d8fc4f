#include <gtest/gtest.h>

#include "game/map/geo_anchor_origin.h"
#include "game/routes/baked_street_network.h"
#include "game/routes/route_guide_manager.h"
#include "tests/support/route_guide_world.h"

namespace kemu {
namespace {

using test::OffsetMeters;
using test::RouteGuideWorld;

// Two short streets far from the baked network (another town).
std::vector<GeoPolyline> AreaStreets() {
  const GeoPoint a{41.3870, 2.1700};
  return {{a, OffsetMeters(a, 0, 200)}, {OffsetMeters(a, 0, 100), OffsetMeters(a, 150, 100)}};
}

TEST(RouteGuideGraphsTest, WithoutAnyFrameSourceTheRouteAndSnapGraphsAreNone) {
  RouteGuideWorld w{{.startGps = false}};
  RouteGuideManager& g = w.AddGuide([](RouteGuideManager& m) { m.settings.strategy.useBakedStreetNetwork = false; });
  EXPECT_EQ(g.GetRouteGraph(), nullptr);
  EXPECT_EQ(g.GetSnapGraph(), nullptr);
  EXPECT_EQ(g.GetZoneGraph(), nullptr);
  EXPECT_FALSE(g.graphRefSet);
}

TEST(RouteGuideGraphsTest, GraphsRebuildOnlyWhenASourceListIsReplacedOrChangesLength) {
  RouteGuideWorld w{{.startGps = false}};
  RouteGuideManager& g = w.AddGuide([](RouteGuideManager& m) { m.settings.strategy.useBakedStreetNetwork = false; });
  GeoAnchorOrigin::LatchIfNeeded(41.3870, 2.1700);
  g.ReplaceAreaStreetPolylines(AreaStreets());

  const LocalStreetGraph* zone = g.GetZoneGraph();
  ASSERT_NE(zone, nullptr);
  const std::uint64_t zoneId = zone->Id();
  g.areaStreets.areaStreetPolylines[0][1].lon += 0.0001;  // edited in place
  EXPECT_EQ(g.GetZoneGraph()->Id(), zoneId);
  g.ReplaceAreaStreetPolylines(AreaStreets());
  EXPECT_NE(g.GetZoneGraph()->Id(), zoneId) << "a new list is a new graph";

  const LocalStreetGraph* route = g.GetRouteGraph();
  ASSERT_NE(route, nullptr);
  EXPECT_DOUBLE_EQ(route->RefLat(), 41.3870) << "the frame is the run's first real fix";
  const std::uint64_t routeId = route->Id();
  EXPECT_EQ(g.GetRouteGraph()->Id(), routeId);

  // The last routing-service route joins the graph only while it is the one on screen.
  const GeoPoint far{41.3900, 2.1800};
  g.lastGoodRouteGeoPoints = std::vector<GeoPoint>{far, OffsetMeters(far, 100, 0)};
  EXPECT_EQ(g.GetRouteGraph()->Id(), routeId) << "not an ORS route: its points do not count";
  g.LastRouteSource = RouteSource::Ors;
  const int edgesWithOrs = g.GetRouteGraph()->EdgeCount();
  EXPECT_NE(g.GetRouteGraph()->Id(), routeId);
  g.LastRouteSource = RouteSource::Local;
  EXPECT_EQ(g.GetRouteGraph()->EdgeCount(), edgesWithOrs - 1) << "rebuilt without it";

  GeoAnchorOrigin::ResetForNewRun();
  GeoAnchorOrigin::LatchIfNeeded(0, 0);
  EXPECT_DOUBLE_EQ(g.GetRouteGraph()->RefLat(), 41.3870) << "the frame never moves";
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

// A list's identity and length are compared as they are: the next list made
// (identity one higher) with 31 fewer streets must not pass for the old one.
TEST(RouteGuideGraphsTest, AnAreaReplacedByAShorterOneRightAwayRebuildsEveryGraph) {
  RouteGuideWorld w{{.startGps = false}};
  RouteGuideManager& g = w.AddGuide([](RouteGuideManager& m) { m.settings.strategy.useBakedStreetNetwork = false; });
  GeoAnchorOrigin::LatchIfNeeded(41.3870, 2.1700);
  ASSERT_NE(g.GetRouteGraph(), nullptr);  // its baked-leg list is made once, here
  const int routeEdgesWithoutArea = g.GetRouteGraph()->EdgeCount();
  g.ReplaceAreaStreetPolylines(ParallelStreets(40));
  ASSERT_EQ(g.GetZoneGraph()->EdgeCount(), 40);
  ASSERT_EQ(g.GetSnapGraph()->EdgeCount(), 40);
  ASSERT_EQ(g.GetRouteGraph()->EdgeCount(), routeEdgesWithoutArea + 40);
  g.ReplaceAreaStreetPolylines(ParallelStreets(9));
  EXPECT_EQ(g.GetZoneGraph()->EdgeCount(), 9);
  EXPECT_EQ(g.GetSnapGraph()->EdgeCount(), 9);
  EXPECT_EQ(g.GetRouteGraph()->EdgeCount(), routeEdgesWithoutArea + 9);
}

TEST(RouteGuideGraphsTest, SnapGraphFallsFromStreetsToTheLastRouteSkippingItsFirstLeg) {
  RouteGuideWorld w{{.startGps = false}};
  RouteGuideManager& g = w.AddGuide([](RouteGuideManager& m) { m.settings.strategy.useBakedStreetNetwork = false; });
  GeoAnchorOrigin::LatchIfNeeded(41.3870, 2.1700);
  const GeoPoint a{41.3870, 2.1700};
  g.lastGoodRouteGeoPoints = std::vector<GeoPoint>{a, OffsetMeters(a, 30, 0), OffsetMeters(a, 30, 80)};
  const LocalStreetGraph* snap = g.GetSnapGraph();
  ASSERT_NE(snap, nullptr);
  EXPECT_EQ(snap->EdgeCount(), 1) << "request point to first street is no street";
  g.ReplaceAreaStreetPolylines(AreaStreets());
  EXPECT_EQ(g.GetSnapGraph()->EdgeCount(), 2) << "downloaded streets win";
}

TEST(RouteGuideGraphsTest, SnapsTheAvatarOntoTheBakedNetworkAndKeepsItsStreet) {
  RouteGuideWorld w;
  RouteGuideManager& g = w.AddGuide();
  ASSERT_TRUE(BakedStreetNetwork::Available());
  EXPECT_EQ(g.GetSnapGraph(), g.GetNetworkGraph()) << "the baked network serves snapping";
  const GeoPolyline& street = BakedStreetNetwork::Polylines()[1];
  const GeoPoint mid{(street[0].lat + street[1].lat) / 2, (street[0].lon + street[1].lon) / 2};
  const GeoPoint off = OffsetMeters(mid, 3, 0);

  StickyEdge sticky;
  double lat = 0, lon = 0;
  float dist = 0;
  ASSERT_TRUE(g.TrySnapGeoToStreet(off.lat, off.lon, sticky, lat, lon, dist));
  EXPECT_GT(dist, 0);
  EXPECT_LT(dist, 3.5f);
  EXPECT_GE(sticky.edgeId, 0);
  const StickyEdge first = sticky;
  ASSERT_TRUE(g.TrySnapGeoToStreet(off.lat, off.lon, sticky, lat, lon, dist));
  EXPECT_EQ(sticky.edgeId, first.edgeId);

  // Beyond the snapping radius (held at 30..50 m from creation on) nothing snaps.
  EXPECT_FLOAT_EQ(g.settings.maxSnapToStreetMeters, 40);
  const GeoPoint sea{43.7250, 7.4300};
  EXPECT_FALSE(g.TrySnapGeoToStreet(sea.lat, sea.lon, sticky, lat, lon, dist));
  EXPECT_EQ(sticky.edgeId, -1);
  EXPECT_FLOAT_EQ(dist, -1);
  EXPECT_DOUBLE_EQ(lat, sea.lat) << "the input comes back unsnapped";
}

}  // namespace
}  // namespace kemu
