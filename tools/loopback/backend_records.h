#pragma once
// The records the backend model answers with, by the member names the
// game's client reads: JugadorDTO, ControlParentalDTO and LoginResponse.

#include <string>

#include <nlohmann/json.hpp>

#include "tools/loopback/backend_state.h"

namespace kemu::loopback {

// {idJugador, nombre, email, puntaje}; puntaje is the sum of the player's bests.
nlohmann::json JugadorJson(const StoredPlayer& player);
// {tieneTutor, nombreTutor, emailTutor, pinRequerido}, for the signed-in player.
nlohmann::json ControlParentalJson(const StoredPlayer& player);
// {token, expiraEnSegundos, controlParental, jugador}.
nlohmann::json LoginResponseJson(const BackendState& state, const StoredPlayer& player, const std::string& token);

}  // namespace kemu::loopback
