// The backend model in trouble: faults played on a route in place of its
// answer, bodies that are not the JSON a route expects, paths it does not
// serve, and replies scripted on the server, which come first.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/tools/loopback/backend_model_fixture.h"

namespace kemu::loopback {
namespace {

using nlohmann::json;

// A finished game on building 1, which a test has to seed itself if the request is meant to be
// accepted.
std::string Progress(int puntaje) {
  return json{{"idEdificio", 1}, {"puntaje", puntaje}, {"completado", true}, {"tiempoEmpleado", 5}}.dump();
}

TEST_F(BackendModelTest, EachFaultStandsInForTheAnswerAndChangesNothing) {
  model_.AddBuilding("Palacio del Príncipe", 1);
  const std::string token = model_.IssueToken(adult_);
  struct Case {
    BackendFault fault;
    int status;          // 0: no answer at all
    std::string body;    // expected exactly, unless `member` is set
    const char* member;  // a member the JSON body must hold
  };
  // GarbageBody and Empty200 keep the status 200, so only the exact body tells them from a good
  // answer. The rows with a member leave the wording of the error open.
  const Case cases[] = {
      {BackendFault::Reset, 0, "", nullptr},
      {BackendFault::Error500, 500, "", "error"},
      {BackendFault::Error502, 502, "", "error"},
      {BackendFault::Error503, 503, "", "error"},
      {BackendFault::GarbageBody, 200, GarbageBytes(), nullptr},
      {BackendFault::Empty200, 200, "", nullptr},
      {BackendFault::Unauthorized, 401, "", "error"},
      {BackendFault::LockOut, 429, "", "reintentarEnSegundos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    // No count is given, so the fault covers just the next request. The PUT after the loop relies
    // on this: it gets a real 200 with no call to ClearFaults.
    model_.InjectFault("PUT", "/progreso-minijuego", c.fault);
    const BackendAnswer faulted = Send("PUT", "/progreso-minijuego", Progress(90), token);
    EXPECT_EQ(faulted.status, c.status);
    if (c.member != nullptr) {
      EXPECT_TRUE(faulted.json().contains(c.member)) << faulted.body;
    } else {
      EXPECT_EQ(faulted.body, c.body);
    }
    // A valid score of 90 was sent, so a total of 0 shows that the fault replaced the handling of
    // the request and not merely its reply.
    EXPECT_EQ(model_.TotalScore(adult_), 0);
  }
  EXPECT_EQ(Send("PUT", "/progreso-minijuego", Progress(90), token).status, 200);
  EXPECT_EQ(model_.TotalScore(adult_), 90);
  // Eight faulted requests and the one that was served: a request counts even when its connection
  // was reset.
  EXPECT_EQ(model_.RequestCount("PUT", "/progreso-minijuego"), 9);
}

TEST_F(BackendModelTest, AStallHoldsTheAnswerUntilTheClientGivesUp) {
  model_.InjectFault("GET", "/rutas", BackendFault::Stall);
  // The stalled route sends nothing, so this limit is what ends the request, as a read error. With
  // the library's longer default the test would sit waiting.
  client_.set_read_timeout(std::chrono::milliseconds(200));
  EXPECT_EQ(Send("GET", "/rutas").error, httplib::Error::Read);
  // The server learns of the closed connection on its own thread, a little after the client gave
  // up, so the test waits for it instead of checking once.
  EXPECT_TRUE(server_.WaitForHangUps(1, std::chrono::seconds(10)));
}

TEST_F(BackendModelTest, AFaultLastsItsCountOrUntilCleared) {
  model_.InjectFault("POST", "/auth/login", BackendFault::Error503, 2);
  EXPECT_EQ(Login("ana@kemu.test", kAdultPassword).status, 503);
  EXPECT_EQ(Login("ana@kemu.test", kAdultPassword).status, 503);
  EXPECT_EQ(Login("ana@kemu.test", kAdultPassword).status, 200);

  // Three refusals in a row are more than a single-use fault would give, and the route stays
  // faulted until ClearFaults.
  model_.InjectFault("POST", "/auth/login", BackendFault::LockOut, KemuBackendModel::kUntilCleared);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Login("ana@kemu.test", kAdultPassword).status, 429);
  EXPECT_EQ(Send("GET", "/rutas", "", model_.IssueToken(adult_)).status, 200);  // other routes unaffected
  model_.ClearFaults();
  // The clock has not moved since the 429 answers, so this 200 shows that the played lock-out left
  // no real one on the account.
  EXPECT_EQ(Login("ana@kemu.test", kAdultPassword).status, 200);
}

TEST_F(BackendModelTest, ABodyThatIsNotTheExpectedJsonIsA400NamingWhy) {
  model_.AddBuilding("Palacio del Príncipe", 1);
  const std::string token = model_.IssueToken(adult_);
  struct Case {
    const char* method;
    const char* path;
    std::string body;
    const char* named;  // what the error names
  };
  // The rows go from text that does not parse (the third lacks its closing brace), through an
  // array where an object is due, to a single member that is missing, of the wrong type or out of
  // range. 2147483648 and -2147483649 lie one step outside a 32-bit int, so narrowing them without
  // a check would store a wrapped value.
  const Case cases[] = {
      {"POST", "/auth/login", "", "JSON"},
      {"POST", "/auth/login", GarbageBytes(), "JSON"},
      {"POST", "/auth/login", R"({"email":"ana@kemu.test","password":"x")", "JSON"},
      {"POST", "/auth/login", R"(["ana@kemu.test"])", "objeto"},
      {"POST", "/auth/login", R"({"email":"ana@kemu.test"})", "\"password\""},
      {"POST", "/auth/login", R"({"email":"ana@kemu.test","password":12})", "\"password\""},
      {"POST", "/auth/registro",
       R"({"nombre":"N","email":"n@k.test","password":"P#ssw0rdX",)"
       R"("fechaNacimiento":"2000-01-01","tutor":"Marta"})",
       "\"tutor\""},
      {"PUT", "/progreso-minijuego", R"({"idEdificio":1,"puntaje":2147483648,"completado":true,"tiempoEmpleado":1})",
       "\"puntaje\""},
      {"PUT", "/progreso-minijuego", R"({"idEdificio":1,"puntaje":1,"completado":true,"tiempoEmpleado":-2147483649})",
       "\"tiempoEmpleado\""},
      {"PUT", "/progreso-minijuego", R"({"idEdificio":1.5,"puntaje":1,"completado":true,"tiempoEmpleado":1})",
       "\"idEdificio\""},
      {"PUT", "/progreso-minijuego", R"({"idEdificio":1,"puntaje":1,"completado":"si","tiempoEmpleado":1})",
       "\"completado\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body);
    // The token goes with every row, so the protected PUT rows get past the token check and fail
    // on their body.
    const BackendAnswer answer = Send(c.method, c.path, c.body, token);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.contentType, "application/json");
    EXPECT_NE(answer.json().value("error", "").find(c.named), std::string::npos) << answer.body;
  }
  EXPECT_EQ(model_.TotalScore(adult_), 0);
  EXPECT_EQ(Login("ana@kemu.test", kAdultPassword).status, 200);  // and no login was counted as failed
}

TEST_F(BackendModelTest, UnservedPathsAnd405sAndScriptedRepliesFirst) {
  EXPECT_EQ(Send("GET", "/nada").status, 404);
  EXPECT_EQ(Send("GET", "/auth/login").status, 405);
  // SendToBackend puts "/api" before each path, so paths outside it need a bare client. "/apix"
  // shares the first letters of the prefix but must not count as being under it.
  httplib::Client plain(server_.origin());
  EXPECT_EQ(plain.Get("/apix/rutas")->status, 404);
  EXPECT_EQ(plain.Get("/")->status, 404);

  // The server's script takes the full path with "/api", while the model's own calls take it
  // without.
  server_.Reply("POST", "/api/auth/login", {.status = 418, .body = "scripted"});
  EXPECT_EQ(Login("ana@kemu.test", kAdultPassword).status, 418);
  // The scripted reply was given before the default handler ran, so the model never saw this
  // login.
  EXPECT_EQ(model_.RequestCount("POST", "/auth/login"), 0);
}

}  // namespace
}  // namespace kemu::loopback
