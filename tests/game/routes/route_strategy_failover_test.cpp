// What the guide shows after failed route attempts: the route kept twice, then
// the failover order, its messages and events, and the route hidden outside
// the service zone coming back.
#include "game/routes/route_failover.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "game/core/ui_strings.h"
#include "tests/game/routes/route_strategy_fixture.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using test::Geo;
using test::GeoLine;
using test::GraphFromLines;
using test::LegAlong;
using test::StreetWorld;
using Kind = RouteEvent::Kind;

// Drives a RouteFailover directly, with no network. Each test hands it a failure or a service
// outcome, along with inputs built by StreetWorld, then checks the returned RouteDecision and the
// log. The failover object carries the failure count, the last good route, the rejoin base and the
// hidden flag from one call to the next, so the order of calls inside a test is part of what it
// checks. A route has to be recorded before a failure can keep it or draw it again.
constexpr const char* kReason = "HTTP 503 Service Unavailable";

class RouteFailoverTest : public ::testing::Test {
 public:
  // The inputs are built anew on each call, so street data or settings changed between two calls
  // take effect on the next failure.
  RouteDecision Fail() { return failover.HandleRouteFailure(settings, street.Inputs(start, end), kReason, start, end); }
  // A route from a local source, adopted as the guide would.
  void AdoptLocal() {
    // The recorded line has two points, is 200 m long and stops at (0, 200), short of the
    // fixture's end at (0, 500). The later checks for two points and 200 m recognise this route by
    // those values.
    failover.Record(LocalRouteDecision(GeoLine({{0, 0}, {0, 200}}), RouteSource::Local, 200, "detalle"));
  }
  // This is the text for a failure that keeps no route: the reason, a line break, then the table's
  // sentence for what is shown instead.
  static std::string Suffixed(const char* key) { return std::string(kReason) + "\n" + UIStrings::Get(key); }

  // Members are built in this order and destroyed in reverse, so the capture exists before the
  // world and outlives it.
  engine::LogCapture log;
  test::TestWorld world;
  StreetWorld street;
  RouteStrategySettings settings;
  RouteFailover failover;
  GeoPoint start = Geo(0, 0);
  GeoPoint end = Geo(0, 500);
};

TEST_F(RouteFailoverTest, TwoFailuresKeepTheRouteTheThirdFallsThroughToWaiting) {
  AdoptLocal();
  const std::string kept = UIStrings::Format("ruta.err_recalculo", {kReason});
  // Without this check, a table text that lost its placeholder would still equal itself below, and
  // the missing reason would go unnoticed.
  ASSERT_NE(kept.find(kReason), std::string::npos) << "the table names the reason: " << kept;
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    const RouteDecision d = Fail();
    EXPECT_EQ(d.action, RouteAction::ConservarRuta);
    EXPECT_EQ(d.detail, kept);
    EXPECT_EQ(d.events, (std::vector<RouteEvent>{{Kind::Error, kept}}));
    // The delay is the 8 s base doubled once per failure: 8 x 2 = 16 after the first, 8 x 4 = 32
    // after the second.
    const std::string delay = n == 1 ? "16" : "32";
    EXPECT_TRUE(log.contains("[RouteGuideManager] Recalculo fallo (HTTP 503 Service Unavailable), fallo consecutivo #" +
                             std::to_string(n) +
                             " de 3 -- se conserva la ultima ruta real en pantalla, se reintenta "
                             "en " +
                             delay + "s."));
  }
  // The third failure reaches the limit of 3 and stops keeping the route. The world is empty and
  // the default settings do not allow a straight line, so waiting is what remains.
  const RouteDecision third = Fail();
  EXPECT_EQ(third.action, RouteAction::Esperando);
  EXPECT_EQ(third.source, RouteSource::Esperando);
  EXPECT_TRUE(third.usedFallback);
  EXPECT_TRUE(third.points.empty());
  EXPECT_EQ(third.distanceMeters, -1);
  EXPECT_EQ(third.events, (std::vector<RouteEvent>{{Kind::Error, Suffixed("ruta.err_sufijo_directa")}}));
  EXPECT_TRUE(
      log.contains("HTTP 503 Service Unavailable. Usando linea recta como respaldo (tras 3 fallos "
                   "consecutivos)."));
  // Waiting does not reset the count, so the backoff goes on growing: 8 x 2 x 2 x 2 = 64 s.
  EXPECT_EQ(failover.consecutiveRouteFailures, 3);
  EXPECT_EQ(failover.lastGoodRouteGeoPoints.size(), 2u) << "the waiting route is no good route";
  EXPECT_FLOAT_EQ(failover.CurrentRetryDelay(settings), 64);
}

