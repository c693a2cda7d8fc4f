// Every way a routing exchange can end, against a loopback service, and what
// the route guide makes of it.
#include "game/routes/ors_outcome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/net/http_client.h"
#include "game/routes/ors_budget.h"
#include "game/routes/ors_exchange.h"
#include "game/routes/ors_route_parse.h"
#include "tests/support/refused_port.h"
#include "tests/support/test_world.h"
#include "tools/loopback/loopback_server.h"

namespace kemu {
namespace {

// Asks for the connection to be closed after the reply, so that exchanges do not share one.
const loopback::LoopbackHeaders kClose = {{"Connection", "close"}};
constexpr const char* kRoute =
    R"({"routes":[{"summary":{"distance":512.3,"duration":368.9},"geometry":"_p~iF~ps|U_ulLnnqC_mqNvxq`@"}]})";
constexpr const char* kOnePoint = R"({"routes":[{"summary":{},"geometry":"_p~iF~ps|U"}]})";

// Sends one request and drives the shared HTTP client by hand until the exchange is done, as no
// frame loop runs here. The 10 s wait is longer than the time limits used in this file, so a
// stalled request ends through its own limit rather than through this wait.
OrsHttpResult Exchange(const std::string& url, double timeoutSec = 5) {
  auto exchange = SendOrsViaHttpClientAsync(url, "{}", {{"Authorization", "k"}}, timeoutSec);
  auto& http = engine::HttpClient::Shared();
  while (!exchange->isDone() && http.WaitForCompletions(std::chrono::seconds(10))) http.DeliverCompleted();
  return exchange->result();
}

// Builds a body longer than the 300 characters an error text may quote, with line breaks inside
// that part. Six 10-character pieces and a CRLF make 62 bytes; eight such groups give 496, and one
// more piece ends the loop at 506.
std::string LongBody() {
  std::string body;
  for (int i = 0; body.size() < 500; ++i) body += (i % 7 == 6) ? "\r\n" : "abcdefghi ";
  return body;
}

// Runs each ending through Exchange and LeerResultadoOrs, then registers it in the budget only
// when the reading says so, as a caller would.
TEST(OrsOutcomeTest, EachEndingIsClassifiedFromTheStatusAndCountedOnlyWhenAnswered) {
  test::TestWorld world;
  loopback::LoopbackServer server;
  test::RefusedPort refused;
  server.Reply("POST", "/route", {.body = kRoute, .contentType = "application/json", .headers = kClose});
  server.Reply("POST", "/one", {.body = kOnePoint, .contentType = "application/json", .headers = kClose});
  server.Reply("POST", "/empty", {.status = 200, .headers = kClose});
  server.Reply("POST", "/401",
               {.status = 401, .body = R"({"error":"Access to this API has been disallowed"})", .headers = kClose});
  server.Reply("POST", "/429", {.status = 429, .body = "Quota exceeded", .headers = kClose});
  server.Reply("POST", "/404", {.status = 404, .body = "no such page: HTTP 401 quota", .headers = kClose});
  server.Reply("POST", "/500", {.status = 500, .body = LongBody(), .headers = kClose});
  // Accepts the request but leaves it unanswered, so only the client's limit can end it.
  server.Reply("POST", "/stall", {.fault = loopback::LoopbackFault::Stall});

  // The three flags after the time limit are success, whether the request counts against the daily
  // budget, and whether it is reported as traffic. They vary separately: an empty 200 is traffic,
  // yet neither a success nor counted.
  struct Case {
    const char* name;
    std::string url;
    double timeoutSec;
    bool exito;
    bool contado;
    bool trafico;
    RouteFailureKind kind;
    bool claveRechazada;
  };
  // A one-point route is a success at this level because the geometry is not judged here. The 404
  // whose body mentions 401 and quota stays a server failure, which shows that the status decides
  // and not the text. Both 401 and 429 mark the key as rejected.
  const Case cases[] = {
      {"route", server.url("/route"), 5, true, true, true, RouteFailureKind::Ninguno, false},
      {"one-point route", server.url("/one"), 5, true, true, true, RouteFailureKind::Ninguno, false},
      {"empty 200", server.url("/empty"), 5, false, false, true, RouteFailureKind::Servidor, false},
      {"401", server.url("/401"), 5, false, true, true, RouteFailureKind::Cuota, true},
      {"429", server.url("/429"), 5, false, true, true, RouteFailureKind::Cuota, true},
      {"404 mentioning 401 and quota", server.url("/404"), 5, false, true, true, RouteFailureKind::Servidor, false},
      {"500 with a long body", server.url("/500"), 5, false, true, true, RouteFailureKind::Servidor, false},
      {"connection refused", refused.url("/route"), 5, false, false, false, RouteFailureKind::Red, false},
      {"stall past the limit", server.url("/stall"), 0.3, false, false, false, RouteFailureKind::Timeout, false},
  };
  int expectedCount = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OrsHttpResult result = Exchange(c.url, c.timeoutSec);
    const OrsOutcomeReading reading = LeerResultadoOrs(result);
    EXPECT_EQ(reading.exito, c.exito) << result.error;
    EXPECT_EQ(reading.contarEnPresupuesto, c.contado);
    EXPECT_EQ(reading.reportarTrafico, c.trafico);
    EXPECT_EQ(reading.kind, c.kind) << reading.error;
    EXPECT_EQ(reading.claveRechazada, c.claveRechazada);
    // An error text must be present exactly when the reading is not a success.
    EXPECT_EQ(reading.error.empty(), c.exito);
    if (reading.contarEnPresupuesto) {
      OrsBudget::OrsBudgetRegister(world.clock().WallNow());
      ++expectedCount;
    }
    // Checked after each case, counted or not, so a stray registration shows up at once. Six of
    // the nine endings count.
    EXPECT_EQ(OrsBudget::OrsBudgetCount(world.clock().WallNow()), expectedCount);
  }
}

TEST(OrsOutcomeTest, ErrorTextsQuoteTheBodyOnOneLineAndNameTheAddressWithoutItsQuery) {
  loopback::LoopbackServer server;
  server.Reply("POST", "/500", {.status = 500, .body = LongBody(), .headers = kClose});
  server.Reply("POST", "/404", {.status = 404, .headers = kClose});
  // The query carries a made-up key so that the checks below can prove it never reaches the error
  // text.
  const OrsHttpResult r = Exchange(server.url("/500") + "?api_key=secret");
  const std::string prefix = "HTTP 500 Internal Server Error -- respuesta del servidor: ";
  ASSERT_EQ(r.error.rfind(prefix, 0), 0u) << r.error;
  const std::string rest = r.error.substr(prefix.size());
  const std::string suffix = " -- url: " + server.url("/500");
  ASSERT_GE(rest.size(), suffix.size());
  EXPECT_EQ(rest.substr(rest.size() - suffix.size()), suffix);
  // What remains between the fixed prefix and the address is the quoted body alone.
  const std::string quoted = rest.substr(0, rest.size() - suffix.size());
  EXPECT_EQ(quoted.size(), 303u) << "300 characters and \"...\"";
  EXPECT_EQ(quoted.substr(300), "...");
  EXPECT_EQ(quoted.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(r.error.find("secret"), std::string::npos);

  // A reply without a body is named as such in the text, so the quoted part is never blank.
  const OrsHttpResult empty = Exchange(server.url("/404"));
  EXPECT_NE(empty.error.find("HTTP 404 Not Found -- respuesta del servidor: (cuerpo vacio) -- url: "),
            std::string::npos)
      << empty.error;
  EXPECT_EQ(
      OrsExchangeLogLine(empty).rfind("[RouteGuideManager] ORS request (HttpClient) -> ok=False error=HTTP 404", 0),
      0u);
  EXPECT_NE(OrsExchangeLogLine(empty).find(" bodyLen=0"), std::string::npos);
}

// Poll adds up the frame time it is given, independently of the transfer's own limit in real time.
TEST(OrsOutcomeTest, RoutineWaitGivesUpThreeSecondsAfterTheLimitInFrameTime) {
  loopback::LoopbackServer server;
  server.Reply("POST", "/stall", {.fault = loopback::LoopbackFault::Stall});
  auto exchange = SendOrsViaHttpClientAsync(server.url("/stall"), "{}", {}, 5);
  int frames = 0;
  OrsExchange::Espera espera = OrsExchange::Espera::Esperando;
  // The bound of 100 frames keeps the test from looping forever if the wait never gives up.
  while (espera == OrsExchange::Espera::Esperando && frames < 100) {
    espera = exchange->Poll(0.5);  // frames of half a second, far faster than real time
    ++frames;
  }
  EXPECT_EQ(espera, OrsExchange::Espera::Abandonado);
  // 8 s in frames of 0.5 s make 16 polls. They pass long before 5 real seconds do, so the client's
  // own timeout cannot be what ended the wait.
  EXPECT_EQ(frames, 16) << "5 s limit + 3 s";
  EXPECT_TRUE(exchange->isDone()) << "giving up cancels the exchange";
  EXPECT_EQ(ClasificarFalloOrs(exchange->result()), RouteFailureKind::Timeout);
  // An abandoned request got no answer, so it must not use up budget.
  EXPECT_FALSE(LeerResultadoOrs(exchange->result()).contarEnPresupuesto);
}

// Pins the wording of the log lines. In the first, 7 is today's count and 150 the cap, printed as
// 7/150.
TEST(OrsOutcomeTest, LogTexts) {
  EXPECT_EQ(LineaFalloDeRuta("cuota: HTTP 401", 7, 150, engine::Reachability::ReachableViaCarrierDataNetwork),
            "RUTA fallo ORS -> cuota: HTTP 401 | tope hoy 7/150 | red=ReachableViaCarrierDataNetwork");
  const std::string refused = OrsClaveRechazadaLog("HTTP 401 Unauthorized");
  EXPECT_EQ(refused.rfind("[RouteGuideManager] *** OPENROUTESERVICE RECHAZO LA PETICION (HTTP 401 Unauthorized) -- "
                          "esto NO es un problema de red ni del sistema de rutas: la API key esta invalida, sin "
                          "permisos, o SIN CUOTA disponible.",
                          0),
            0u);
  // 47 is the length of the expected ending, so it has to change along with that text.
  EXPECT_EQ(refused.substr(refused.size() - 47), "Reintentar no sirve mientras esto persista. ***");
}

}  // namespace
}  // namespace kemu
