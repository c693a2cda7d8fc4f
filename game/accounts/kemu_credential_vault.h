#pragma once
// The login e-mail and password, remembered only with the player's consent so
// that the session keeper can sign in again before the session expires. Both
// live in the engine's secure store (engine::Secrets), never in the
// preferences or any other file; the consent is a preference.
//
// A failing store never escapes: it becomes a warning naming the store's
// reason (never a value) and a false or empty answer. Main thread only.

#include <string>
#include <string_view>

namespace kemu {

enum class EstadoConsentimiento {
  SinPreguntar = 0,  // until the login screen records the player's answer
  Acepto = 1,
  Rechazo = 2,
};

class KemuCredentialVault {
 public:
  static constexpr const char* ConsentKey = "kemu_cred_consent_v1";  // preference, int
  static constexpr const char* EmailKey = "kemu_cred_email";         // secure store
  static constexpr const char* PasswordKey = "kemu_cred_password";   // secure store

  // A stored value outside the three reads as SinPreguntar. The setter saves.
  static EstadoConsentimiento Consentimiento();
  static void SetConsentimiento(EstadoConsentimiento estado);

  // Writes the e-mail, then the password (both attempted); true only when
  // both were kept. Empty values give false without touching the store.
  // Consent is the callers' to check.
  static bool Guardar(std::string_view email, std::string_view password);
  // Both outputs start empty. Without consent Acepto: false, nothing read.
  // True when both values were read and are non-empty.
  static bool TryCargar(std::string& email, std::string& password);
  // Removes both values.
  static void Olvidar();

 private:
  static bool Escribir(std::string_view key, std::string_view value);
  static std::string Leer(std::string_view key);
  static void Borrar(std::string_view key);
};

}  // namespace kemu
