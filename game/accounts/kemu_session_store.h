#pragma once
// The signed-in player's session in the preference store: the bearer token,
// its expiry, the player's id, name and e-mail, and the time of last activity.
// It tells whether a usable token exists and supplies the player id that
// scopes every per-player preference key of the game (the progress queue, the
// guardian cache and PIN owner, best scores, rewards, the route and
// onboarding keys), so every player on a shared phone keeps their own state.
//
// The token at rest: with a secure store the token lives there and
// "kemu_session_token" holds only a marker that a session is stored; without
// one the key holds the token scrambled with the device key (not encryption:
// it only keeps the token from lying readable in the preferences).
//
// Time is read as Unix seconds from the engine's UTC clock at each use.
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kemu {

class KemuSessionStore {
 public:
  static constexpr const char* TokenKey = "kemu_session_token";
  static constexpr const char* ExpiraKey = "kemu_session_expira_epoch";
  static constexpr const char* IdJugadorKey = "kemu_session_id_jugador";
  static constexpr const char* NombreKey = "kemu_session_nombre";
  static constexpr const char* EmailKey = "kemu_session_email";
  static constexpr const char* UltimaActividadKey = "kemu_session_ultima_actividad";
  static constexpr std::int64_t InactividadMaximaSeg = 2592000;  // 30 days

  // Stores a new session (after a login, registration or renewal); an empty
  // token stores nothing.
  static void SaveSession(std::string_view token, std::int32_t expiraEnSegundos, std::int32_t idJugador,
                          std::string_view nombre, std::string_view email);
  // The usable token: stored, unexpired and readable.
  static std::optional<std::string> TryGetValidToken();
  // A session is stored, expired or not.
  static bool HasStoredSession();

  // The signed-in player's id; 0 when nobody is signed in.
  static std::int32_t IdJugador();
  static std::string Nombre();
  static std::string Email();
  // Overwrites the name and/or e-mail; nullopt keeps the stored value.
  static void ActualizarDatosJugador(std::optional<std::string_view> nombre, std::optional<std::string_view> email);

  // Seconds until the token expires: the largest 64-bit value without a
  // session, -1 when the stored expiry is unreadable.
  static std::int64_t SegundosParaExpirar();
  // True when the session may continue; clears one idle for over 30 days.
  static bool AplicarPoliticaInactividad();
  static void TocarActividad();
  // Logout: the player's saved guide, the guardian state, the session keys.
  static void ClearSession();

  // The scrambling of the token at rest, with the device key: the device's
  // identifier, or the fallback key (a setting of 22 ASCII characters, the
  // same on every device without one).
  static std::string DeviceKey();
  static const std::string& ClaveRespaldo();
  static void SetClaveRespaldo(std::string clave);
  static std::string Ofuscar(std::string_view texto);
  static std::optional<std::string> Desofuscar(std::string_view base64);

  static void Reset();  // the game's reset list only
};

}  // namespace kemu
