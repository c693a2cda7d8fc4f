/*
 * Keeps the consent answer in the preferences and the two credentials in the secure store. Saving,
 * loading and forgetting go through three private helpers that turn a store failure into a logged
 * warning, so callers see only a bool or empty text. Loading checks consent itself; saving does
 * not.
 */
#include "game/accounts/kemu_credential_vault.h"

#include <cstdint>
#include <string>

#include "engine/base/log.h"
#include "engine/store/preference_store.h"
#include "engine/store/secure_store.h"

namespace kemu {

EstadoConsentimiento KemuCredentialVault::Consentimiento() {
  const std::int32_t stored = engine::Prefs::GetInt(ConsentKey, 0);
  switch (stored) {
    case static_cast<std::int32_t>(EstadoConsentimiento::Acepto):
      return EstadoConsentimiento::Acepto;
    case static_cast<std::int32_t>(EstadoConsentimiento::Rechazo):
      return EstadoConsentimiento::Rechazo;
    default:
      return EstadoConsentimiento::SinPreguntar;
  }
}

void KemuCredentialVault::SetConsentimiento(EstadoConsentimiento estado) {
  // The enumerator's number is what stays on disk, so renumbering EstadoConsentimiento would
  // change the meaning of answers already stored.
  engine::Prefs::SetInt(ConsentKey, static_cast<std::int32_t>(estado));
  engine::Prefs::Save();
}

bool KemuCredentialVault::Guardar(std::string_view email, std::string_view password) {
  if (email.empty() || password.empty()) return false;
  // Two separate results, because joining the calls with && would skip the password write after a
  // failed e-mail write.
  const bool emailGuardado = Escribir(EmailKey, email);
  const bool passwordGuardado = Escribir(PasswordKey, password);
  return emailGuardado && passwordGuardado;
}

bool KemuCredentialVault::TryCargar(std::string& email, std::string& password) {
  email.clear();
  password.clear();
  if (Consentimiento() != EstadoConsentimiento::Acepto) return false;
  email = Leer(EmailKey);
  password = Leer(PasswordKey);
  // A failed read comes back from Leer as empty text, so it ends in false here. The other output
  // may still hold its value; callers must go by the return value.
  return !email.empty() && !password.empty();
}

// The second removal runs even when the first fails. The consent preference is left as it was.
void KemuCredentialVault::Olvidar() {
  Borrar(EmailKey);
  Borrar(PasswordKey);
}

bool KemuCredentialVault::Escribir(std::string_view key, std::string_view value) {
  const engine::SecureStoreStatus status = engine::Secrets::Save(key, value);
  if (!status.ok) engine::Log::Warning("[KemuCredentialVault] No se pudo guardar: " + status.error);
  return status.ok;
}

std::string KemuCredentialVault::Leer(std::string_view key) {
  std::string value;
  const engine::SecureStoreStatus status = engine::Secrets::Load(key, value);
  if (!status.ok) {
    engine::Log::Warning("[KemuCredentialVault] No se pudo leer: " + status.error);
    // Drops whatever the failed load may have left, so that empty text is the one sign of failure
    // TryCargar has to test.
    value.clear();
  }
  return value;
}

void KemuCredentialVault::Borrar(std::string_view key) {
  const engine::SecureStoreStatus status = engine::Secrets::Remove(key);
  if (!status.ok) engine::Log::Warning("[KemuCredentialVault] No se pudo borrar: " + status.error);
}

}  // namespace kemu
