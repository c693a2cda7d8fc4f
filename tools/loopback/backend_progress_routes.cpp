// Routes, the building list and the best minigame score per player and building.

#include <algorithm>

#include "tools/loopback/backend_json.h"
#include "tools/loopback/backend_routes.h"

namespace kemu::loopback {
namespace {

// Both the save and the read answer through here, so the client gets the same total in the same
// form.
LoopbackReply Accumulated(const StoredPlayer& player) {
  return JsonReply(200, {{"puntajeAcumulado", BackendState::TotalScore(player)}});
}

}  // namespace

LoopbackReply ObtenerRutas(RouteCall& /*call*/) { return JsonReply(200, nlohmann::json::array()); }

LoopbackReply ObtenerEdificios(RouteCall& call) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [id, nombre] : call.state.buildings()) list.push_back({{"idEdificio", id}, {"nombre", nombre}});
  // The option picks the shape of the answer: {"items": [...]} when set, the bare array otherwise.
  if (call.state.options().wrapBuildingList) return JsonReply(200, {{"items", std::move(list)}});
  return JsonReply(200, list);
}

LoopbackReply GuardarProgresoMinijuego(RouteCall& call) {
  const JsonBody body = JsonBody::Parse(call.request.body);
  const int idEdificio = body.Int("idEdificio");
  const int puntaje = body.Int("puntaje");
  body.Bool("completado");  // required, though every score counts
  const int tiempoEmpleado = body.Int("tiempoEmpleado");
  if (puntaje < 0 || tiempoEmpleado < 0) return ErrorReply(400, "El puntaje y el tiempo no pueden ser negativos.");
  // Checked before the score is touched, because the lookup below would create an entry for any
  // id.
  if (!call.state.buildings().contains(idEdificio)) return ErrorReply(404, "No existe ese edificio.");
  // A first score for a building starts from a new entry of 0. With a best of 80, a score of 50
  // leaves 80 and 95 replaces it, so the total never goes down.
  int& best = call.bearer->best[idEdificio];
  best = std::max(best, puntaje);
  return Accumulated(*call.bearer);
}

LoopbackReply ObtenerPuntajeAcumulado(RouteCall& call) { return Accumulated(*call.bearer); }

}  // namespace kemu::loopback
