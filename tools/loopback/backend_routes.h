#pragma once
// The routes of the backend model: one handler per method and path under
// "/api", each answering from the state it is given. Handlers throw
// BadRequest for a body they cannot read; the model turns it into a 400.

#include <span>
#include <string_view>

#include "tools/loopback/backend_state.h"
#include "tools/loopback/loopback_exchange.h"

namespace kemu::loopback {

struct RouteCall {
  BackendState& state;
  const RecordedRequest& request;
  StoredPlayer* bearer = nullptr;  // the token's player, on the routes that need one
};

using RouteHandler = LoopbackReply (*)(RouteCall& call);

struct BackendRoute {
  std::string_view method;
  std::string_view path;  // under "/api"
  bool needsToken = false;
  RouteHandler handle = nullptr;
};

// Every route, in the order the model looks them up.
std::span<const BackendRoute> BackendRoutes();

// Accounts before sign-in (backend_account_routes.cpp).
LoopbackReply Login(RouteCall& call);
LoopbackReply Registro(RouteCall& call);
LoopbackReply RecuperarPassword(RouteCall& call);
LoopbackReply ReenviarTutor(RouteCall& call);

// The signed-in account and what its guardian's PIN guards (backend_guarded_routes.cpp).
LoopbackReply VerificarPin(RouteCall& call);
LoopbackReply EliminarMiCuenta(RouteCall& call);
LoopbackReply ActualizarMiPerfil(RouteCall& call);
LoopbackReply EstadoTutor(RouteCall& call);
LoopbackReply ActualizarTutor(RouteCall& call);

// Routes, buildings and minigame progress (backend_progress_routes.cpp).
LoopbackReply ObtenerRutas(RouteCall& call);
LoopbackReply ObtenerEdificios(RouteCall& call);
LoopbackReply GuardarProgresoMinijuego(RouteCall& call);
LoopbackReply ObtenerPuntajeAcumulado(RouteCall& call);

}  // namespace kemu::loopback
