// What the backend client writes to the log: the warnings and errors its
// answer mapping names, server texts kept to one line, and never a password,
// PIN or token, even when the server quotes one back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "game/accounts/kemu_api_client.h"
#include "tests/game/accounts/kemu_api_calls.h"
#include "tests/game/accounts/kemu_api_world.h"

namespace kemu {
namespace {

using engine::LogLevel;
using test::ApiOp;

// The capture is declared before the world, so it is built first and destroyed last and also sees
// what the world logs while starting and closing.
class KemuApiClientLogTest : public ::testing::Test {
 protected:
  void Answer(ApiOp op, loopback::LoopbackReply reply) {
    // Cases reuse routes, so a reply registered later has to take the place of the earlier one.
    const test::ApiRoute route = test::RouteOf(op);
    api.server.Reply(route.method, route.path, std::move(reply));
  }
  // Runs the call to its callback.
  void Run(engine::Routine call, bool& done) {
    api.host->StartRoutine(std::move(call));
    // The callback sets done through a reference, so the flag must outlive the call. A timeout is
    // recorded as a failure but doesn't end the test.
    EXPECT_TRUE(api.FramesUntil([&] { return done; }));
  }
  void Run(ApiOp op) {
    bool done = false;
    Run(test::StartApiOp(op, [&](const test::Visto&) { done = true; }), done);
  }
  // Keeps the client's own lines by their prefix and puts the level in front, so one string checks
  // both: "warning [KemuApiClient] 500 HTTP 500".
  std::vector<std::string> ClientLines() const {
    std::vector<std::string> out;
    for (const engine::LogLine& line : log.lines())
      if (line.text.starts_with("[KemuApiClient]"))
        out.push_back(std::string(engine::ToString(line.level)) + " " + line.text);
    return out;
  }