TEST_F(RouteFailoverTest, FirstFailureWithoutARouteGoesDownTheFailoverOrder) {
  using enum RouteSource;
  struct Case {
    const char* name;
    std::function<void(RouteFailoverTest&)> setup;
    RouteSource source;
    std::vector<RouteEvent> events;  // with the suffixed reason as every error's text
    // A local or baked route sets the count back to 0. A cached route, a straight line and waiting
    // leave it at 1, so the service is still treated as failing.
    int failuresAfter;
  };
  const std::string local = Suffixed("ruta.err_sufijo_local");
  const std::string cache = Suffixed("ruta.err_sufijo_cache");
  const std::string directa = Suffixed("ruta.err_sufijo_directa");
  // Events are compared in order, and the order depends on the source: the straight line reports
  // Calculated before the error, the cached route reports the error first.
  const Case cases[] = {
      {"nothing at all: waiting route", [](RouteFailoverTest&) {}, Esperando, {{Kind::Error, directa}}, 1},
      {"straight line when allowed",
       [](RouteFailoverTest& t) { t.settings.nuncaLineaRecta = false; },
       Fallback,
       {{Kind::Calculated, ""}, {Kind::Error, directa}},
       1},
      {"a local route",
       [](RouteFailoverTest& t) {
         t.street.routeGraph.emplace(GraphFromLines({{{0, 0}, {0, 500}}}));
       },
       Local,
       {{Kind::Calculated, ""}},
       0},
      {"a baked leg 200 m away, beyond its normal 60 m",
       [](RouteFailoverTest& t) {
         t.street.legs.legs = {LegAlong({{200, 0}, {200, 500}, {0, 500}}, "a", "b")};
       },
       Baked,
       {{Kind::Calculated, ""}},
       0},
      {"the target's cached route 250 m from the start",
       [](RouteFailoverTest& t) {
         t.street.targetCache = GeoLine({{250, 0}, {250, 500}, {0, 500}});
       },
       Cache,
       {{Kind::Error, cache}, {Kind::Calculated, ""}},
       1},
      {"a cached route 350 m away is not used",
       [](RouteFailoverTest& t) {
         t.street.targetCache = GeoLine({{350, 0}, {350, 500}, {0, 500}});
       },
       Esperando,
       {{Kind::Error, directa}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three are reset for each row. A good route left from an earlier row would be kept on the
    // next failure, and the failover order would not run at all.
    street = StreetWorld{};
    settings = RouteStrategySettings{};
    failover = RouteFailover{};
    c.setup(*this);
    const RouteDecision d = Fail();
    EXPECT_EQ(d.source, c.source);
    EXPECT_EQ(d.events, c.events);
    EXPECT_EQ(failover.consecutiveRouteFailures, c.failuresAfter);
    EXPECT_TRUE(d.intentoLocal);
    // The events of a local or baked route hold no error, so the detail text is where the failure
    // reason still shows.
    if (c.source == Local) {
      EXPECT_EQ(d.detail, local);
    }
    if (c.source == Baked || c.source == Cache) {
      EXPECT_EQ(d.detail, cache);
    }
    if (c.source == Fallback) {
      EXPECT_EQ(d.points, (GeoPolyline{start, end}));
      EXPECT_NEAR(d.distanceMeters, 500, 1);
    }
    if (c.source == Cache) {
      EXPECT_EQ(failover.baseRouteGeo, d.points) << "the cached route becomes the rejoin's base";
      EXPECT_FALSE(d.resetSeguimiento);
      // The cache holds points only, so there is no duration to report and -1 stands for unknown.
      EXPECT_EQ(d.durationSeconds, -1);
    }
  }
  // The log is not cleared between rows, so these lines can be looked for once, after the loop.
  EXPECT_TRUE(log.contains("(sin ruta previa ni cache para este destino)."));
  EXPECT_TRUE(log.contains(std::string(kReason) + ". Se dibuja la ruta por calles CACHEADA para este destino (3 "
                                                  "puntos) en vez de la linea recta."));
}

TEST_F(RouteFailoverTest, RouteHiddenOutsideTheZoneIsDrawnAgainOnTheNextFailure) {
  AdoptLocal();
  failover.OnRouteHiddenByZone();     // left the zone: the screen was cleared
  const RouteDecision back = Fail();  // back inside, the new request failed
  EXPECT_EQ(back.action, RouteAction::RedibujarUltimaBuena);
  EXPECT_EQ(back.points, failover.lastGoodRouteGeoPoints.items);
  EXPECT_EQ(back.source, RouteSource::Local);
  EXPECT_FLOAT_EQ(back.distanceMeters, 200);
  EXPECT_EQ(back.events.size(), 1u);
  EXPECT_TRUE(log.contains("se vuelve a dibujar la ultima ruta real"));
  // This has to come before the next failure, which keeps the route and may log that very
  // sentence.
  EXPECT_FALSE(log.contains("se conserva la ultima ruta real en pantalla"));

  // Drawn again, the route is on screen: the next failure keeps it.
  EXPECT_EQ(Fail().action, RouteAction::ConservarRuta);

  // A new target forgets the route, so there is nothing to redraw.
  failover.OnNewTarget();
  // With no recorded route there is nothing to hide, so the flag stays down and the next failure
  // goes to waiting.
  failover.OnRouteHiddenByZone();
  EXPECT_FALSE(failover.rutaOcultaPorZona);
  EXPECT_EQ(Fail().action, RouteAction::Esperando);
}

TEST_F(RouteFailoverTest, ServiceOutcomesMapToTheScreen) {
  OrsRouteOutcome ok;
  ok.kind = OrsRouteOutcome::Kind::Exito;
  ok.start = start;
  ok.end = end;
  ok.route.status = OrsRouteStatus::Ok;
  ok.route.points = GeoLine({{0, 0}, {0, 250}, {0, 500}});
  ok.route.distanceMeters = 512.4;
  ok.route.durationSeconds = 368.9;
  ok.namedStreetPolylines = {GeoLine({{0, 0}, {0, 250}})};
  // Starting at 2 tells the two answers apart: the dropped one leaves the count alone, the
  // accepted one sets it to 0.
  failover.consecutiveRouteFailures = 2;

  EXPECT_EQ(failover.OnOrsOutcome(settings, street.Inputs(start, end), ok, /*fueraDeZona=*/true).action,
            RouteAction::Ninguna)
      << "an answer arriving outside the zone is dropped";
  EXPECT_EQ(failover.consecutiveRouteFailures, 2);

  const RouteDecision d = failover.OnOrsOutcome(settings, street.Inputs(start, end), ok, false);
  EXPECT_EQ(d.source, RouteSource::Ors);
  EXPECT_FLOAT_EQ(d.durationSeconds, 368.9f);
  EXPECT_EQ(
      d.detail,
      "Ruta OK via Open Route Service. Puntos: 3. Distancia: 512m\n[DIAG] Tramos CON nombre de calle encontrados: "
      "1 (2 puntos)");
  EXPECT_EQ(failover.consecutiveRouteFailures, 0);
  EXPECT_EQ(failover.baseRouteGeo, ok.route.points);
  EXPECT_EQ(failover.lastGoodRouteGeoPoints.items, ok.route.points);

  // The message arrives without a suffix, and the screen goes to waiting even though the accepted
  // answer above left a good route in memory. Keeping a route belongs to failed attempts.
  OrsRouteOutcome sinClave{
      .kind = OrsRouteOutcome::Kind::SinApiKey, .message = "sin clave", .start = start, .end = end};
  const RouteDecision fallback = failover.OnOrsOutcome(settings, street.Inputs(start, end), sinClave, false);
  EXPECT_EQ(fallback.source, RouteSource::Esperando);
  EXPECT_EQ(fallback.events, (std::vector<RouteEvent>{{Kind::Error, "sin clave"}}));
  EXPECT_EQ(failover.consecutiveRouteFailures, 0) << "a missing key is no failed attempt";
}

}  // namespace
}  // namespace kemu
