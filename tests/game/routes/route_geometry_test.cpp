/*
 * Checks the route distance and projection helpers against values worked out by hand. Great-circle
 * lengths are compared with arcs of a 6371 km sphere, while nearness and projection work on the
 * segments of a polyline. Polylines with fewer than two points have no segment, and each polyline
 * helper has its own answer for them.
 */
#include "game/routes/route_geometry.h"

#include <gtest/gtest.h>

namespace kemu {
namespace {

TEST(RouteGeometryTest, HaversineMetersUsesTheMeanEarthRadius) {
  // One degree along a meridian is R * pi / 180.
  EXPECT_NEAR(HaversineMeters({43, 7}, {44, 7}), 6371000.0 * 3.14159265358979 / 180, 0.01);
  EXPECT_NEAR(HaversineMeters({0, 0}, {0, 1}), 111194.93f, 0.01);
  EXPECT_EQ(HaversineMeters({43.73, 7.42}, {43.73, 7.42}), 0.0f);
  // Opposite points give half the circumference, about 20,015,087 m; the tolerance grows with the
  // size of the value.
  EXPECT_NEAR(HaversineMeters({0, 0}, {0, 180}), 6371000.0 * 3.14159265358979, 1);
}

TEST(RouteGeometryTest, PolylineLengthMetersSumsTheHaversineSteps) {
  // -1 means that there is no length, which keeps it apart from a real length of 0.
  EXPECT_EQ(PolylineLengthMeters({}), -1.0f);
  const std::vector<GeoPoint> one = {{43.73, 7.42}};
  EXPECT_EQ(PolylineLengthMeters(one), -1.0f);
  const std::vector<GeoPoint> line = {{43.73, 7.42}, {43.731, 7.42}, {43.731, 7.421}};
  EXPECT_NEAR(PolylineLengthMeters(line),
              HaversineMeters({43.73, 7.42}, {43.731, 7.42}) + HaversineMeters({43.731, 7.42}, {43.731, 7.421}), 1e-3);
}

TEST(RouteGeometryTest, CercaDePolilineaTable) {
  const std::vector<GeoPoint> street = {{43.730, 7.420}, {43.730, 7.422}};  // east-west, ~160 m
  const double tenMetresNorth = 10 / 111320.0;
  struct Case {
    const char* name;
    double lat, lon;
    float metros;
    bool near;
  };
  // The offset is about 10 m, so 9.5 and 10.5 bracket it. The point past the end is some 40 m out
  // and fails at 30 m, because distance is taken to the segment and not to its endless line. A
  // radius of 0 still accepts an exact hit.
  const std::vector<Case> cases = {
      {"beside the middle", 43.730 + tenMetresNorth, 7.421, 10.5f, true},
      {"just too far", 43.730 + tenMetresNorth, 7.421, 9.5f, false},
      {"past the end", 43.730, 7.4225, 30, false},
      {"on an end point", 43.730, 7.422, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CercaDePolilinea(street, {c.lat, c.lon}, c.metros), c.near);
  }
  const std::vector<GeoPoint> one = {{43.730, 7.420}};
  EXPECT_FALSE(CercaDePolilinea(one, {43.730, 7.420}, 100));
}

TEST(RouteGeometryTest, ProjectOnBakedPolylinePicksTheFirstClosestSegment) {
  // Out along a street and back on the same street: both segments are equally close.
  const std::vector<GeoPoint> leg = {{43.730, 7.420}, {43.730, 7.422}, {43.730, 7.420}, {43.731, 7.420}};
  // Along the street, 0.0015 / 0.002 = 0.75. Segment 1 is just as close at t = 0.25, so a tie must
  // keep the earlier segment.
  const BakedPolylineProjection p = ProjectOnBakedPolyline(leg, {43.7301, 7.4215});
  EXPECT_EQ(p.segment, 0);
  EXPECT_NEAR(p.t, 0.75, 1e-9);
  EXPECT_NEAR(p.distMeters, 0.0001 * 110574, 1e-6);
  const BakedPolylineProjection up = ProjectOnBakedPolyline(leg, {43.7305, 7.4199});
  EXPECT_EQ(up.segment, 2);
  EXPECT_NEAR(up.t, 0.5, 1e-9);

  const std::vector<GeoPoint> one = {{43.730, 7.420}};
  const BakedPolylineProjection none = ProjectOnBakedPolyline(one, {43.730, 7.420});
  EXPECT_EQ(none.segment, 0);
  EXPECT_EQ(none.t, 0);
  // The largest double stands for nothing measured, so any real distance compares as closer.
  EXPECT_EQ(none.distMeters, std::numeric_limits<double>::max());
}

}  // namespace
}  // namespace kemu
