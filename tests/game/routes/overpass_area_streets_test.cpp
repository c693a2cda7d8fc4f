// The area download against a loopback interpreter: what is sent, when it is
// retried, when it gives up, and what a bad answer leaves behind.
#include "game/routes/overpass_area_streets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/base/log.h"
#include "engine/net/http_client.h"
#include "game/routes/overpass_query.h"
#include "tests/support/http_frames.h"
#include "tests/support/test_data.h"
#include "tests/support/test_world.h"
#include "tools/loopback/loopback_server.h"

namespace kemu {
namespace {

constexpr double kLat = 43.7310, kLon = 7.4225;
// Per HTTP this header ends the connection after the answer, so a retry has to open a new one.
const loopback::LoopbackHeaders kClose = {{"Connection", "close"}};

std::string OldTownAnswer() { return test::ReadTestData("overpass/monaco-ville-300m.osm"); }

// Undoes form encoding: %XX becomes the byte with that hex value and + becomes a space, so
// "a%5Bb+c" gives "a[b c". A % with fewer than two characters after it is copied as it stands; one
// followed by text such as "zz" makes std::stoi throw.
std::string FormDecode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i] == '+' ? ' ' : s[i]);
    }
  }
  return out;
}

struct RoutineHost : engine::Component {};

// Member order matters. The area is initialised from settings, and destruction runs in reverse:
// the world with its routines goes before the area, the area before the server. The constructor
// body and some tests change settings once the area exists, so the results depend on the area
// seeing those later values.
class OverpassAreaStreetsTest : public ::testing::Test {
 protected:
  OverpassAreaStreetsTest() {
    settings.overpassInterpreterUrl = server.url("/api/interpreter");
    settings.areaStreetFetchRadiusMeters = 150;
    // Records the line count of each replacement, so an empty list later proves that the callback
    // did not run.
    area.onAreaReplaced = [this](const std::vector<GeoPolyline>& lines) { saved.push_back(lines.size()); };
    host = world.engine().CreateObject("RouteGuide")->AddComponent<RoutineHost>();
  }

  // The decision comes first because that call raises fetchingAreaStreets and sets the next
  // allowed time; Descargar then runs as a routine over the following frames. On any other
  // decision the ASSERT leaves this helper with no routine started.
  void Start() {
    ASSERT_EQ(area.FetchAreaStreetsIfNeeded(kLat, kLon, now(), false), OverpassAreaStreets::Decision::Descargar);
    routine = host->StartRoutine(area.Descargar(kLat, kLon));
  }
  void Frame(double dt = 0.5) { test::StepAfterAnswers(world, dt); }
  void RunFor(double seconds) { test::RunAfterAnswersFor(world, seconds, 0.5); }
  double now() { return world.engine().times().unscaledTime; }

  engine::LogCapture log;
  std::vector<std::size_t> saved;
  loopback::LoopbackServer server;
  OverpassAreaSettings settings;
  OverpassAreaStreets area{settings};
  test::TestWorld world;
  RoutineHost* host = nullptr;
  engine::RoutineHandle routine;
};

TEST_F(OverpassAreaStreetsTest, DownloadPostsTheQueryAsAFormAndReplacesTheArea) {
  server.Reply("POST", "/api/interpreter",
               {.body = OldTownAnswer(), .contentType = "application/osm3s+xml", .headers = kClose});
  Start();
  EXPECT_TRUE(area.fetchingAreaStreets);
  RunFor(2);
  EXPECT_FALSE(routine.IsRunning());

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
  ASSERT_EQ(requests[0].body.rfind("data=", 0), 0u);
  EXPECT_EQ(requests[0].body.find_first_of("[]\"; "), std::string::npos) << "the query travels form-encoded";
  EXPECT_EQ(FormDecode(requests[0].body.substr(5)), BuildOverpassQuery(kLat, kLon, 150));

  EXPECT_FALSE(area.fetchingAreaStreets);
  EXPECT_EQ(area.areaStreetPolylines.size(), 75u);
  EXPECT_EQ(saved, (std::vector<std::size_t>{75}));
  EXPECT_TRUE(log.contains("[RouteGuideManager] Overpass devolvio 75 calles con nombre en el area."));

  // The downloaded box now serves fixes well inside it, and only those.
  EXPECT_TRUE(area.AreaCacheCovers(kLat, kLon, 100));
  EXPECT_FALSE(area.AreaCacheCovers(kLat, kLon, 200));
  // A hundred seconds on is past the 60 s spacing between downloads, so Nada here comes from the
  // stored area and not from the spacing.
  EXPECT_EQ(area.FetchAreaStreetsIfNeeded(kLat, kLon, now() + 100, false), OverpassAreaStreets::Decision::Nada);
}

