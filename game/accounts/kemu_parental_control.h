#pragma once
// The signed-in player's guardian (tutor) state, cached in memory and in the
// preference store for the player it belongs to, and the guardian PIN the
// backend verified last, remembered in memory only for 300 seconds of real
// time so that a chain of guarded actions asks for it once. Also the PIN
// format check and the lock-out text.
//
// Main thread only. Process-wide; reset with the game's statics.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/routine.h"
#include "game/accounts/kemu_api_records.h"

namespace kemu {

class KemuParentalControl {
 public:
  static constexpr const char* KeyEstado = "kemu.cp.estado";                 // string: the cached state as JSON
  static constexpr const char* KeyEstadoJugador = "kemu.cp.estado.jugador";  // int: the player it belongs to
  static constexpr double PinVigenciaSeg = 300;

  static bool TieneTutor();
  static std::string TutorNombre();
  static std::string TutorEmail();

  // Sets the state of a player (after login, registration, a guardian update
  // or a refresh); no record forgets it.
  static void Establecer(const std::optional<ControlParentalDTO>& dto, std::int32_t idJugador);
  // Forgets the state and the PIN (logout, account deletion).
  static void Limpiar();
  // Reloads the state from the backend; `alTerminar` hears whether it worked.
  static engine::Routine Refrescar(std::function<void(bool)> alTerminar);

  static bool PinVigente();
  static std::string PinActual();
  static void MarcarPinVerificado(std::string pin);
  static void OlvidarPin();

  // Exactly four ASCII digits.
  static bool PinValido(std::string_view pin);
  static std::string TextoBloqueo(std::int32_t segundos);
  static std::string T(std::string_view key, std::string_view respaldo);

  static void Reset();  // the game's reset list only

 private:
  static void CargarCache();
};

}  // namespace kemu
