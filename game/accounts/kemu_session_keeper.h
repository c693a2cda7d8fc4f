#pragma once
// Keeps the player signed in across launches: renews the session shortly
// before it expires by logging in again with the remembered credentials
// (KemuCredentialVault), and clears a session left idle for over 30 days.
//
// One component on a persistent object "KemuSessionKeeper", made by the start
// hook after the first scene has loaded. It checks the session (Revisar) when
// it starts, when the application gains the focus and when it resumes; when
// the application loses the focus or is paused it records activity instead.
//
// Renewal: idle -> renewing (`renovando`) -> idle. Only one login runs at a
// time: callers that ask while one runs join the waiting list (`enEspera`)
// and all hear the one result, in the order they asked, after the session was
// stored. A renewal stores a session only for the account already signed in
// (the remembered e-mail is the session's, ignoring case, and the answer names
// the same player); anything else stores nothing and answers false. A failed
// renewal leaves the stored session as it was, to its expiry. Refused
// credentials are forgotten; the session is not cleared here.
//
// Main thread only. The waiting list and flag are process-wide.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/component.h"
#include "game/accounts/kemu_api_records.h"

namespace kemu {

class KemuSessionKeeper : public engine::Component {
 public:
  static constexpr const char* NombreObjeto = "KemuSessionKeeper";
  // Renewal starts when fewer seconds than this remain.
  static constexpr std::int64_t MargenRenovacionSeg = 3600;

  ~KemuSessionKeeper() override;

  // Start hook (after the first scene has loaded).
  static void Arrancar();
  // The keeper, made on its persistent object when none lives.
  static KemuSessionKeeper& Asegurar();
  static KemuSessionKeeper* Instance();

  // Logs in again with the remembered credentials; `onFin` (optional) hears
  // true when a fresh session was stored.
  static void Renovar(std::function<void(bool)> onFin = {});
  static bool renovando();

  static void ResetStatics();  // the game's reset list only

 protected:
  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Revisar();
  void AlCambiarFoco(bool hasFocus);
  void AlPausar(bool paused);
  engine::Routine Renovacion(std::string email, std::string password);
  static bool GuardarRenovada(const LoginResult& result, const std::string& email);
  static void Terminar(bool ok);

  std::uint64_t focusId_ = 0;
  std::uint64_t pauseId_ = 0;
  bool duplicado_ = false;
};

}  // namespace kemu
