// Results the backend client gives at its first step, without a request:
// offline (the connectivity service says so), a score for a building without
// backend id, a profile update that changes nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/net/network_reachability.h"
#include "game/accounts/connectivity_service.h"
#include "game/accounts/kemu_api_client.h"
#include "game/core/ui_strings.h"
#include "tests/game/accounts/kemu_api_calls.h"
#include "tests/game/accounts/kemu_api_world.h"
#include "tests/support/refused_port.h"

namespace kemu {
namespace {

using test::ApiOp;
using test::Visto;

// Compared word for word and not looked up in UIStrings, so a change to the client's text must be
// repeated here.
constexpr const char* kSinIdDeBackend =
    "Este edificio no tiene un ID de backend configurado (BuildingDefinition.idEdificioBackend); el puntaje no se "
    "guardo en el servidor.";

// Calls made here are expected to answer inside StartRoutine, so the tests read the result
// straight after it and use the server mainly to show that no request arrived.
class KemuApiClientImmediateTest : public ::testing::Test {
 protected:
  // Drives a connectivity service to an offline verdict (no interface, every
  // probe refused), then points the client back at the live backend.
  void GoOffline() {
    engine::NetworkReachability::Force(engine::Reachability::NotReachable);
    ConnectivityService::SetForensicLog([](std::string_view) {});
    test::RefusedPort refused;
    // The backend address is refused as well while the verdict is being reached, since the live
    // server would answer a probe sent to it.
    test::ApiWorld::UseBackend("https://127.0.0.1:" + std::to_string(refused.port()));
    ConnectivitySettings s;
    s.DestinosGenerales = {refused.url("/generate_204")};
    // A single failure with no minimum duration is enough for the offline verdict, which keeps the
    // wait below short.
    s.fallosParaDeclararSinConexion = 1;
    s.segundosMinimosDeFallaConInterfaz = 0;
    s.intervaloSinConexion = 600;
    auto* service = api.world.engine().CreateObject("ConnectivityService")->AddComponent<ConnectivityService>(s);
    ASSERT_TRUE(api.FramesUntil([&] { return !service->IsOnline(); }));
    // With the live server back as the target, an empty request list proves that the client held
    // the call back, not that the address was unreachable.
    test::ApiWorld::UseBackend(api.server.url(""));
  }

  // Starts the call and reads what it delivered before any frame ran.
  std::optional<Visto> AtStart(ApiOp op) {
    // The callback writes to this local by reference, so the helper suits calls that deliver
    // before StartRoutine returns.
    std::optional<Visto> seen;
    api.host->StartRoutine(test::StartApiOp(op, [&](const Visto& v) { seen = v; }));
    return seen;
  }

