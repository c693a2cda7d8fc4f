// Which local source wins for each combination of street data, the limits each
// source applies, the rejoin's geometry, and the two pacing rules.
#include "game/routes/route_strategy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tests/game/routes/route_strategy_fixture.h"

namespace kemu {
namespace {

using test::Frame;
using test::Geo;
using test::GeoLine;
using test::GraphFromLines;
using test::LegAlong;
using test::SquareNetwork;
using test::StreetWorld;

// Runs RouteStrategy over small hand-built street layouts and checks which source answers, or that
// none does. A Scene bundles the street data, the settings and the service route already received;
// setup functions fill it, and the test turns it into inputs. The strategy is built from the
// settings at the point of each call, so a row's result follows from its own scene. The later
// tests call single parts directly: the baked leg, the rejoin path, the retry delay and the
// request spacing.
struct Scene {
  StreetWorld world;
  RouteStrategySettings settings;
  GeoPolyline base;
};

// Streets downloaded west of the network box, and the service route that
// runs through them into the box.
void ZoneWestOfTheBox(Scene& s) {
  // The main street runs along y = 500 from x = -600 to 200, crossing the box's west edge at x =
  // 0. The spur north from (-300, 500) gives a player at (-300, 560) a street to stand on.
  s.world.zoneGraph.emplace(GraphFromLines({{{-600, 500}, {-300, 500}, {200, 500}}, {{-300, 500}, {-300, 600}}}));
  for (int x = -500; x <= 800; x += 100) s.base.push_back(Geo(static_cast<float>(x), 500));
}

// A leg along x = 0 from (0, 0) to (0, 300), whose end lies 69 m from the target (0, 369).
void LegNorth(Scene& s) { s.world.legs.legs = {LegAlong({{0, 0}, {0, 300}}, "puerta", "museo")}; }

// The street runs past the target at (0, 369), so the merged graph can reach it where the leg
// stops at 300.
void MergedAlongTheLeg(Scene& s) { s.world.routeGraph.emplace(GraphFromLines({{{0, 0}, {0, 400}}})); }

// A U-shaped street: from (0, 0) up, across and down to (w, 0); 3.1 times w long.
void UShape(Scene& s, float w) {
  // The lines repeat their corner points, which lets them join into one street. With w = 100 the
  // walk is 105 + 100 + 105 = 310 m.
  s.world.routeGraph.emplace(
      GraphFromLines({{{0, 0}, {0, 1.05f * w}}, {{0, 1.05f * w}, {w, 1.05f * w}}, {{w, 1.05f * w}, {w, 0}}}));
}

struct OrderCase {
  const char* name;
  std::function<void(Scene&)> setup;
  GeoPoint player;
  GeoPoint target;
  // The source of the route now on screen. It matters when local-first routing is off, because a
  // route from the service is then a reason to try the merged graph.
  RouteSource lastRouteSource;
  RouteSource expected;  // Ninguna = no local route: the routing service is asked
};

TEST(RouteStrategyTest, TryLocalRouteDecisionOrderTable) {
  using enum RouteSource;
  const auto network = [](Scene& s) { s.world.UseNetwork(SquareNetwork()); };
  const OrderCase cases[] = {
      {"network joins two covered ends", network, Geo(200, 510), Geo(800, 490), Ninguna, Network},
      {"covered ends the network cannot snap: nothing else is tried",
       [&](Scene& s) {
         // Both ends lie in the box, but (800, 700) is 200 m from the nearest network street. The
         // leg ends 10 m from the target and the merged street touches both ends, so either could
         // serve if it were asked.
         network(s);
         s.world.legs.legs = {LegAlong({{200, 510}, {800, 690}}, "a", "b")};
         s.world.routeGraph.emplace(GraphFromLines({{{200, 510}, {800, 700}}}));
       },
       Geo(200, 510), Geo(800, 700), Ors, Ninguna},
      {"covered ends the network cannot snap, with a service route and zone streets: no rejoin either",
       [&](Scene& s) {
         // This row has what a rejoin needs, zone streets and a service route, and still gets
         // none: the box covering both ends settles it first.
         network(s);
         s.world.zoneGraph.emplace(GraphFromLines({{{200, 510}, {800, 700}}}));
         s.world.routeGraph.emplace(GraphFromLines({{{200, 510}, {800, 700}}}));
         s.base = GeoLine({{200, 510}, {500, 605}, {800, 700}});
       },
       Geo(200, 510), Geo(800, 700), Ors, Ninguna},
      {"outside the box with a service route and zone streets: rejoin",
       [&](Scene& s) {
         network(s);
         ZoneWestOfTheBox(s);
       },
       Geo(-300, 560), Geo(800, 490), Ors, Rejoin},
      {"outside the box without a service route: no leg is tried",
       [&](Scene& s) {
         // The leg starts at the player and ends at the target, so distance cannot be what rules
         // it out. The next row uses the same leg with the network off and gets it.
         network(s);
         s.world.zoneGraph.emplace(GraphFromLines({{{-300, 500}, {-300, 900}}}));
         s.world.legs.legs = {LegAlong({{-300, 530}, {-300, 800}}, "a", "b")};
       },
       Geo(-300, 530), Geo(-300, 800), Ninguna, Ninguna},
      {"network switched off: that same leg serves",
       [&](Scene& s) {
         network(s);
         // With the network off, the box no longer decides which sources are tried.
         s.settings.useBakedStreetNetwork = false;
         s.world.legs.legs = {LegAlong({{-300, 530}, {-300, 800}}, "a", "b")};
       },
       Geo(-300, 530), Geo(-300, 800), Ninguna, Baked},
      {"leg 59 m from the player, ending 69 m from the target", LegNorth, Geo(59, 100), Geo(0, 369), Ninguna, Baked},
      {"leg 61 m from the player is not used", LegNorth, Geo(61, 100), Geo(0, 369), Ninguna, Ninguna},
      {"leg 61 m away, merged graph serves",
       [](Scene& s) {
         LegNorth(s);
         MergedAlongTheLeg(s);
       },
       Geo(61, 100), Geo(0, 369), Ninguna, Local},
      {"merged graph off without a reason to try it",
       [](Scene& s) {
         MergedAlongTheLeg(s);
         // Network as the last source is no reason to use the merged graph. The next two rows each
         // add one reason, a service route on screen and a cached route for the target, and get
         // Local.
         s.settings.localFirstRouting = false;
       },
       Geo(20, 100), Geo(0, 369), Network, Ninguna},
      {"merged graph off, but the route on screen came from the service",
       [](Scene& s) {
         MergedAlongTheLeg(s);
         s.settings.localFirstRouting = false;
       },
       Geo(20, 100), Geo(0, 369), Ors, Local},
      {"merged graph off, but the target has a cached route",
       [](Scene& s) {
         MergedAlongTheLeg(s);
         s.settings.localFirstRouting = false;
         s.world.targetCache = GeoLine({{0, 0}, {0, 369}});
       },
       Geo(20, 100), Geo(0, 369), Ninguna, Local},
      {"3.1 x a 100 m straight distance is accepted", [](Scene& s) { UShape(s, 100); }, Geo(0, 0), Geo(100, 0), Ninguna,
       Local},
      {"3.1 x a 1 km straight distance is rejected", [](Scene& s) { UShape(s, 1000); }, Geo(0, 0), Geo(1000, 0),
       Ninguna, Ninguna},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from an empty scene, since the setups only add to what they find.
    Scene s;
    c.setup(s);
    RouteStrategyInputs in = s.world.Inputs(c.player, c.target);
    // Inputs() fills in neither the last source nor the cache flag, so both are set here. The flag
    // is taken from the same cache that the loader returns, which keeps the two in agreement.
    in.lastRouteSource = c.lastRouteSource;
    in.hasRouteCacheForCurrentTarget = s.world.targetCache.has_value();
    const auto d = RouteStrategy(s.settings).TryLocalRoute(in, s.base, Local);
    // No decision is read as Ninguna, so one comparison covers both outcomes.
    ASSERT_EQ(d ? d->source : RouteSource::Ninguna, c.expected);
    if (!d) continue;
    EXPECT_EQ(d->action, RouteAction::Adoptar);
    ASSERT_GE(d->points.size(), 2u);
    // Duration is distance at 1.3 m/s: 390 m gives 300 s.
    EXPECT_NEAR(d->durationSeconds, d->distanceMeters / 1.3f, 0.01f);
    EXPECT_EQ(d->events, (std::vector<RouteEvent>{{RouteEvent::Kind::Calculated, ""}}));
    EXPECT_NE(d->detail.find("Peticiones ORS hoy: 4"), std::string::npos) << d->detail;
    // The last point may miss the target. In the rejoin row the service route stops at (800, 500),
    // 10 m from (800, 490).
    EXPECT_LT(HaversineMeters(d->points.back(), c.target), 75.0f);
  }
}

TEST(RouteStrategyTest, BakedLegAfterAFailureServesUpTo300Metres) {
  Scene s;
  LegNorth(s);
  const struct {
    float playerX;
    bool anyDistance;
    bool used;
  } cases[] = {{61, false, false}, {61, true, true}, {290, true, true}, {310, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "player " << c.playerX << " m away, anyDistance " << c.anyDistance);
    const auto d =
        RouteStrategy(s.settings).TryBakedLeg(s.world.Inputs(Geo(c.playerX, 100), Geo(0, 369)), c.anyDistance);
    ASSERT_EQ(d.has_value(), c.used);
    if (!d) continue;
    // The player's projection on the leg, the leg's later points, then the target.
    ASSERT_EQ(d->points.size(), 3u);
    // The leg's first point, (0, 0), lies behind the player and is cut off. What remains is (0,
    // 100), (0, 300) and the target.
    EXPECT_LT(HaversineMeters(d->points[0], Geo(0, 100)), 1.0f);
    EXPECT_EQ(d->points[2], Geo(0, 369));
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(d->detail.rfind("Ruta por calles HORNEADA (puerta -> museo, 0 peticiones). Puntos: 3.", 0), 0u)
        << d->detail;
  }
}

TEST(RouteStrategyTest, RejoinLeadsForwardOntoTheServiceRouteThroughZoneStreets) {
  // The service route runs east along y = 0; the player stands 60 m north of
  // it on a side street that meets it at x = 0.
  LocalStreetGraph zone = GraphFromLines({{{-500, 0}, {0, 0}, {500, 0}}, {{0, 0}, {0, 100}}});
  GeoPolyline base;
  for (int x = -500; x <= 1000; x += 50) base.push_back(Geo(static_cast<float>(x), 0));

  // The last argument is the snap distance in metres. The side street meets the route at (0, 0),
  // well within 40 m.
  const GeoPolyline route = RouteStrategy::RejoinPath(zone, Geo(0, 60), base, 40);
  ASSERT_GE(route.size(), 3u);
  EXPECT_LT(HaversineMeters(route[0], Geo(0, 60)), 0.5f);
  EXPECT_LT(HaversineMeters(route[1], Geo(0, 0)), 0.5f) << "down the side street";
  EXPECT_EQ(route.back(), base.back());
  for (const GeoPoint& p : route) EXPECT_GE(Frame().ToLocal(p).x, -0.5f) << "never back along the route";
  // 60 m to the route and 1000 m along it.
  EXPECT_NEAR(PolylineLengthMeters(route), 60 + 1000, 3);

  // No zone street comes within the snap of the route: no rejoin.
  LocalStreetGraph apart = GraphFromLines({{{0, 120}, {0, 200}}});
  // The nearest zone point, (0, 120), is 120 m from the route, three times the snap.
  EXPECT_TRUE(RouteStrategy::RejoinPath(apart, Geo(0, 150), base, 40).empty());
}

TEST(RouteStrategyTest, RejoinRejectsADetourEvenWhenItWouldBeCheapest) {
  // The point 40 m ahead is reached only by a 500 m loop south (straight: 72 m);
  // the other way reaches the route 600 m on, walking 1540 m (straight: 603 m).
  // The loop's total would be lower, but it detours past the limit.
  LocalStreetGraph zone = GraphFromLines({{{0, 60}, {-100, 60}, {-100, -100}, {40, -100}, {40, 0}},
                                          {{0, 60}, {0, 500}, {600, 500}, {600, 0}},
                                          {{600, 0}, {1000, 0}}});
  GeoPolyline base;
  for (int x = 0; x <= 1000; x += 50) base.push_back(Geo(static_cast<float>(x), 0));
  // The loop would total 500 + 960 = 1460 m and the northern way 1540 + 400 = 1940 m. The loop
  // walks about 6.9 times its straight distance, the northern way about 2.6 times.
  const GeoPolyline route = RouteStrategy::RejoinPath(zone, Geo(0, 60), base, 40);
  // This must be fatal, because back() on an empty route below would be undefined.
  ASSERT_FALSE(route.empty());
  float northMost = 0;
  for (const GeoPoint& p : route) {
    EXPECT_GT(Frame().ToLocal(p).y, -1.0f) << "the loop is never taken";
    northMost = std::max(northMost, Frame().ToLocal(p).y);
  }
  EXPECT_NEAR(northMost, 500, 1);
  EXPECT_EQ(route.back(), base.back());
}

TEST(RouteStrategyTest, RetryDelayDoublesToTheCap) {
  RouteStrategySettings s;
  // The fifth value would be 8 x 16 = 128, which the cap cuts to 120.
  const float defaults[] = {8, 16, 32, 64, 120, 120, 120, 120};
  for (int failures = 0; failures < 8; ++failures) {
    SCOPED_TRACE(failures);
    EXPECT_FLOAT_EQ(RouteStrategy(s).CurrentRetryDelay(failures), defaults[failures]);
  }
  EXPECT_FLOAT_EQ(RouteStrategy(s).CurrentRetryDelay(-3), 8) << "a negative count counts as none";
  s.recalculateInterval = 0.2f;  // the base never drops below 1 s
  s.maxRetryBackoffSeconds = 1000;
  // Nine doublings would give 512 s, still under the cap of 1000, so it is the exponent limit that
  // yields 64.
  EXPECT_FLOAT_EQ(RouteStrategy(s).CurrentRetryDelay(9), 64) << "the exponent stops at 6";
  s.maxRetryBackoffSeconds = 0;  // a cap below the base leaves the base
  EXPECT_FLOAT_EQ(RouteStrategy(s).CurrentRetryDelay(3), 1);
}

TEST(RouteStrategyTest, RequestSpacingGrowsWithDistance) {
  RouteStrategySettings s;
  const GeoPoint here = Geo(0, 0);
  const struct {
    const char* name;
    bool withPlayer;
    double km;  // target due north
    float minSeconds;
    float expected;
  } cases[] = {
      {"target 1 km away", true, 1, 45, 45},
      {"target 5 km away", true, 5, 45, 150},
      {"target 20 km away", true, 20, 45, 300},
      {"no player position", false, 5, 45, 45},
      {"spacing set below the 5 s floor", true, 0.1, 1, 5},
      {"spacing set above the 300 s cap", true, 20, 400, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.minSecondsBetweenRouteRequests = c.minSeconds;
    // Metres become degrees of latitude by dividing by the length of one degree. Going due north
    // avoids the longitude scale, which changes with latitude.
    const GeoPoint target{here.lat + c.km * 1000.0 / (kEarthRadiusMeters * M_PI / 180.0), here.lon};
    const auto player = c.withPlayer ? std::optional<GeoPoint>(here) : std::nullopt;
    EXPECT_NEAR(RouteStrategy(s).MinSecondsBetweenOrsRequestsNow(player, target), c.expected, 0.05);
  }
}

}  // namespace
}  // namespace kemu
