#pragma once
// The saved session of the signed-in player. Only the player id is here for
// now: route progress, the onboarding tour and other per-player preference
// keys append it, so every player on a shared phone keeps their own state.

#include <cstdint>

namespace kemu {

class KemuSessionStore {
 public:
  // Preference key of the signed-in player's id (32-bit integer).
  static constexpr const char* IdJugadorKey = "kemu_session_id_jugador";

  // The signed-in player's id; 0 when nobody is signed in (key missing or
  // holding another type than an integer).
  static std::int32_t IdJugador();
};

}  // namespace kemu
