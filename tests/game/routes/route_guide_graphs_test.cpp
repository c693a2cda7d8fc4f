/*
 * Checks that a position near a street is moved onto the street graph and one far from it is left
 * alone. The caller owns the StickyEdge and passes it to each call, which is how the previous edge
 * is remembered between snaps.
 */
#include <gtest/gtest.h>

#include "game/routes/baked_street_network.h"
#include "game/routes/route_guide_manager.h"
#include "tests/support/route_guide_world.h"

namespace kemu {
namespace {

using test::OffsetMeters;
using test::RouteGuideWorld;

TEST(RouteGuideGraphsTest, SnapsTheAvatarOntoTheBakedNetworkAndKeepsItsStreet) {
  RouteGuideWorld w;
  RouteGuideManager& g = w.AddGuide();
  ASSERT_TRUE(BakedStreetNetwork::Available());
  EXPECT_EQ(g.GetSnapGraph(), g.GetNetworkGraph()) << "the baked network serves snapping";
  const GeoPolyline& street = BakedStreetNetwork::Polylines()[1];
  // The middle of a segment keeps the test point away from the junctions at its ends, where
  // several edges could be equally near.
  const GeoPoint mid{(street[0].lat + street[1].lat) / 2, (street[0].lon + street[1].lon) / 2};
  const GeoPoint off = OffsetMeters(mid, 3, 0);

  StickyEdge sticky;
  double lat = 0, lon = 0;
  float dist = 0;
  ASSERT_TRUE(g.TrySnapGeoToStreet(off.lat, off.lon, sticky, lat, lon, dist));
  EXPECT_GT(dist, 0);
  // The chosen street is 3 m away, so the nearest one cannot be farther; the extra half metre
  // absorbs the conversion to metres.
  EXPECT_LT(dist, 3.5f);
  EXPECT_GE(sticky.edgeId, 0);
  const StickyEdge first = sticky;
  ASSERT_TRUE(g.TrySnapGeoToStreet(off.lat, off.lon, sticky, lat, lon, dist));
  EXPECT_EQ(sticky.edgeId, first.edgeId);

  // Beyond the snapping radius (held at 30..50 m from creation on) nothing snaps.
  EXPECT_FLOAT_EQ(g.settings.maxSnapToStreetMeters, 40);
  const GeoPoint sea{43.7250, 7.4300};
  EXPECT_FALSE(g.TrySnapGeoToStreet(sea.lat, sea.lon, sticky, lat, lon, dist));
  // A failed snap also clears the remembered edge, so the next one starts without a preference.
  EXPECT_EQ(sticky.edgeId, -1);
  EXPECT_FLOAT_EQ(dist, -1);
  EXPECT_DOUBLE_EQ(lat, sea.lat) << "the input comes back unsnapped";
}

}  // namespace
}  // namespace kemu
