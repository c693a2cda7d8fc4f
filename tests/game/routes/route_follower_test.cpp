// Following the adopted route without an engine: the off-route threshold of
// each source and its spell, and the read-outs of distance, time and heading.
#include "game/routes/route_follower.h"

#include <gtest/gtest.h>

#include "game/routes/route_geometry.h"
#include "tests/support/route_guide_world.h"

namespace kemu {
namespace {

using test::OffsetMeters;

// Tests lay routes out from here with OffsetMeters(origin, metres north, metres east), so expected
// distances can be read straight from the arguments.
const GeoPoint kStart{43.7303, 7.4228};

// Builds an Adoptar decision with just the fields these tests vary. usedFallback keeps its
// default, so the fallback test has to set it itself.
RouteDecision Decision(GeoPolyline points, RouteSource source, float distance, float duration) {
  RouteDecision d;
  d.action = RouteAction::Adoptar;
  d.points = std::move(points);
  d.source = source;
  d.distanceMeters = distance;
  d.durationSeconds = duration;
  return d;
}

// The route runs 300 m due east and the player stands beside its middle, so the distance to the
// route is exactly the northward offset and no end point interferes.
TEST(RouteFollowerTest, OffRouteThresholdDependsOnWhereTheRouteCameFrom) {
  struct Case {
    const char* name;
    RouteSource source;
    bool rejoinable;
    double offMeters;
    bool off;
  };
  // 20 m lies between the two limits of 14 and 25 m, so it tells which one was chosen. 15 m does
  // the same for a rejoined route, and 25 m itself still counts as on the route.
  const Case cases[] = {
      {"network route, 20 m", RouteSource::Network, false, 20, true},
      {"service route without area streets, 20 m", RouteSource::Ors, false, 20, false},
      {"service route, exactly 25 m", RouteSource::Ors, false, 25, false},
      {"service route, 26 m", RouteSource::Ors, false, 26, true},
      {"service route rejoinable over area streets, 20 m", RouteSource::Ors, true, 20, true},
      {"rejoined route, 15 m", RouteSource::Rejoin, false, 15, true},
  };
  const GeoPolyline east{kStart, OffsetMeters(kStart, 0, 300)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouteFollower f;
    f.Adopt(Decision(east, c.source, 300, 230));
    const GeoPoint player = OffsetMeters(kStart, c.offMeters, 150);
    f.ShowVisibleRoute(player, player, 6);
    EXPECT_NEAR(f.lastDeviationMeters(), c.offMeters, 0.01);
    const float threshold = f.DeviationThresholdMeters(25, 14, c.rejoinable);
    // This is the first call after Adopt, so a spell can start here but not yet be confirmed.
    // Anything other than EnRuta therefore counts as off.
    EXPECT_EQ(f.TrackDeviation(10, threshold, 1.2f) != RouteFollower::Desvio::EnRuta, c.off);
    EXPECT_EQ(f.deviationSince() >= 0, c.off);
  }
}

TEST(RouteFollowerTest, AnOffRouteSpellIsConfirmedAfterItsTimeAndEndsBackOnTheRoute) {
  RouteFollower f;
  f.Adopt(Decision({kStart, OffsetMeters(kStart, 0, 300)}, RouteSource::Ors, 300, 230));
  const GeoPoint off = OffsetMeters(kStart, 30, 100);
  // The deviation is measured while the visible route is worked out, so this call has to come
  // before TrackDeviation, which judges the last measured value.
  f.ShowVisibleRoute(off, off, 6);
  EXPECT_EQ(f.TrackDeviation(5.0, 25, 1.2f), RouteFollower::Desvio::Fuera);
  // 6.0 - 5.0 = 1.0 s is short of the 1.2 s confirm time; 1.25 s on the next call is past it.
  EXPECT_EQ(f.TrackDeviation(6.0, 25, 1.2f), RouteFollower::Desvio::Fuera);
  EXPECT_EQ(f.TrackDeviation(6.25, 25, 1.2f), RouteFollower::Desvio::Confirmado);
  EXPECT_DOUBLE_EQ(f.deviationSince(), 5.0) << "the spell keeps its start";
  f.ShowVisibleRoute(kStart, kStart, 6);
  EXPECT_EQ(f.TrackDeviation(7, 25, 1.2f), RouteFollower::Desvio::EnRuta);
  // A negative start means that no spell is running, so a later deviation is timed afresh.
  EXPECT_EQ(f.deviationSince(), -1);
}

TEST(RouteFollowerTest, DistanceDurationAndHeadingReadOuts) {
  // 1000 m north in four legs; the displayed position stands 750 m along.
  GeoPolyline north;
  for (int i = 0; i <= 4; ++i) north.push_back(OffsetMeters(kStart, 250.0 * i, 0));
  RouteFollower f;
  f.Adopt(Decision(north, RouteSource::Ors, 1000, 600));
  EXPECT_FLOAT_EQ(f.GetRouteDistanceMeters(), 1000) << "the whole route until the remaining part is measured";
  EXPECT_FLOAT_EQ(f.GetRouteDurationSeconds(), 600);
  const GeoPoint along = OffsetMeters(kStart, 750, 0);
  f.ShowVisibleRoute(along, along, 6);
  const float remaining = f.remainingRouteMeters();
  EXPECT_NEAR(remaining, 250, 0.5) << "haversine metres, a little shorter than the flat ones";
  // Once a remaining length has been measured it replaces the adopted total in the read-out.
  EXPECT_FLOAT_EQ(f.GetRouteDistanceMeters(), remaining);
  EXPECT_NEAR(f.GetRouteDurationSeconds(), 150, 0.3);
  // Time shrinks in proportion to distance: 600 s * 250 / 1000 is about 150 s.
  EXPECT_FLOAT_EQ(f.GetRouteDurationSeconds(), 600 * remaining / 1000);
  f.Adopt(Decision(north, RouteSource::Ors, 1000, -1));
  // The negative duration passes through as it is instead of being scaled by the remaining share.
  EXPECT_FLOAT_EQ(f.GetRouteDurationSeconds(), -1) << "no known duration";

  GeoPoint from, to;
  RouteFollower ten;
  ten.Adopt(Decision({kStart, OffsetMeters(kStart, 10, 0)}, RouteSource::Network, 10, 8));
  // Without a player position the route is still shown, which the heading read-out needs.
  ten.ShowVisibleRoute(std::nullopt, std::nullopt, 6);
  // Looking 20 m ahead on a 10 m route stops at its last point, while 5 m ahead is interpolated
  // inside the segment.
  EXPECT_TRUE(ten.TryGetRouteHeading(20, from, to));
  EXPECT_DOUBLE_EQ(to.lat, ten.lastVisibleRoute()->back().lat);
  EXPECT_TRUE(ten.TryGetRouteHeading(5, from, to));
  EXPECT_NEAR(HaversineMeters(from, to), 5, 0.01);
  RouteFollower half;
  half.Adopt(Decision({kStart, OffsetMeters(kStart, 0.5, 0)}, RouteSource::Network, 0.5f, 0.4f));
  half.ShowVisibleRoute(std::nullopt, std::nullopt, 6);
  // Half a metre of route is too short to give a direction, so the call fails rather than
  // returning a noisy one.
  EXPECT_FALSE(half.TryGetRouteHeading(20, from, to));
}

TEST(RouteFollowerTest, TheFallbackIsShownFromThePlayerAndNeverCountsAsOffTheRoute) {
  RouteFollower f;
  RouteDecision line = Decision({kStart, OffsetMeters(kStart, 500, 0)}, RouteSource::Fallback, 500, -1);
  line.usedFallback = true;
  f.Adopt(line);
  EXPECT_TRUE(f.NoRealRouteDrawn());
  const GeoPoint aside = OffsetMeters(kStart, 100, 80);
  EXPECT_TRUE(f.ShowVisibleRoute(aside, aside, 6));
  // The adopted start is replaced by the player, leaving a straight line to the end. Its deviation
  // is 0 by construction, so it cannot start an off-route spell.
  EXPECT_EQ(f.visibleRoute(), (GeoPolyline{aside, OffsetMeters(kStart, 500, 0)}));
  EXPECT_EQ(f.lastDeviationMeters(), 0);
  EXPECT_FALSE(f.ShowVisibleRoute(aside, aside, 6)) << "the same route as last shown";
}

}  // namespace
}  // namespace kemu
