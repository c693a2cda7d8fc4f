// The routing-service request routine against a loopback service: one request
// at a time, what each ending hands to the guide, the budget and traffic it
// accounts, its time limit on the frame clock, and a stopped request's late answer.
#include "game/routes/ors_request_routine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "engine/base/log.h"
#include "engine/net/http_client.h"
#include "engine/store/preference_store.h"
#include "game/accounts/connectivity_service.h"
#include "game/core/kemu_device_memory.h"
#include "game/core/ui_strings.h"
#include "game/routes/ors_budget.h"
#include "game/routes/ors_shared_client.h"
#include "game/routes/route_guide_settings.h"
#include "tests/support/http_frames.h"
#include "tests/support/test_world.h"
#include "tools/loopback/loopback_server.h"

namespace kemu {
namespace {

using Kind = OrsRouteOutcome::Kind;

// Sends requests through OrsRequestRoutine to a loopback server and checks what each ending leaves
// behind. A test sets up a reply, calls Request(), steps frames so the answer can be delivered,
// then reads the collected outcomes. It also reads the daily budget, the last failure kind, the
// captured log and the forensic file, since one ending touches several of them. Endings decided
// before sending arrive inside Request() itself, without a frame.
const loopback::LoopbackHeaders kClose = {{"Connection", "close"}};
// A complete answer: the success row expects three points from the geometry, and the single step's
// way_points 0 to 2 index those points, giving one named street line.
constexpr const char* kRoute =
    R"({"routes":[{"summary":{"distance":512.3,"duration":368.9},"geometry":"_p~iF~ps|U_ulLnnqC_mqNvxq`@",)"
    R"("segments":[{"steps":[{"name":"Rue Grimaldi","way_points":[0,2]}]}]}]})";
constexpr const char* kPath = "/v2/directions/foot-walking";

// It has no behaviour of its own; Start needs a component to run on.
struct RoutineHost : engine::Component {};

class OrsRequestRoutineTest : public ::testing::Test {
 public:
  OrsRequestRoutineTest() {
    settings.ors.orsApiKey = "clave-de-prueba";
    settings.ors.orsBaseUrl = server.url("/");
    // The zone limit is off by default so that the positions do not end a request early. The row
    // that tests the zone turns it on.
    settings.zone.limitarAZonaDeServicio = false;
    host = world.engine().CreateObject("RouteGuide")->AddComponent<RoutineHost>();
  }
  bool Request() {
    // The return value says whether the request was accepted, not whether it succeeded; the result
    // comes through the callback. By then the routine must already report itself idle.
    return routine.Start(*host, settings.ors, settings.zone, player, target, [this](const OrsRouteOutcome& o) {
      EXPECT_FALSE(routine.IsCalculating()) << "onDone runs after the request ended";
      outcomes.push_back(o);
    });
  }
  void Frames(int n, double dt = 0.5) {
    for (int i = 0; i < n; ++i) test::StepAfterAnswers(world, dt);
  }
  // The count is read with the world's wall clock, the same clock the budget row registers with,
  // so both refer to the same day.
  int BudgetToday() { return OrsBudget::OrsBudgetCount(world.clock().WallNow()); }
  std::string Forensics() {
    // The file is read afresh on each call. If it cannot be opened, the result is an empty string
    // and the searches for a line fail.
    std::ifstream in(KemuDeviceMemory::LogPath());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  engine::LogCapture log;
  std::vector<OrsRouteOutcome> outcomes;
  loopback::LoopbackServer server;
  test::TestWorld world;
  RoutineHost* host = nullptr;
  RouteGuideSettings settings;
  std::optional<GeoPoint> player = GeoPoint{43.7384, 7.4246};
  std::optional<GeoPoint> target = GeoPoint{43.7311, 7.4206};
  // Declared last, so it is destroyed first, while the world, the host and the outcome list that
  // its callback writes to still exist.
  OrsRequestRoutine routine;
};

TEST_F(OrsRequestRoutineTest, EachEndingReachesTheGuideWithItsKindBudgetAndTraffic) {
  // The first path segment picks the reply and the rest is the service's own path, so changing the
  // base URL is enough to switch cases.
  server.Reply("POST", "/ok" + std::string(kPath),
               {.body = kRoute, .contentType = "application/json", .headers = kClose});
  server.Reply("POST", "/401" + std::string(kPath), {.status = 401, .body = "{\"error\":\"key\"}", .headers = kClose});
  // The body mentions another status on purpose. The failure must be classed as Servidor from the
  // real 404, not as Cuota from the text.
  server.Reply("POST", "/404" + std::string(kPath),
               {.status = 404, .body = "not here: HTTP 401 quota", .headers = kClose});
  // The JSON parses, but its geometry gives no usable route. That is a different ending from /bad,
  // where parsing itself fails.
  server.Reply(
      "POST", "/one" + std::string(kPath),
      {.body = R"({"routes":[{"geometry":"_p~iF~ps|U"}]})", .contentType = "application/json", .headers = kClose});
  server.Reply("POST", "/bad" + std::string(kPath), {.body = "<html>", .headers = kClose});
  struct Case {
    const char* base;
    Kind kind;
    RouteFailureKind failureKind;
    // An answer counts against the budget whatever it says: refused and unreadable ones cost 1,
    // just like a good route.
    int counted;
    bool refusalLogged;
    std::string messagePart;
  };
  const Case cases[] = {
      {"/ok", Kind::Exito, RouteFailureKind::Ninguno, 1, false, ""},
      {"/401", Kind::Fallo, RouteFailureKind::Cuota, 1, true, "HTTP 401"},
      {"/404", Kind::Fallo, RouteFailureKind::Servidor, 1, false, "HTTP 404"},
      {"/one", Kind::Fallo, RouteFailureKind::Ninguno, 1, false, "Respuesta de ORS sin geometria de ruta valida."},
      {"/bad", Kind::Fallo, RouteFailureKind::Ninguno, 1, false, "Error al procesar la ruta por calles: "},
  };
  int counted = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    settings.ors.orsBaseUrl = server.url(c.base);
    outcomes.clear();
    // The routine is reused for every row, so the kind is cleared here and the value read below
    // belongs to this row.
    routine.LastRouteFailureKind = RouteFailureKind::Ninguno;
    // The capture runs across all rows, so refusals are measured as a difference from the count
    // before the request.
    const int refusals = log.count(engine::LogLevel::Error, "RECHAZO LA PETICION");
    const double trafficBefore = ConnectivityService::ultimoTraficoOk();
    ASSERT_TRUE(Request());
    EXPECT_TRUE(routine.IsCalculating());
    Frames(3);
    ASSERT_EQ(outcomes.size(), 1u);
    const OrsRouteOutcome& o = outcomes[0];
    EXPECT_EQ(o.kind, c.kind);
    EXPECT_EQ(routine.LastRouteFailureKind, c.failureKind);
    EXPECT_NE(o.message.find(c.messagePart), std::string::npos) << o.message;
    // The budget also carries over between rows, so the expected value is a running total, from 1
    // to 5.
    counted += c.counted;
    EXPECT_EQ(BudgetToday(), counted);
    EXPECT_GT(ConnectivityService::ultimoTraficoOk(), trafficBefore) << "every answer proves traffic";
    EXPECT_EQ(log.count(engine::LogLevel::Error, "RECHAZO LA PETICION") - refusals, c.refusalLogged ? 1 : 0);
    EXPECT_EQ(o.start, *player);
    EXPECT_EQ(o.end, *target);
    if (c.kind == Kind::Exito) {
      EXPECT_EQ(o.route.points.size(), 3u);
      EXPECT_DOUBLE_EQ(o.route.distanceMeters, 512.3);
      EXPECT_EQ(o.namedStreetPolylines.size(), 1u);
    }
  }
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 5u);
  // The key is sent bare, with no scheme word before it.
  EXPECT_EQ(requests[0].header("Authorization"), "clave-de-prueba");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  // Coordinates go out as longitude then latitude, the reverse of GeoPoint's order. Swapping them
  // would still make a well-formed request, for the wrong place.
  EXPECT_EQ(requests[0].body, "{\"coordinates\":[[7.4246,43.7384],[7.4206,43.7311]]}");
  EXPECT_NE(Forensics().find("RUTA fallo ORS -> cuota: HTTP 401"), std::string::npos);
}

TEST_F(OrsRequestRoutineTest, NothingIsSentWithoutPositionsKeyOrBudget) {
  struct Case {
    const char* name;
    std::function<void(OrsRequestRoutineTest&)> setup;
    Kind kind;
    std::string message;
    RouteFailureKind failureKind;
  };
  const Case cases[] = {
      {"no player position", [](OrsRequestRoutineTest& t) { t.player.reset(); }, Kind::SinGps,
       UIStrings::Get("ruta.err_sin_gps"), RouteFailureKind::Ninguno},
      {"start outside the zone and its margin",
       [](OrsRequestRoutineTest& t) {
         // The zone has a 5 km radius and its centre is hundreds of kilometres from the player.
         // This ending carries no message.
         t.settings.zone.limitarAZonaDeServicio = true;
         t.settings.zone.zonaCentroLat = 40.4;
         t.settings.zone.zonaCentroLon = -3.7;
         t.settings.zone.zonaRadioKm = 5;
       },
       Kind::FueraDeZona, "", RouteFailureKind::Ninguno},
      {"no target", [](OrsRequestRoutineTest& t) { t.target.reset(); }, Kind::SinCoords,
       UIStrings::Get("ruta.err_sin_coords"), RouteFailureKind::Ninguno},
      {"placeholder key", [](OrsRequestRoutineTest& t) { t.settings.ors.orsApiKey = OrsApiKeyPlaceholder; },
       Kind::SinApiKey, UIStrings::Get("ruta.err_sin_api_key"), RouteFailureKind::Ninguno},
      {"budget used up",
       [](OrsRequestRoutineTest& t) {
         // The limit of 2 is used up by two registrations, and the message quotes the limit. They
         // stay counted after the row, which is the last in the table.
         t.settings.ors.maxOrsRequestsPerDevicePerDay = 2;
         OrsBudget::OrsBudgetRegister(t.world.clock().WallNow());
         OrsBudget::OrsBudgetRegister(t.world.clock().WallNow());
       },
       Kind::Fallo, UIStrings::Format("ruta.err_tope_diario", {"2"}), RouteFailureKind::Presupuesto},
  };
  // Setups change the fixture itself, so the usual settings and positions are copied here and put
  // back before each row.
  const RouteGuideSettings usual = settings;
  const auto here = player, there = target;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    outcomes.clear();
    settings = usual;
    player = here;
    target = there;
    c.setup(*this);
    // Start returns true although nothing is sent: the call was accepted, and its outcome has
    // already been delivered.
    ASSERT_TRUE(Request());
    ASSERT_EQ(outcomes.size(), 1u) << "decided in the starting frame";
    EXPECT_EQ(outcomes[0].kind, c.kind);
    EXPECT_EQ(outcomes[0].message, c.message);
    EXPECT_EQ(routine.LastRouteFailureKind, c.failureKind);
    EXPECT_FALSE(routine.IsCalculating());
  }
  EXPECT_TRUE(server.requests().empty());
  // An empty server list alone could mean a request still on its way, so the client's queue is
  // checked as well.
  EXPECT_EQ(engine::HttpClient::Shared().pendingCount(), 0u);
  EXPECT_TRUE(log.contains("Falta configurar orsApiKey (openrouteservice.org). Usando linea recta como respaldo."));
  EXPECT_NE(Forensics().find("RUTA fallo ORS -> tope diario por dispositivo alcanzado (2/2) | tope hoy 2/2"),
            std::string::npos);
}

TEST_F(OrsRequestRoutineTest, OneRequestInFlightAndItsLimitRunsOnTheFrameClock) {
  server.Reply("POST", kPath, {.fault = loopback::LoopbackFault::Stall});
  settings.ors.requestTimeoutSeconds = 3;  // raised to 5; the wait gives up 3 s later
  ASSERT_TRUE(Request());
  // This waits in real time until the server holds the request. Stepping frames earlier could run
  // the limit down before anything was sent.
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(5)));
  // An ignored call must not report through its callback either; the empty outcome list checked
  // below confirms it.
  EXPECT_FALSE(Request()) << "a second request while one is in flight is ignored";
  EXPECT_EQ(engine::HttpClient::Shared().pendingCount(), 1u);

  // The limit is 5 + 3 = 8 s of frame time. Fifteen steps of 0.5 s stop just short of it and the
  // sixteenth reaches it.
  for (int i = 0; i < 15; ++i) world.Step(0.5);  // 7.5 s
  EXPECT_TRUE(routine.IsCalculating());
  EXPECT_TRUE(outcomes.empty());
  world.Step(0.5);  // 8 s
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].kind, Kind::Fallo);
  // The message gives the raised limit of 5, neither the configured 3 nor the 8 s actually waited.
  EXPECT_EQ(outcomes[0].message, UIStrings::Format("ruta.err_timeout", {"5"}));
  EXPECT_EQ(routine.LastRouteFailureKind, RouteFailureKind::Timeout);
  EXPECT_EQ(BudgetToday(), 0) << "no answer, no count";
  // One request in total: the ignored call sent nothing, and the timeout did not send the request
  // again.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(OrsRequestRoutineTest, StoppedRequestDropsItsLateAnswer) {
  server.Reply("POST", kPath, {.body = kRoute, .contentType = "application/json", .headers = kClose, .delayMs = 200});
  ASSERT_TRUE(Request());
  // The server has the request but holds its answer back for 200 ms, so Stop() falls between the
  // two.
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(5)));
  routine.Stop();
  EXPECT_FALSE(routine.IsCalculating());
  Frames(4);
  EXPECT_TRUE(outcomes.empty()) << "the answer of a stopped request reaches nobody";
  // The budget is charged when an answer is handled, so a stopped request costs nothing even
  // though the service replied.
  EXPECT_EQ(BudgetToday(), 0);

  // The next request runs normally.
  server.Reply("POST", kPath, {.body = kRoute, .contentType = "application/json", .headers = kClose});
  // The same routine instance is used again, which shows that Stop() leaves it ready. The final
  // count of 1 comes from this request alone.
  ASSERT_TRUE(Request());
  Frames(3);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].kind, Kind::Exito);
  EXPECT_EQ(BudgetToday(), 1);
}

TEST_F(OrsRequestRoutineTest, AnAnswerThatQuotesTheKeyNeverPassesItOn) {
  // Characters that every encoding writes differently.
  settings.ors.orsApiKey = "sk\"live/a+b=c d>?>";
  const std::vector<std::string> forms = {
      settings.ors.orsApiKey,                // as sent
      "sk%22live%2Fa%2Bb%3Dc%20d%3E%3F%3E",  // URL-encoded
      "sk\\\"live\\/a+b=c d>?>",             // inside a JSON string
      "c2sibGl2ZS9hK2I9YyBkPj8+",            // base64
  };
  // The first form puts a bare quote inside the string, so the body is not valid JSON. Removing
  // the key therefore cannot depend on parsing the answer.
  std::string body = "{\"error\":\"Access to this API has been disallowed\",\n\"key\":\"";
  for (const std::string& f : forms) body += f + " ";
  body += "\"}";
  server.Reply("POST", kPath, {.status = 403, .body = body, .headers = kClose});
  ASSERT_TRUE(Request());
  Frames(3);
  ASSERT_EQ(outcomes.size(), 1u);
  // A 403 is classed as Cuota, like the 401 in the table above.
  EXPECT_EQ(routine.LastRouteFailureKind, RouteFailureKind::Cuota);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("Authorization"), settings.ors.orsApiKey) << "the key itself still goes out";
  const std::string& message = outcomes[0].message;
  // The service's own explanation has to survive, with only the key replaced, so the reader still
  // learns why the request was refused.
  EXPECT_NE(message.find("Access to this API has been disallowed"), std::string::npos) << message;
  EXPECT_NE(message.find("[redacted]"), std::string::npos) << message;
  // The lines are joined across all levels, so a form of the key in a minor message would be found
  // too.
  std::string logged;
  for (const engine::LogLine& line : log.lines()) logged += line.text + "\n";
  const std::string forensic = Forensics();
  // This proves that the forensic entry was written. Without it, the searches below would also
  // pass on an empty file.
  EXPECT_NE(forensic.find("RUTA fallo ORS -> cuota: HTTP 403"), std::string::npos) << forensic;
  for (const std::string& f : forms) {
    SCOPED_TRACE(f);
    EXPECT_EQ(message.find(f), std::string::npos) << message;
    EXPECT_EQ(logged.find(f), std::string::npos) << logged;
    EXPECT_EQ(forensic.find(f), std::string::npos) << forensic;
  }
}

TEST_F(OrsRequestRoutineTest, WithoutTheSharedClientEveryRequestFailsAtOnceWithTheReason) {
  int attempts = 0;
  ResetSharedOrsHttpClient([&]() -> engine::HttpClient& {
    // Counted before the throw, so a creation that fails is still counted.
    ++attempts;
    try {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "worker");
    } catch (...) {
      // The inner error is nested in the outer one, so the reason has to follow the chain and name
      // both, the outer first.
      std::throw_with_nested(std::runtime_error("sin hilo de red"));
    }
  });
  // Each level shows its type and text, joined by an arrow. The system's wording differs between
  // platforms, so it is taken from the library instead of being written out.
  const std::string reason =
      "No se pudo inicializar HttpClient (std::runtime_error: sin hilo de red -> "
      "std::system_error: worker: " +
      std::make_error_code(std::errc::resource_unavailable_try_again).message() + ").";
  // The first round runs the failing creation. The second must report the same reason from the
  // remembered failure, without trying again.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    outcomes.clear();
    ASSERT_TRUE(Request());
    Frames(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Fallo);
    EXPECT_EQ(outcomes[0].message, UIStrings::Format("ruta.err_sin_ruta", {reason}));
    EXPECT_EQ(routine.LastRouteFailureKind, RouteFailureKind::Red);
  }
  EXPECT_EQ(attempts, 1) << "creation is tried once per process";
  // The creation error is logged once, although both requests failed because of it.
  EXPECT_EQ(
      log.count(engine::LogLevel::Error,
                "[RouteGuideManager] No se pudo crear HttpClient compartido para ORS: std::runtime_error: sin hilo"),
      1);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(BudgetToday(), 0) << "nothing answered, nothing counted";
  EXPECT_NE(Forensics().find("RUTA fallo ORS -> red: No se pudo inicializar HttpClient ("), std::string::npos);
}

}  // namespace
}  // namespace kemu
