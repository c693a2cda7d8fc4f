/*
 * Runs the guide step by step in a simulated world, with a loopback server standing in for the
 * routing service. Many tests first let that server answer one route and then make the service
 * refuse connections, so the followed route stays known and later requests show up as entries in
 * the world's error list. From there they move the avatar, the clock or the map view, step the
 * world and read what the guide did: retries, matching, drawing, arrival and heading.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/line_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/core/ui_strings.h"
#include "game/dialogue/character_dialogue_so.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/routes/route_geometry.h"
#include "game/routes/route_guide_manager.h"
#include "tests/support/route_guide_world.h"
#include "tools/loopback/loopback_server.h"

namespace kemu {
namespace {

using test::OffsetMeters;
using test::RouteGuideWorld;

const GeoPoint kStart{RouteGuideWorld::kPlayerLat, RouteGuideWorld::kPlayerLon};

// No local source serves: no baked network, legs or merged graph.
void NoLocalRoutes(RouteGuideManager& m) {
  // With these three switches off a route can come from the service alone, so a local result
  // cannot replace the one under test.
  m.settings.strategy.useBakedStreetNetwork = false;
  m.settings.strategy.useBakedLegs = false;
  m.settings.strategy.localFirstRouting = false;
}

// Copies the guide's read-only view, so the result can be compared with a polyline and outlives
// later changes to the route.
GeoPolyline Route(const RouteGuideManager& g) {
  const std::span<const GeoPoint> route = g.RouteGeoPointsReadOnly();
  return {route.begin(), route.end()};
}

// A guide without local sources following `route` as the routing service at
// `server` answered it; later requests go to a service that refuses every
// connection.
RouteGuideManager& FollowingServiceRoute(RouteGuideWorld& w, loopback::LoopbackServer& server,
                                         const GeoPolyline& route) {
  // The answer has to be registered before StartRoute sends its request. Its distance is measured
  // from the same points, so length and geometry agree.
  server.Reply("POST", test::kOrsAnswerPath,
               {.body = test::OrsAnswerWith(route, PolylineLengthMeters(route), 300),
                .contentType = "application/json",
                .headers = {{"Connection", "close"}}});
  RouteGuideManager& g = w.AddGuide([&](RouteGuideManager& m) {
    NoLocalRoutes(m);
    RouteGuideWorld::UseRoutingService(m, server.url("/ors"));
  });
  w.Step();
  g.StartRoute();
  EXPECT_TRUE(w.StepUntil([&] { return !g.IsCalculating() && g.LastRouteSource() == RouteSource::Ors; }, 20));
  // Checks that the service's points arrive unchanged, since the tests derive their distances from
  // them.
  EXPECT_EQ(Route(g), route);
  // Refusing starts after the route has been adopted, so the guide keeps a real route while every
  // later request fails. The errors are then cleared so that each test counts from zero.
  w.RefuseRoutingService(g);
  w.errors.clear();
  return g;
}

std::vector<GeoPoint> EastRoute() { return {kStart, OffsetMeters(kStart, 0, 300)}; }

TEST(RouteGuideLoopTest, OffTheRouteForTheConfirmTimeTriesLocallyThenTheServiceAfterItsSpacing) {
  loopback::LoopbackServer server;
  RouteGuideWorld w;
  RouteGuideManager& g = FollowingServiceRoute(w, server, EastRoute());
  w.StepFor(2);  // the start's own local attempt is past the local spacing
  const double localBefore = g.lastLocalRouteAttempt();
  // 30 m north of an eastbound route is beyond the 25 m limit of a service route.
  w.MoveAvatar(OffsetMeters(kStart, 30, 100));
  w.Step(0.1);
  const double offSince = w.Now();
  // The spell starts on the very step that first sees the avatar away from the route.
  EXPECT_DOUBLE_EQ(g.deviationSince(), offSince);
  EXPECT_NEAR(g.lastDeviationMeters(), 30, 0.01);
  // Ten steps of 0.1 s make 1.0 s, below the confirm time; the two steps further down reach 1.2 s.
  for (int i = 0; i < 10; ++i) w.Step(0.1);
  EXPECT_NEAR(w.Now() - offSince, 1.0, 1e-9);
  EXPECT_EQ(g.lastLocalRouteAttempt(), localBefore) << "1.0 s off the route: nothing yet";
  w.Step(0.1);
  w.Step(0.1);
  EXPECT_DOUBLE_EQ(g.lastLocalRouteAttempt(), w.Now()) << "1.2 s: a local route is tried";
  EXPECT_TRUE(w.errors.empty()) << "the service waits for its spacing";

  // The spacing runs from the last request, not from the moment the avatar left the route, so time
  // already spent following counts towards the 45 s.
  const double requested = g.lastRecalcTime();
  while (w.Now() - requested < 44) w.Step(0.5);
  EXPECT_TRUE(w.errors.empty());
  while (w.Now() - requested < 45.2) w.Step(0.1);
  EXPECT_EQ(w.errors.size(), 1u) << "one request once 45 s have passed";
  EXPECT_EQ(Route(g), EastRoute()) << "the first failure keeps the last real route";
}

// The thresholds of every source are the follower's (route_follower_test);
// here the guide tells a service route it could rejoin from one it could not.
TEST(RouteGuideLoopTest, OffRouteThresholdDependsOnWhereTheRouteCameFrom) {
  struct Case {
    const char* name;
    bool areaStreets;
    double offMeters;
    bool off;
  };
  const Case cases[] = {
      {"service route without area streets, 20 m", false, 20, false},
      {"service route, exactly 25 m", false, 25, false},
      {"service route, 26 m", false, 26, true},
      {"service route rejoinable over area streets, 20 m", true, 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loopback::LoopbackServer server;
    RouteGuideWorld w;
    // The streets must be stored before the guide is created, because it loads them then. This one
    // starts at the route's first point, which gives the guide a zone graph to rejoin over and so
    // the stricter threshold.
    if (c.areaStreets) w.StoreAreaStreets({{kStart, OffsetMeters(kStart, 100, 0)}});
    RouteGuideManager& g = FollowingServiceRoute(w, server, EastRoute());
    ASSERT_EQ(g.baseRouteGeo(), EastRoute()) << "the answered route is the rejoin's base";
    ASSERT_EQ(g.GetZoneGraph() != nullptr, c.areaStreets);
    w.MoveAvatar(OffsetMeters(kStart, c.offMeters, 150));
    w.Step();
    w.Step();
    EXPECT_NEAR(g.lastDeviationMeters(), c.offMeters, 0.01);
    // 20 m appears both with and without area streets, so the differing result can only come from
    // the streets.
    EXPECT_EQ(g.deviationSince() >= 0, c.off);
  }
}

TEST(RouteGuideLoopTest, WaitingRouteRetriesArePacedByTheBackOffAlsoOnGpsTicks) {
  // GPS is held back so that StartRoute runs before any position is known, which is the first of
  // the two errors expected below.
  RouteGuideWorld w{{.startGps = false}};
  RouteGuideManager& g = w.AddGuide([&w](RouteGuideManager& m) {
    NoLocalRoutes(m);
    w.RefuseRoutingService(m);
  });
  w.Step();
  g.StartRoute();
  ASSERT_EQ(w.errors, (std::vector<std::string>{UIStrings::Get("ruta.err_sin_gps")})) << "started before the first fix";
  ASSERT_TRUE(w.StepUntil([&] { return w.errors.size() == 2; }, 40)) << "the first real fix retries at once";
  EXPECT_EQ(g.LastRouteSource(), RouteSource::Esperando);
  // Waiting for the service counts as a fallback, so the guide does not pass it off as a real
  // route.
  EXPECT_TRUE(g.LastRouteUsedFallback());
  const double firstFailure = w.Now();

  // The service keeps failing: asked again after 16, 32 and 64 s, not on every 1 s GPS tick.
  w.StepFor(119);
  // The retries come 16, 48 and 112 s after the first failure, all within the 119 s. The next
  // would be due 120 s after the third, far outside the window.
  EXPECT_EQ(w.errors.size(), 2u + 3u);
  // The first failed request and three retries make four; the start without GPS is not counted as
  // a route failure.
  EXPECT_EQ(g.consecutiveRouteFailures(), 4);
  EXPECT_NEAR(g.lastRecalcTime() - firstFailure, 16 + 32 + 64, 0.2);
  // Doubling 64 would give 128 s, but the delay is held at 120.
  EXPECT_FLOAT_EQ(g.CurrentRetryDelay(), 120);
  EXPECT_TRUE(g.IsRouteActive());
}

TEST(RouteGuideLoopTest, NearestSegmentPrefersTheSegmentAheadOnARouteThatDoublesBack) {
  // East 100 m, north 20 m, back west 100 m.
  const std::vector<GeoPoint> route{kStart, OffsetMeters(kStart, 0, 100), OffsetMeters(kStart, 20, 100),
                                    OffsetMeters(kStart, 20, 0)};
  const GeoPoint between = OffsetMeters(kStart, 9, 50);  // 9 m from the way out, 11 m from the way back
  // With progress 0 no segment is behind, so plain distance decides and 9 m beats 11 m.
  EXPECT_EQ(RouteGuideManager::NearestRouteSegment(route, between.lat, between.lon, 0).segment, 0);
  // Segment 0 lies two behind the progress, so it scores 9 + 2 * 4 = 17 against 11 for segment 2.
  // This keeps the match from jumping back to the way out.
  EXPECT_EQ(RouteGuideManager::NearestRouteSegment(route, between.lat, between.lon, 2).segment, 2)
      << "each segment behind the progress costs 4 m";
  const RouteFollower::RouteMatch d = RouteGuideManager::DistanceToRouteMeters(route, between.lat, between.lon, 0);
  EXPECT_EQ(d.segment, 0);
  EXPECT_NEAR(d.meters, 9, 0.01);

  loopback::LoopbackServer server;
  RouteGuideWorld w;
  RouteGuideManager& g = FollowingServiceRoute(w, server, route);
  // Standing exactly on the way back moves the progress to segment 2. Without this step the next
  // position would match the way out, as in the static call above.
  w.MoveAvatar(OffsetMeters(kStart, 20, 60));  // on the way back
  w.Step();
  ASSERT_EQ(g.routeProgressSegment(), 2);
  w.MoveAvatar(between);
  w.Step();
  ASSERT_TRUE(g.lastVisibleRoute().has_value());
  const std::vector<GeoPoint>& v = *g.lastVisibleRoute();
  ASSERT_EQ(v.size(), 3u) << "player, the point on the way back, the end";
  EXPECT_EQ(v[0], between) << "11 m from the route: the line starts at the player";
  // Haversine metres are 0.1 % shorter than the flat ones the route is laid out in.
  EXPECT_NEAR(RouteGuideManager::HaversineMeters(v[1].lat, v[1].lon, route[3].lat, route[3].lon), 50, 0.1);
  EXPECT_EQ(v[2], route[3]);
  EXPECT_EQ(g.routeProgressSegment(), 2);
  // The 11 m from the player to the route count as part of the way, followed by the 50 m still
  // left on the last leg.
  EXPECT_NEAR(g.remainingRouteMeters(), 11 + 50, 0.12);

  // Close to the route the line starts where the player is matched, not at the player.
  w.MoveAvatar(OffsetMeters(kStart, 17, 40));
  w.Step();
  EXPECT_EQ(g.lastVisibleRoute()->size(), 2u);
  EXPECT_NEAR(g.remainingRouteMeters(), 40, 0.1);
}

TEST(RouteGuideLoopTest, TheLineIsRedrawnWhenTheViewMovesThoughThePlayerStandsStill) {
  loopback::LoopbackServer server;
  RouteGuideWorld w;
  RouteGuideManager& g = FollowingServiceRoute(w, server, EastRoute());
  w.Step();
  const engine::LineRenderer* line = g.drawing()->line();
  ASSERT_NE(line, nullptr);
  ASSERT_GE(line->positionCount(), 2);
  // A copy, because the renderer's positions are replaced when the line is redrawn.
  const std::vector<engine::Vector3> before = line->positions();
  w.Step();
  EXPECT_EQ(line->positions(), before) << "nothing moved: the same line";

  // A step out halves every distance on the mesh: the line follows.
  w.map->SetZoom(w.map->zoom() - 1);
  w.Step();
  ASSERT_GE(line->positionCount(), 2);
  const auto length = [](const std::vector<engine::Vector3>& p) { return RouteDrawing::LongitudHorizontal(p); };
  // One zoom level halves the scale, so the same route should measure half as long on the mesh,
  // within 5 % of the old length.
  EXPECT_NEAR(length(line->positions()), length(before) / 2, length(before) * 0.05);
}

TEST(RouteGuideLoopTest, TheLineShowsTheRouteAndHidesWhileADialogueRuns) {
  loopback::LoopbackServer server;
  RouteGuideWorld w;
  // The dialogue manager exists before the guide is created and starts its route.
  DialogueManager* dialogues = w.world.engine().CreateObject("Dialogue")->AddComponent<DialogueManager>();
  RouteGuideManager& g = FollowingServiceRoute(w, server, EastRoute());
  w.Step();
  const engine::LineRenderer* line = g.drawing()->line();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->enabled());
  EXPECT_GE(line->positionCount(), 2);

  auto talk = std::make_shared<CharacterDialogueSO>();
  DialogueLine hola;
  hola.text = "Hola";
  talk->lines.push_back(hola);
  dialogues->StartDialogue(talk);
  ASSERT_TRUE(dialogues->IsDialogueActive());
  w.Step();
  EXPECT_TRUE(g.rutaOcultaPorDialogo());
  EXPECT_FALSE(line->enabled());
  // The marker root must stay active during the dialogue, so hiding its parts is not the same as
  // the full switch-off that StopRoute does below.
  EXPECT_TRUE(g.drawing()->markerRoot()->activeSelf()) << "the marker stays, only its ring and core hide";
  dialogues->ForceEndDialogue();
  // The guide notices the end of the dialogue on its next step, so the line comes back without a
  // new StartRoute.
  w.Step();
  EXPECT_TRUE(line->enabled());

  g.StopRoute();
  EXPECT_FALSE(line->enabled());
  EXPECT_FALSE(g.drawing()->markerRoot()->activeSelf());
}

TEST(RouteGuideLoopTest, ArrivalByWorldRadiusAtTheReferenceScaleOrByMetres) {
  struct Case {
    const char* name;
    float zoom;
    double northMeters;
    float arrivalMeters;
    bool arrived;
  };
  // A radius of 0 m leaves the world radius in charge, which lies between 3.8 and 6.7 units at
  // zoom 20. At zoom 16 a metre is 16 times smaller, so 30 m shrink to 3.6 units; distances must
  // be brought to the zoom 20 scale first or the player would arrive 30 m early. The 7 m case is
  // about 13 units, so only the metre radius can accept it.
  const Case cases[] = {
      {"2 m at zoom 20 is 3.8 world units", 20, 2, 0, true},
      {"3.5 m at zoom 20 is 6.7 world units", 20, 3.5, 0, false},
      {"7 m within the 8 m radius", 20, 7, 8, true},
      {"9 m beyond the 8 m radius", 20, 9, 8, false},
      {"30 m at zoom 16 is only 3.6 world units, still not there", 16, 30, 0, false},
      {"2 m at zoom 16", 16, 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouteGuideWorld w{{.zoom = c.zoom}};
    const GeoPoint target{w.anchor.lat, w.anchor.lon};
    RouteGuideManager& g =
        w.AddGuide([&](RouteGuideManager& m) { m.settings.arrivalDistanceMeters = c.arrivalMeters; });
    // The avatar is in place before the start, so the first step of guidance already decides the
    // arrival.
    w.MoveAvatar(OffsetMeters(target, c.northMeters, 0));
    w.Step();
    g.StartRoute();
    // Starting within the radius still gives an active route; arrival is found on the next step
    // and not inside StartRoute.
    ASSERT_TRUE(g.IsRouteActive());
    w.Step();
    // Arrival is reported once and ends the guidance, so both are checked together.
    EXPECT_EQ(w.reached, c.arrived ? 1 : 0);
    EXPECT_EQ(g.IsRouteActive(), !c.arrived);
  }
}

TEST(RouteGuideLoopTest, ArrivalPointPullsBackFromTheDoor) {
  RouteGuideWorld w;
  RouteGuideManager& g = w.AddGuide([](RouteGuideManager& m) { m.settings.destinoEnAnfitrion = false; });
  engine::GameObject* door = w.world.engine().CreateObject("Puerta", &w.building->transform());
  door->SetTag("Entrada");
  const engine::Vector3 b = w.building->transform().position();
  // Straight above the pivot the door has no horizontal direction from the building, so there is
  // nothing to pull back along but the forward axis, here +z by 8 units.
  door->transform().SetLocalPosition({0, 5, 0});  // above the pivot: the building's forward decides
  engine::Vector3 a = g.ResolveArrivalWorldPosition(w.building);
  EXPECT_NEAR(a.x - b.x, 0, 1e-3);
  EXPECT_NEAR(a.z - b.z, 8, 1e-3);
  // The offset (3, 4) has length 5 and so the direction (0.6, 0.8). The 12 units of pull-back add
  // 7.2 and 9.6 to the door's position, giving 10.2 and 13.6 from the building.
  door->transform().SetLocalPosition({3, 0, 4});
  w.anchor.isFixed = true;
  w.anchor.unitsPerMeter = 2;
  a = g.ResolveArrivalWorldPosition(w.building);
  EXPECT_NEAR(a.x - b.x, 3 + 0.6f * 12, 1e-3) << "anchored: 6 m at 2 units per metre";
  EXPECT_NEAR(a.z - b.z, 4 + 0.8f * 12, 1e-3);
}

// The read-outs' arithmetic is the follower's (route_follower_test); the
// guide gives no heading while guidance is off.
TEST(RouteGuideLoopTest, NoHeadingWhileGuidanceIsOff) {
  loopback::LoopbackServer server;
  RouteGuideWorld w;
  RouteGuideManager& g = FollowingServiceRoute(w, server, EastRoute());
  w.Step();
  double fLat, fLon, tLat, tLon;
  EXPECT_TRUE(g.TryGetRouteHeading(20, fLat, fLon, tLat, tLon));
  g.StopRoute();
  EXPECT_FALSE(g.TryGetRouteHeading(20, fLat, fLon, tLat, tLon));
  // A refused call writes 0 to its outputs, so the coordinates of the successful call above do not
  // linger in the caller's variables.
  EXPECT_EQ(tLat, 0);
}

}  // namespace
}  // namespace kemu
