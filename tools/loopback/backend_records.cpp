/*
 * Builds the JSON records for a player, the guardian's data and a login answer, the last one by
 * nesting the other two. They only read the state, and no digest or PIN is put in them.
 */
#include "tools/loopback/backend_records.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kemu::loopback {

nlohmann::json JugadorJson(const StoredPlayer& player) {
  return {{"idJugador", player.idJugador},
          {"nombre", player.nombre},
          {"email", player.email},
          {"puntaje", BackendState::TotalScore(player)}};
}

nlohmann::json ControlParentalJson(const StoredPlayer& player) {
  // Without a guardian the texts are sent empty rather than left out, and tutor is never
  // dereferenced.
  const bool guarded = player.tutor.has_value();
  return {{"tieneTutor", guarded},
          {"nombreTutor", guarded ? player.tutor->nombre : ""},
          {"emailTutor", guarded ? player.tutor->email : ""},
          {"pinRequerido", guarded}};
}

// The token must already be issued; this only reports it. A negative lifetime option is sent as 0.
nlohmann::json LoginResponseJson(const BackendState& state, const StoredPlayer& player, const std::string& token) {
  // The client reads a 32-bit integer.
  const std::int64_t lifetime =
      std::clamp<std::int64_t>(state.options().tokenLifetimeSec, 0, std::numeric_limits<std::int32_t>::max());
  return {{"token", token},
          {"expiraEnSegundos", lifetime},
          {"controlParental", ControlParentalJson(player)},
          {"jugador", JugadorJson(player)}};
}

}  // namespace kemu::loopback
