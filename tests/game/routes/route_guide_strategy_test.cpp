// The route guide wired to the route computation: what a started route puts
// on screen for each source, how often it asks the routing service, and what
// a service answer leaves in the route caches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/store/preference_store.h"
#include "game/core/ui_strings.h"
#include "game/routes/route_guide_manager.h"
#include "tests/support/route_guide_world.h"
#include "tools/loopback/loopback_server.h"

namespace kemu {
namespace {

using test::RouteGuideWorld;

// By the harbour, half a kilometre north of the baked network's box.
const GeoPoint kOffNetwork{43.7384, 7.4246};
// The path the guide is expected to ask for below its base URL. With the base set to the server's
// /ors, the remaining part has to come from the guide itself, or the scripted reply would not
// match.
constexpr const char* kPath = "/ors/v2/directions/foot-walking";
// One route with a summary, a geometry and a single named step. Way points 0 to 2 span three
// points, which is why the tests expect three route points and one named street. Raw strings are
// used because both the JSON and the geometry contain characters that would otherwise need
// escaping.
constexpr const char* kRoute =
    R"({"routes":[{"summary":{"distance":512.3,"duration":368.9},"geometry":"_p~iF~ps|U_ulLnnqC_mqNvxq`@",)"
    R"("segments":[{"steps":[{"name":"Rue Grimaldi","way_points":[0,2]}]}]}]})";
// Tells the HTTP client that the connection ends with this answer, so a later request does not try
// to reuse it.
const loopback::LoopbackHeaders kClose = {{"Connection", "close"}};

// Copies the points out of the guide's view. A span has no equality operator to compare with, and
// it would stop showing the old route once the guide clears or replaces its points.
GeoPolyline Route(const RouteGuideManager& g) {
  const std::span<const GeoPoint> route = g.RouteGeoPointsReadOnly();
  return {route.begin(), route.end()};
}

TEST(RouteGuideStrategyTest, WithoutAKeyOffTheNetworkTheWaitingRouteShowsAndRetriesArePaced) {
  RouteGuideWorld w{{.target = kOffNetwork}};
  RouteGuideManager& g = w.AddGuide();
  // The world's own error list keeps the texts alone, so a second subscription records when each
  // error came. It is made before StartRoute so that the first error is timed too.
  std::vector<double> errorTimes;
  g.OnRouteError.Subscribe([&](const std::string&) { errorTimes.push_back(w.Now()); });
  w.Step();
  g.StartRoute();
  w.Step();
  EXPECT_EQ(g.LastRouteSource(), RouteSource::Esperando);
  EXPECT_TRUE(g.LastRouteUsedFallback());
  EXPECT_TRUE(g.RouteGeoPointsReadOnly().empty()) << "no straight line across the city";
  // Exactly one error so far: starting the route and the step after it must not both report the
  // missing key.
  EXPECT_EQ(w.errors, (std::vector<std::string>{UIStrings::Get("ruta.err_sin_api_key")}));

  // GPS ticks every second; the missing key is looked at again once per retry delay.
  w.StepFor(60);
  // With fewer than two errors the loop below would compare nothing and pass without proving any
  // pacing, hence the ASSERT.
  ASSERT_GE(errorTimes.size(), 2u);
  // Sixty seconds at the default 8 second interval give 60 / 8 = 7 retries in whole numbers, plus
  // the first error: at most 8.
  EXPECT_LE(errorTimes.size(), 1u + 60 / 8);
  for (std::size_t i = 1; i < errorTimes.size(); ++i) {
    // The delay is read now, after the last failure, and every earlier gap is held against it, so
    // the test also fails if the delay has grown past the first gaps. The small tolerance absorbs
    // rounding in the summed step times.
    EXPECT_GE(errorTimes[i] - errorTimes[i - 1], g.CurrentRetryDelay() - 1e-6) << "retry " << i;
  }
  EXPECT_EQ(g.LastRouteSource(), RouteSource::Esperando);
  EXPECT_TRUE(g.IsRouteActive());
}

TEST(RouteGuideStrategyTest, ARouteOnTheBakedNetworkIsAdoptedWithoutAnyRequest) {
  RouteGuideWorld w;
  RouteGuideManager& g = w.AddGuide();
  w.Step();
  g.StartRoute();
  // No step lies between StartRoute and this check: a local route is found and adopted inside the
  // call itself.
  EXPECT_EQ(g.LastRouteSource(), RouteSource::Network);
  EXPECT_FALSE(g.LastRouteUsedFallback());
  ASSERT_GE(g.RouteGeoPointsReadOnly().size(), 2u);
  EXPECT_EQ(g.lastGoodRouteGeoPoints(), Route(g)) << "the failover's last good route is the guide's";
  EXPECT_GT(g.LastRouteDistanceMeters(), 0);
  // The network gives no travel time, so the duration comes from the length at 1.3 metres per
  // second: 130 m take 100 s.
  EXPECT_NEAR(g.LastRouteDurationSeconds(), g.LastRouteDistanceMeters() / 1.3f, 0.01);
  EXPECT_EQ(w.calculated, 1);
  EXPECT_TRUE(w.errors.empty());
  EXPECT_FALSE(g.IsCalculating());
  EXPECT_DOUBLE_EQ(g.lastRecalcTime(), 0) << "the routing service was never asked";
}

TEST(RouteGuideStrategyTest, ALocalRouteAdoptedWhileTheServiceIsAskedEndsTheWait) {
  // Declared before the world, so it is destroyed after it: the guide, with its request still
  // open, goes while the server is still there.
  loopback::LoopbackServer server;
  // A stalled reply takes the request but leaves it unanswered, which keeps the guide calculating
  // for as long as the test needs.
  server.Reply("POST", kPath, {.fault = loopback::LoopbackFault::Stall});
  RouteGuideWorld w;
  RouteGuideManager& g = w.AddGuide([&](RouteGuideManager& m) {
    m.settings.ors.orsApiKey = "clave-de-prueba";
    m.settings.ors.orsBaseUrl = server.url("/ors");
    m.settings.strategy.useBakedStreetNetwork = false;  // nothing local at first: the service is asked
    m.settings.strategy.useBakedLegs = false;
  });
  w.Step();
  g.StartRoute();
  ASSERT_TRUE(g.IsCalculating());
  // Waits until the first request has really reached the server. Without this, the count of 2 at
  // the end could not be tied to a second request made after the local route.
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(5)));
  // Switched on in the running guide: the setting is read at each attempt, so the next call finds
  // the network that StartRoute was denied.
  g.settings.strategy.useBakedStreetNetwork = true;
  ASSERT_TRUE(g.TryApplyNetworkRoute(RouteSource::Network));
  EXPECT_EQ(g.LastRouteSource(), RouteSource::Network);
  EXPECT_FALSE(g.IsCalculating()) << "the adopted route ends the wait";
  // No game time has passed since the first request, which is still stalled. A second one can
  // reach the server only if adopting the local route has released the first.
  g.RequestOrsRoute();
  EXPECT_TRUE(server.WaitForRequests(2, std::chrono::seconds(5))) << "re-routing is not held back by the old request";
}

TEST(RouteGuideStrategyTest, ARoutingServiceAnswerIsAdoptedAndCachedARefusedKeyIsCuota) {
  struct Case {
    const char* name;
    loopback::LoopbackReply reply;
    RouteSource source;
    RouteFailureKind failureKind;
    bool cached;
  };
  const Case cases[] = {
      {"route",
       {.body = kRoute, .contentType = "application/json", .headers = kClose},
       RouteSource::Ors,
       RouteFailureKind::Ninguno,
       true},
      {"refused key",
       {.status = 401, .body = "{\"error\":\"key\"}", .headers = kClose},
       RouteSource::Esperando,
       RouteFailureKind::Cuota,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case starts the request count at zero, so exactly one request can be
    // demanded below.
    loopback::LoopbackServer server;
    server.Reply("POST", kPath, c.reply);
    RouteGuideWorld w{{.target = kOffNetwork}};
    RouteGuideManager& g = w.AddGuide([&](RouteGuideManager& m) {
      m.settings.ors.orsApiKey = "clave-de-prueba";
      m.settings.ors.orsBaseUrl = server.url("/ors");
    });
    w.Step();
    g.StartRoute();
    EXPECT_TRUE(g.IsCalculating());
    // The answer is taken in while the world steps, so the wait runs on the guide's own state and
    // gives up at the limit if no answer is handled.
    ASSERT_TRUE(w.StepUntil([&] { return !g.IsCalculating(); }, 10));
    EXPECT_EQ(g.LastRouteSource(), c.source);
    EXPECT_EQ(g.LastRouteFailureKind(), c.failureKind);
    ASSERT_EQ(server.requests().size(), 1u);
    // The key travels bare in the header, with no scheme word before it.
    EXPECT_EQ(server.requests()[0].header("Authorization"), "clave-de-prueba");
    const std::string targetKey = RouteGuideManager::RouteCacheKeyFor(kOffNetwork.lat, kOffNetwork.lon);
    // The successful case runs first and writes all three entries, so the refused case also relies
    // on each world starting with an empty preference store.
    EXPECT_EQ(engine::Prefs::HasKey(targetKey), c.cached);
    EXPECT_EQ(engine::Prefs::HasKey(RouteGuideManager::CachedStreetPrefsKey), c.cached);
    EXPECT_EQ(engine::Prefs::HasKey(RouteGuideManager::CachedNamedStreetsPrefsKey), c.cached);
    if (c.cached) {
      EXPECT_EQ(g.RouteGeoPointsReadOnly().size(), 3u);
      EXPECT_FLOAT_EQ(g.LastRouteDistanceMeters(), 512.3f);
      EXPECT_FLOAT_EQ(g.LastRouteDurationSeconds(), 368.9f);
      EXPECT_EQ(g.baseRouteGeo(), Route(g)) << "the rejoin's base is the answered route";
      EXPECT_EQ(g.cachedStreetGeoPoints().items, Route(g));
      EXPECT_EQ(g.namedStreetPolylines().size(), 1u);
      EXPECT_EQ(w.calculated, 1);
      EXPECT_TRUE(w.errors.empty());
    } else {
      EXPECT_TRUE(g.LastRouteUsedFallback());
      ASSERT_EQ(w.errors.size(), 1u);
      EXPECT_NE(w.errors[0].find("HTTP 401"), std::string::npos) << w.errors[0];
      // One failure is counted, below the 3 that MaxConsecutiveFailuresBeforeFallback sets.
      EXPECT_EQ(g.consecutiveRouteFailures(), 1);
    }
  }
}

TEST(RouteGuideStrategyTest, BackInTheZoneAFailureRedrawsTheHiddenServiceRouteAndKeepsItsStreets) {
  loopback::LoopbackServer server;
  server.Reply("POST", kPath, {.body = kRoute, .contentType = "application/json", .headers = kClose});
  RouteGuideWorld w{{.target = kOffNetwork}};
  RouteGuideManager& g = w.AddGuide([&](RouteGuideManager& m) {
    m.settings.ors.orsApiKey = "clave-de-prueba";
    m.settings.ors.orsBaseUrl = server.url("/ors");
    // A small zone with a narrow margin: the guide is outside beyond 1 + 0.1 km and inside again
    // within 1 - 0.1 km. The player's usual place is about 0.13 km from the default centre, well
    // inside.
    m.settings.zone.zonaRadioKm = 1;
    m.settings.zone.zonaHisteresisKm = 0.1f;
  });
  w.Step();
  g.StartRoute();
  ASSERT_TRUE(w.StepUntil([&] { return g.LastRouteSource() == RouteSource::Ors; }, 10));
  const std::vector<GeoPoint> answered = Route(g);
  // The stored text is taken before the zone is left, so the last check can show that neither
  // clearing nor redrawing the route rewrote it.
  const std::string cachedRoute = engine::Prefs::GetString(RouteGuideManager::CachedStreetPrefsKey);

  w.MovePlayer({43.7600, RouteGuideWorld::kPlayerLon});  // 3 km from the zone's centre
  w.StepFor(2);
  ASSERT_TRUE(g.FueraDeZonaDeServicio());
  EXPECT_TRUE(g.RouteGeoPointsReadOnly().empty()) << "outside the zone the route is cleared";

  // Replaces the earlier answer for the same path, and does so before the player returns, so the
  // request made on coming back is the one refused.
  server.Reply("POST", kPath, {.status = 401, .body = "{\"error\":\"key\"}", .headers = kClose});
  w.MovePlayer({RouteGuideWorld::kPlayerLat, RouteGuideWorld::kPlayerLon});
  // Both conditions are needed: the request count reaches 2 while the answer is still pending, and
  // the guide is also not calculating before the second request is sent.
  ASSERT_TRUE(w.StepUntil([&] { return server.requests().size() == 2 && !g.IsCalculating(); }, 40));
  EXPECT_FALSE(g.FueraDeZonaDeServicio());
  EXPECT_EQ(g.LastRouteFailureKind(), RouteFailureKind::Cuota);
  EXPECT_EQ(Route(g), answered) << "the first failure shows the last real route again";
  EXPECT_EQ(g.LastRouteSource(), RouteSource::Ors);
  EXPECT_EQ(g.namedStreetPolylines().size(), 1u) << "a redraw is no new answer: its streets stay";
  EXPECT_EQ(engine::Prefs::GetString(RouteGuideManager::CachedStreetPrefsKey), cachedRoute);
}

}  // namespace
}  // namespace kemu