// Running total of the time: one request at 1 s and still one at 10 s, the second by 11 s, still
// two at 30 s, the third by 32 s. A wait starts when the failed answer is seen, not when its
// request was sent, so it ends a little later than the round figure.
TEST_F(OverpassAreaStreetsTest, HttpErrorIsRetriedAfterTenAndTwentySecondsThenGivenUp) {
  server.Reply("POST", "/api/interpreter", {.status = 504, .body = "busy", .headers = kClose});
  Start();
  RunFor(1);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(log.contains("Overpass no respondio (HTTP 504 Gateway Timeout). Reintento 2/3 en 10s."));
  RunFor(9);
  EXPECT_EQ(server.requests().size(), 1u) << "no retry before 10 s";
  RunFor(1);
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_TRUE(log.contains("Reintento 3/3 en 20s."));
  EXPECT_TRUE(area.fetchingAreaStreets) << "still fetching between retries";
  RunFor(19);
  EXPECT_EQ(server.requests().size(), 2u);
  RunFor(2);
  EXPECT_EQ(server.requests().size(), 3u);
  EXPECT_FALSE(routine.IsRunning());
  EXPECT_FALSE(area.fetchingAreaStreets);
  EXPECT_TRUE(
      log.contains("No se pudo descargar la red de calles del area tras 3 intentos (ultimo motivo: HTTP 504 "
                   "Gateway Timeout)."));
  EXPECT_TRUE(area.areaStreetPolylines.empty());
  EXPECT_TRUE(saved.empty());
}

TEST_F(OverpassAreaStreetsTest, UnreadableAnswerEndsTheDownloadAndTheNextWaitsSixtySeconds) {
  server.Reply("POST", "/api/interpreter", {.body = "<html>rate limited", .headers = kClose});
  area.areaStreetPolylines = {{{43.0, 7.0}, {43.001, 7.001}}};  // an earlier area elsewhere
  // Taken before Start, since the 60 s are counted from the decision to download and not from the
  // bad answer.
  const double started = now();
  Start();
  RunFor(2);
  EXPECT_EQ(server.requests().size(), 1u) << "a bad answer is not retried";
  EXPECT_FALSE(area.fetchingAreaStreets);
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "[RouteGuideManager] Respuesta de Overpass invalida o vacia."), 1);
  EXPECT_EQ(area.areaStreetPolylines.size(), 1u) << "the previous area stays";
  // The old area lies some 80 km to the south and cannot serve this point, so only the spacing can
  // refuse.
  EXPECT_EQ(area.FetchAreaStreetsIfNeeded(kLat, kLon, started + 59, false), OverpassAreaStreets::Decision::Nada);
  EXPECT_EQ(area.FetchAreaStreetsIfNeeded(kLat, kLon, started + 60, false), OverpassAreaStreets::Decision::Descargar);
}

TEST_F(OverpassAreaStreetsTest, HungTransferEndsAtTheClientLimitAndGoesDownTheRetryPath) {
  server.Reply("POST", "/api/interpreter", {.fault = loopback::LoopbackFault::Stall});
  settings.overpassTimeoutSeconds = 0.3;
  // With one attempt the failure leads straight to giving up; a retry would wait 10 s, longer than
  // the second run below.
  settings.overpassMaxIntentos = 1;
  Start();
  RunFor(1);
  EXPECT_FALSE(routine.IsRunning());
  EXPECT_FALSE(area.fetchingAreaStreets);
  EXPECT_NE(area.overpassUltimoError.find("timeout"), std::string::npos) << area.overpassUltimoError;
  EXPECT_TRUE(log.contains("tras 1 intentos"));
}

// Drives the decision with hand-picked times, without a server or an engine world, to fix which
// rule wins when.
TEST(OverpassAreaStreetsRulesTest, FetchAreaStreetsIfNeededDecisions) {
  using D = OverpassAreaStreets::Decision;
  const OverpassAreaSettings settings;
  OverpassAreaStreets area{settings};
  // About 1 km of streets around the old town.
  area.areaStreetPolylines = {{{43.7265, 7.4160}, {43.7355, 7.4290}}};
  EXPECT_EQ(area.FetchAreaStreetsIfNeeded(kLat, kLon, 0, true), D::Nada) << "inside the baked network";
  // The first time the stored area covers the point is reported as CacheSirve and noted in
  // didFetchAreaStreets; the same question a second later gives Nada.
  EXPECT_EQ(area.FetchAreaStreetsIfNeeded(kLat, kLon, 0, false), D::CacheSirve);
  EXPECT_TRUE(area.didFetchAreaStreets);
  EXPECT_FALSE(area.fetchingAreaStreets);
  EXPECT_EQ(area.FetchAreaStreetsIfNeeded(kLat, kLon, 1, false), D::Nada);

  // Near the edge (less than 150 m inside) a download starts, then only one.
  const double nearEdgeLat = 43.7355 - 100 / 111320.0;
  // 100 m divided by 111320 m per degree puts this latitude about 0.0009 degrees inside the
  // northern edge, short of the 150 m margin.
  EXPECT_EQ(area.FetchAreaStreetsIfNeeded(nearEdgeLat, kLon, 5, false), D::Descargar);
  EXPECT_DOUBLE_EQ(area.nextAreaFetchAllowed, 65);
  EXPECT_EQ(area.FetchAreaStreetsIfNeeded(nearEdgeLat, kLon, 15, false), D::Nada) << "already fetching";
  area.fetchingAreaStreets = false;  // the download failed
  EXPECT_EQ(area.FetchAreaStreetsIfNeeded(nearEdgeLat, kLon, 64.9, false), D::Nada) << "60 s spacing";
  EXPECT_EQ(area.FetchAreaStreetsIfNeeded(nearEdgeLat, kLon, 65, false), D::Descargar);

  // Without polylines there is no box, so not even a margin of zero is covered.
  OverpassAreaStreets none{settings};
  EXPECT_FALSE(none.AreaCacheCovers(kLat, kLon, 0));
}

}  // namespace
}  // namespace kemu
