#pragma once
// The signed-in player's session in the preference store: the bearer token,
// its expiry, the player's id, name and e-mail, and the time of last activity.
// It tells whether a usable token exists and supplies the player id that
// scopes every per-player preference key of the game (the progress queue, the
// guardian cache and PIN owner, best scores, rewards, the route and
// onboarding keys), so every player on a shared phone keeps their own state.
//
// The token at rest: with a secure store (engine::Secrets) the token lives
// there under "kemu_session_token" and the preference of that name holds only
// the marker "secure", so the key still says that a session is stored. Without
// one (none on the machine, or its save failed) the preference holds the token
// scrambled with the device key (not encryption: it only keeps the token from
// lying readable in the preferences); such a token, also one stored before
// the secure store was used, still reads. The marker is never Base64 of a
// token (six characters), so the two forms cannot be confused.
//
// When the secure store held the token but fails to give it back (locked,
// gone, or the entry lost), there is no usable token: a warning with the
// store's reason is logged and the session stays stored, so a store that
// answers again later gives the token back; a new login replaces it.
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
  // The token's entry in the secure store, and what the preference holds then.
  static constexpr const char* SecureTokenKey = "kemu_session_token";
  static constexpr const char* MarcaAlmacenSeguro = "secure";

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
  // Logout, in this order: the player's saved guide (it reads the player id),
  // the guardian state and verified PIN, the token's secure entry and the
  // session keys, then a save. Consent, remembered credentials and other
  // per-player data stay.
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