  test::ApiWorld api;
};

TEST_F(KemuApiClientImmediateTest, OfflineEveryOperationFailsAtOnceWithoutSending) {
  GoOffline();
  // A request sent by mistake would get a normal answer and be recorded, so the check at the end
  // would catch it.
  api.server.SetDefaultHandler([](const loopback::RecordedRequest&) { return loopback::LoopbackReply{.body = "{}"}; });
  for (const ApiOp op : test::kAllApiOps) {
    SCOPED_TRACE(test::NameOf(op));
    const std::optional<Visto> v = AtStart(op);
    ASSERT_TRUE(v.has_value()) << "delivered in the starting step";
    // The token check delivers a bare outcome without a message, so the comparisons below don't
    // apply to it.
    if (op == ApiOp::ValidateToken) {
      EXPECT_EQ(v->outcome, static_cast<int>(ValidateTokenOutcome::ConnectionError));
      continue;
    }
    const int expected = op == ApiOp::Login          ? static_cast<int>(LoginOutcome::ErrorConexion)
                         : op == ApiOp::Registro     ? static_cast<int>(RegistroOutcome::ErrorConexion)
                         : op == ApiOp::VerificarPin ? static_cast<int>(PinOutcome::ErrorConexion)
                                                     : static_cast<int>(SimpleOutcome::ErrorConexion);
    EXPECT_EQ(v->outcome, expected);
    // The score upload has its own offline text; the other operations share one.
    EXPECT_EQ(v->mensaje,
              UIStrings::Get(op == ApiOp::GuardarProgreso ? "api.puntaje_sin_conexion" : "api.sin_conexion"));
  }
  // One frame gives a wrongly queued request the chance to go out before the list is checked.
  api.Frame();
  EXPECT_TRUE(api.server.requests().empty());
}

TEST_F(KemuApiClientImmediateTest, ABuildingWithoutBackendIdFailsBeforeTheOfflineTest) {
  // Online has to come first, because GoOffline isn't undone within the loop.
  for (const bool offline : {false, true}) {
    SCOPED_TRACE(offline ? "offline" : "online");
    if (offline) GoOffline();
    // Zero is the boundary and -3 stands for the negatives; both are refused before the connection
    // is looked at, so the outcome is ErrorServidor even offline.
    for (const std::int32_t id : {0, -3}) {
      std::optional<SimpleResult> seen;
      api.host->StartRoutine(
          KemuApiClient::GuardarProgresoMinijuego("t", id, 100, true, 10, [&](const SimpleResult& r) { seen = r; }));
      ASSERT_TRUE(seen.has_value());
      EXPECT_EQ(seen->outcome, SimpleOutcome::ErrorServidor);
      EXPECT_EQ(seen->mensajeError, kSinIdDeBackend);
    }
  }
  api.Frame();
  EXPECT_TRUE(api.server.requests().empty());
}

TEST_F(KemuApiClientImmediateTest, AProfileUpdateWithoutChangeSendsNothingButOfflineComesFirst) {
  auto sinCambios = [this](const std::string& pin) {
    std::optional<ActualizarPerfilResult> seen;
    api.host->StartRoutine(KemuApiClient::ActualizarMiPerfil("t", "N", "e", "p", false, false, pin,
                                                             [&](const ActualizarPerfilResult& r) { seen = r; }));
    return seen;
  };
  // A PIN alone is no change: with both flags false, the two values give the same answer.
  for (const std::string pin : {"", "1234"}) {
    SCOPED_TRACE("PIN '" + pin + "'");
    const auto online = sinCambios(pin);
    ASSERT_TRUE(online.has_value());
    EXPECT_EQ(online->outcome, SimpleOutcome::ErrorServidor);
    EXPECT_EQ(online->mensajeError, UIStrings::Get("api.sin_cambios"));
  }
  GoOffline();
  // The same call now reports the connection, which shows that the offline test runs before the
  // one for missing changes.
  const auto offline = sinCambios("");
  ASSERT_TRUE(offline.has_value());
  EXPECT_EQ(offline->outcome, SimpleOutcome::ErrorConexion);
  EXPECT_EQ(offline->mensajeError, UIStrings::Get("api.sin_conexion"));
  api.Frame();
  EXPECT_TRUE(api.server.requests().empty());
}

TEST_F(KemuApiClientImmediateTest, BackOnlineTheSameCallIsSent) {
  GoOffline();
  ConnectivityService* service = ConnectivityService::Instance();
  ASSERT_NE(service, nullptr);
  engine::NetworkReachability::Force(engine::Reachability::ReachableViaLocalAreaNetwork);
  // Restoring the interface is followed by a report of successful traffic, and the service must
  // say online before the call is made.
  ConnectivityService::ReportarTraficoOk();
  ASSERT_TRUE(service->IsOnline());
  api.server.Reply("POST", "/api/auth/recuperar", {.status = 204});
  std::optional<SimpleResult> seen;
  api.host->StartRoutine(KemuApiClient::RecuperarPassword("e@example.org", [&](const SimpleResult& r) { seen = r; }));
  // An empty result here separates a call that was really sent from the immediate failures in the
  // other tests.
  EXPECT_FALSE(seen.has_value()) << "sent, so not answered at the start";
  ASSERT_TRUE(api.FramesUntil([&] { return seen.has_value(); }));
  EXPECT_TRUE(seen->Ok());
  EXPECT_EQ(seen->status, 204);
}

}  // namespace
}  // namespace kemu
