/*
 * Keeps the session in preference keys, with the token itself in the secure store when that works.
 * SaveSession writes all the keys together, TryGetValidToken reads the token back in whichever
 * form the preference shows, and ClearSession removes the lot. The presence of TokenKey is what
 * counts as a session, and the expiry and activity methods test it first. The text under TokenKey
 * also tells where the token lies, so code that needs the marker has to run before that key is
 * overwritten or deleted.
 */
#include "game/accounts/kemu_session_store.h"

#include <charconv>
#include <chrono>
#include <limits>

#include "engine/base/log.h"
#include "engine/device/device_info.h"
#include "engine/scene/time.h"
#include "engine/store/preference_store.h"
#include "engine/store/secure_store.h"
#include "game/accounts/kemu_parental_control.h"
#include "game/accounts/token_scrambling.h"
#include "game/routes/route_manager.h"

namespace kemu {

namespace {

constexpr const char* kClaveRespaldoPorDefecto = "KeMuDispositivoSinId22";

std::string& ClaveRespaldoSlot() {
  static std::string clave = kClaveRespaldoPorDefecto;
  return clave;
}

std::int64_t NowUnix() {
  return std::chrono::duration_cast<std::chrono::seconds>(engine::Time::utcNow().time_since_epoch()).count();
}

// Takes the whole text or nothing: "", "12a", " 12" and a number too large for 64 bits give
// nullopt, while "-5" is read as a number.
std::optional<std::int64_t> ParseInt64(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

bool TokenEnAlmacenSeguro() {
  return engine::Prefs::GetString(KemuSessionStore::TokenKey) == KemuSessionStore::MarcaAlmacenSeguro;
}

// Removes the token's secure entry when one may exist. A failure is logged:
// the entry is never read again once the marker is gone, and the next login
// overwrites it.
void BorrarTokenSeguro() {
  // Skipped only when no marker is set and no store is available; with the marker set the removal
  // is tried even then, so that its failure is logged.
  if (!TokenEnAlmacenSeguro() && !engine::Secrets::available()) return;
  const engine::SecureStoreStatus removed = engine::Secrets::Remove(KemuSessionStore::SecureTokenKey);
  if (!removed.ok)
    engine::Log::Warning("[KemuSessionStore] No se pudo borrar el token del almacen seguro: " + removed.error);
}

// Puts the token in the secure store and answers what the preference keeps:
// the marker, or the scrambled token when there is no store or it refused.
std::string GuardarTokenEnReposo(std::string_view token) {
  if (engine::Secrets::available()) {
    const engine::SecureStoreStatus saved = engine::Secrets::Save(KemuSessionStore::SecureTokenKey, token);
    if (saved.ok) return KemuSessionStore::MarcaAlmacenSeguro;
    engine::Log::Warning("[KemuSessionStore] El almacen seguro no guardo el token (" + saved.error +
                         "); queda ofuscado en las preferencias.");
    BorrarTokenSeguro();  // a token of an earlier session must not linger there
  }
  return KemuSessionStore::Ofuscar(token);
}

std::optional<std::string> LeerTokenSeguro() {
  std::string token;
  const engine::SecureStoreStatus loaded = engine::Secrets::Load(KemuSessionStore::SecureTokenKey, token);
  if (loaded.ok) return token;
  engine::Log::Warning("[KemuSessionStore] El almacen seguro no devolvio el token (" + loaded.error +
                       "); no hay token utilizable.");
  return std::nullopt;
}

}  // namespace

void KemuSessionStore::SaveSession(std::string_view token, std::int32_t expiraEnSegundos, std::int32_t idJugador,
                                   std::string_view nombre, std::string_view email) {
  if (token.empty()) {
    engine::Log::Warning("[KemuSessionStore] SaveSession sin token: no se guarda sesion.");
    return;
  }
  const std::int64_t now = NowUnix();
  engine::Prefs::SetString(TokenKey, GuardarTokenEnReposo(token));
  // The lifetime is added in 64 bits to the time read before the token was stored: 1000000 and
  // 7200 give "1007200".
  engine::Prefs::SetString(ExpiraKey, std::to_string(now + expiraEnSegundos));
  engine::Prefs::SetInt(IdJugadorKey, idJugador);
  engine::Prefs::SetString(NombreKey, nombre);
  engine::Prefs::SetString(EmailKey, email);
  engine::Prefs::SetString(UltimaActividadKey, std::to_string(NowUnix()));
  engine::Prefs::Save();
}

std::optional<std::string> KemuSessionStore::TryGetValidToken() {
  if (!HasStoredSession()) return std::nullopt;
  const std::optional<std::int64_t> expira = ParseInt64(engine::Prefs::GetString(ExpiraKey, "0"));
  // The second of expiry already counts as expired, and a missing expiry reads as 0, long past.
  if (!expira || NowUnix() >= *expira) return std::nullopt;
  const std::string stored = engine::Prefs::GetString(TokenKey);
  if (stored.empty()) return std::nullopt;
  std::optional<std::string> token = stored == MarcaAlmacenSeguro ? LeerTokenSeguro() : Desofuscar(stored);
  if (!token || token->empty()) return std::nullopt;
  return token;
}

bool KemuSessionStore::HasStoredSession() { return engine::Prefs::HasKey(TokenKey); }

std::int32_t KemuSessionStore::IdJugador() { return engine::Prefs::GetInt(IdJugadorKey, 0); }
std::string KemuSessionStore::Nombre() { return engine::Prefs::GetString(NombreKey); }
std::string KemuSessionStore::Email() { return engine::Prefs::GetString(EmailKey); }

void KemuSessionStore::ActualizarDatosJugador(std::optional<std::string_view> nombre,
                                              std::optional<std::string_view> email) {
  // An empty text that is present overwrites the stored value; only nullopt leaves it.
  if (nombre) engine::Prefs::SetString(NombreKey, *nombre);
  if (email) engine::Prefs::SetString(EmailKey, *email);
  engine::Prefs::Save();
}

std::int64_t KemuSessionStore::SegundosParaExpirar() {
  if (!HasStoredSession()) return std::numeric_limits<std::int64_t>::max();
  const std::optional<std::int64_t> expira = ParseInt64(engine::Prefs::GetString(ExpiraKey, "0"));
  // Negative like the answer for an expired session, so Revisar renews here too.
  if (!expira) return -1;
  return *expira - NowUnix();
}

bool KemuSessionStore::AplicarPoliticaInactividad() {
  if (!HasStoredSession()) return true;
  const std::int64_t now = NowUnix();
  std::int64_t last = ParseInt64(engine::Prefs::GetString(UltimaActividadKey, "0")).value_or(0);
  // Without a usable time the idle period starts now; counted from 0 it would look decades long
  // and clear the session.
  if (last <= 0) last = now;
  // Exactly 2592000 seconds idle still passes: with last at 1000000 the session is kept at 3592000
  // and cleared at 3592001. A clock set back gives a negative difference and passes too.
  if (now - last > InactividadMaximaSeg) {
    ClearSession();
    return false;
  }
  TocarActividad();
  return true;
}

void KemuSessionStore::TocarActividad() {
  if (!HasStoredSession()) return;
  engine::Prefs::SetString(UltimaActividadKey, std::to_string(NowUnix()));
  engine::Prefs::Save();
}

void KemuSessionStore::ClearSession() {
  RouteManager::BorrarGuiaGuardada();
  KemuParentalControl::Limpiar();
  // Reads the marker under TokenKey, so it comes before the loop that deletes that key.
  BorrarTokenSeguro();
  for (const char* key : {TokenKey, ExpiraKey, IdJugadorKey, NombreKey, EmailKey, UltimaActividadKey})
    engine::Prefs::DeleteKey(key);
  engine::Prefs::Save();
}

// Read afresh for each scrambling and unscrambling, so a scrambled token reads back only while the
// identifier, or the fallback key on a device without one, stays the same.
std::string KemuSessionStore::DeviceKey() {
  const std::string& id = engine::Device::Get().deviceUniqueIdentifier();
  return id.empty() ? ClaveRespaldo() : id;
}

const std::string& KemuSessionStore::ClaveRespaldo() { return ClaveRespaldoSlot(); }
void KemuSessionStore::SetClaveRespaldo(std::string clave) { ClaveRespaldoSlot() = std::move(clave); }

std::string KemuSessionStore::Ofuscar(std::string_view texto) { return TokenScrambling::Ofuscar(texto, DeviceKey()); }

// A key other than the one used to scramble gives wrong text rather than nullopt, which stands for
// malformed Base64 alone.
std::optional<std::string> KemuSessionStore::Desofuscar(std::string_view base64) {
  return TokenScrambling::Desofuscar(base64, DeviceKey());
}

// Restores the fallback key alone; the stored session stays.
void KemuSessionStore::Reset() { ClaveRespaldoSlot() = kClaveRespaldoPorDefecto; }

}  // namespace kemu