  engine::LogCapture log;
  test::ApiWorld api;
};

TEST_F(KemuApiClientLogTest, UnexpectedAnswersAreLoggedWithCodeAndError) {
  struct Case {
    const char* name;
    ApiOp op;
    loopback::LoopbackReply reply;
    std::vector<std::string> lines;  // "level text"; empty: nothing from the client
  };
  // Statuses that are part of normal use log nothing, such as 401 at login or 429 for a PIN.
  // Without an error text in the body the line falls back to "HTTP 500"; with one it quotes it, as
  // in "500: db caida". In the 403 case the JSON escapes decode to a real line break and an escape
  // character, and the log must show them as the visible texts \n and \x1b.
  const std::vector<Case> cases = {
      {"login 500", ApiOp::Login, {.status = 500}, {"warning [KemuApiClient] 500 HTTP 500"}},
      {"login unreadable",
       ApiOp::Login,
       {.body = "<html>"},
       {"error [KemuApiClient] Error parseando login: not valid JSON"}},
      {"login 403 quotes the server on one line",
       ApiOp::Login,
       {.status = 403, .body = R"({"error":"cuenta\nbloqueada \u001b[31m"})"},
       {"warning [KemuApiClient] login 403: cuenta\\nbloqueada \\x1b[31m"}},
      {"login 401 is expected", ApiOp::Login, {.status = 401}, {}},
      {"token 503",
       ApiOp::ValidateToken,
       {.status = 503},
       {"warning [KemuApiClient] ValidateToken: el servidor respondio 503; se conserva la sesion guardada."}},
      {"token 401 is expected", ApiOp::ValidateToken, {.status = 401}, {}},
      {"registro unreadable",
       ApiOp::Registro,
       {.status = 201, .body = "{"},
       {"error [KemuApiClient] Error parseando registro: not valid JSON"}},
      {"registro 502", ApiOp::Registro, {.status = 502}, {"warning [KemuApiClient] 502 HTTP 502"}},
      {"pin 500", ApiOp::VerificarPin, {.status = 500}, {"warning [KemuApiClient] verificar-pin 500 HTTP 500"}},
      {"pin 429 is expected", ApiOp::VerificarPin, {.status = 429}, {}},
      {"perfil null",
       ApiOp::PerfilNombre,
       {.body = "null"},
       {"error [KemuApiClient] Error parseando PUT /auth/mi-cuenta: la respuesta no trae datos (null)"}},
      {"perfil 409", ApiOp::PerfilEmail, {.status = 409}, {"warning [KemuApiClient] 409 HTTP 409"}},
      {"recuperar 404", ApiOp::RecuperarPassword, {.status = 404}, {"warning [KemuApiClient] 404 HTTP 404"}},
      {"recuperar 200", ApiOp::RecuperarPassword, {.status = 200}, {}},
      {"tutor estado 500 names the server's error",
       ApiOp::EstadoTutor,
       {.status = 500, .body = R"({"error":"db caida"})"},
       {"warning [KemuApiClient] 500: db caida"}},
      {"tutor estado 404 is a state", ApiOp::EstadoTutor, {.status = 404}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case, because the comparison below covers the whole list: an extra line fails
    // just as a missing one does.
    log.clear();
    Answer(c.op, c.reply);
    Run(c.op);
    EXPECT_EQ(ClientLines(), c.lines);
  }

  log.clear();
  Answer(ApiOp::ObtenerEdificios, {.fault = loopback::LoopbackFault::Reset});
  Run(ApiOp::ObtenerEdificios);
  const std::vector<std::string> lines = ClientLines();
  ASSERT_EQ(lines.size(), 1u);
  // Just the start is compared, since what follows "connection failed" isn't fixed by this test.
  // The 0 stands where a status would be, as no answer came.
  EXPECT_TRUE(lines[0].starts_with("warning [KemuApiClient] 0 connection failed")) << lines[0];
}

TEST_F(KemuApiClientLogTest, PasswordsPinsAndTokensNeverReachALogLine) {
  // The values are distinctive, so finding one in a line can't be a coincidence and shows which
  // secret got out.
  const std::string password = "Pw-Secreta-77";
  const std::string token = "Tok-Secreto-55";
  const std::string pin = "4817";
  const std::string pinNuevo = "9920";
  const std::string answeredToken = "Tok-Respuesta-99";
  auto login = [&](loopback::LoopbackReply reply) {
    api.server.Reply("POST", "/api/auth/login", std::move(reply));
    bool done = false;
    Run(KemuApiClient::Login("nina@example.org", password, [&](const LoginResult&) { done = true; }), done);
  };
  // Four paths through login: a token in a good answer, the password quoted in an error text, the
  // password as the whole body of a 500, and the password inside JSON that can't be parsed.
  login({.body = R"({"token":")" + answeredToken + R"(","expiraEnSegundos":60})"});
  login({.status = 403, .body = R"({"error":"la clave )" + password + R"( no vale"})"});
  login({.status = 500, .body = password});
  login({.body = "{" + password});

  auto pinCheck = [&](loopback::LoopbackReply reply) {
    api.server.Reply("POST", "/api/auth/verificar-pin", std::move(reply));
    bool done = false;
    Run(KemuApiClient::VerificarPin(token, pin, [&](const PinResult&) { done = true; }), done);
  };
  // The PIN comes back as a bare body, then a wrong-PIN answer and a cut connection take the
  // remaining paths of the check.
  pinCheck({.status = 500, .body = pin});
  pinCheck({.status = 401, .body = R"({"intentosRestantes":1})"});
  pinCheck({.fault = loopback::LoopbackFault::Reset});

  // One error text carries both PINs and the session token, so several secrets have to be removed
  // from the same line.
  api.server.Reply("PUT", "/api/auth/tutor",
                   {.status = 500, .body = R"({"error":"PIN )" + pin + " / " + pinNuevo + " de " + token + R"("})"});
  bool done = false;
  Run(KemuApiClient::ActualizarTutor(token, pin, "Ana", std::nullopt, pinNuevo,
                                     [&](const ParentalResult&) { done = true; }),
      done);

  // Without this the loop below would pass on an empty log and prove nothing.
  ASSERT_FALSE(ClientLines().empty()) << "the failures above were logged";
  EXPECT_TRUE(log.contains("[redacted]")) << "the server's quote is kept, its secret taken out";
  // Goes over the whole capture and not just the client's lines, so a secret written by another
  // layer fails too.
  for (const engine::LogLine& line : log.lines()) {
    for (const std::string& secret : {password, token, pin, pinNuevo, answeredToken})
      EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
  }
}

}  // namespace
}  // namespace kemu
