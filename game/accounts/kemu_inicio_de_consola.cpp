/*
 * Signs a player in from launch arguments, without the login screen. Start hooks first set the
 * backend address, then create an object that survives scene changes and carries the credentials.
 * Its component sends the login and, on success, stores the session, guardian data, consent and
 * credentials before it sets the score and starts the progress sync. From then on it logs total
 * changes that did not come from play, until it is destroyed.
 */
#include "game/accounts/kemu_inicio_de_consola.h"

#include <chrono>
#include <utility>

#include "engine/base/iso_time.h"
#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "game/accounts/kemu_api_client.h"
#include "game/accounts/kemu_backend_settings.h"
#include "game/accounts/kemu_credential_vault.h"
#include "game/accounts/kemu_parental_control.h"
#include "game/accounts/kemu_progreso_sync.h"
#include "game/accounts/kemu_session_store.h"
#include "game/core/game_manager.h"

namespace kemu {

namespace {

constexpr const char* kTag = "[Cuenta] ";

// When the stored session expires, as UTC text.
std::string Vencimiento() {
  // Counts from the stored session's remaining seconds, so it describes the new session only once
  // SaveSession has run.
  return engine::FormatIsoUtc(engine::Time::utcNow() + std::chrono::seconds(KemuSessionStore::SegundosParaExpirar()));
}

}  // namespace

void KemuInicioDeConsola::Lanzar(engine::Engine& engine, std::string email, std::string password) {
  engine::GameObject* obj = engine.CreateObject("KemuInicioDeConsola");
  engine.DontDestroyOnLoad(obj);
  auto* inicio = obj->AddComponent<KemuInicioDeConsola>();
  // Start reads both fields, so they have to be filled before the engine runs it.
  inicio->email_ = std::move(email);
  inicio->password_ = std::move(password);
}

void KemuInicioDeConsola::Start() {
  engine::Log::Info(std::string(kTag) + "Iniciando sesion como " + email_ + "...");
  // Capturing `this` holds because the routine runs on this component: if the component goes
  // first, the routine ends without calling back.
  StartRoutine(KemuApiClient::Login(email_, password_, [this](const LoginResult& r) { AlResponder(r); }));
}

void KemuInicioDeConsola::AlResponder(const LoginResult& result) {
  // Set on failure as well: it means the attempt is over, not that it succeeded.
  terminado_ = true;
  if (result.outcome != LoginOutcome::Success || !result.data) {
    engine::Log::Warning(std::string(kTag) + "No se pudo iniciar sesion: " + result.mensajeError);
    password_.clear();
    return;
  }
  const LoginResponse& data = *result.data;
  // An answer without a player gives a zero record: id 0, no name, 0 points. The session then
  // takes the typed e-mail, as it does when the player's own e-mail is empty.
  const JugadorDTO jugador = data.jugador.value_or(JugadorDTO{});
  KemuSessionStore::SaveSession(data.token, data.expiraEnSegundos, jugador.idJugador, jugador.nombre,
                                jugador.email.empty() ? email_ : jugador.email);
  KemuParentalControl::Establecer(data.controlParental, jugador.idJugador);
  // Asking to sign in from the command line is the player's consent to be
  // remembered for renewals.
  KemuCredentialVault::SetConsentimiento(EstadoConsentimiento::Acepto);
  // A failed save costs only the remembering; the session stored above stays in use.
  if (!KemuCredentialVault::Guardar(email_, password_))
    engine::Log::Warning(std::string(kTag) + "El inicio de sesion no se recordara: no hay almacen seguro.");
  // Cleared only now because Guardar needed it; the failure path clears it before returning.
  password_.clear();
  engine::Log::Info(std::string(kTag) + "Sesion iniciada: jugador " + std::to_string(jugador.idJugador) + ", " +
                    std::to_string(jugador.puntaje) + " puntos; la sesion vence el " + Vencimiento() + ".");
  if (GameManager* manager = GameManager::Instance()) {
    // The total is set before subscribing, so this first change is not announced as a later one.
    manager->Score().SetTotal(jugador.puntaje);
    manager_ = manager;
    totalCambiado_ = manager->Score().OnScoreChanged.Subscribe([this](std::int32_t total) {
      // Changes made by playing are skipped, which leaves totals that came from elsewhere. The
      // manager is looked up again on each call and may be gone by then.
      if (GameManager* m = manager_.get(); m && !m->Score().UltimoCambioFueJugando()) AnunciarTotalDelServidor(total);
    });
  }
  KemuProgresoSync::Sincronizar();  // what an earlier run left queued
}

void KemuInicioDeConsola::RegistrarArranque(engine::Engine& engine, Arranque arranque) {
  // This wave comes before the login's, so the request already goes to the chosen address. Empty
  // arguments keep the current settings.
  engine.startHooks().Add(engine::HookWave::BeforeSceneLoad, "Consola.Backend",
                          [backend = arranque.backend, caFile = arranque.caFile] {
                            if (!backend.empty()) KemuBackendSettings::SetOrigen(backend);
                            if (!caFile.empty()) KemuBackendSettings::SetCaFile(caFile);
                          });
  // Without an e-mail only the backend hook is registered and no login is attempted.
  if (arranque.email.empty()) return;
  engine.startHooks().Add(engine::HookWave::AfterSceneLoad, "Consola.Login",
                          [&engine, email = std::move(arranque.email),
                           password = std::move(arranque.password)]() mutable {
                            Lanzar(engine, std::move(email), std::move(password));
                          });
}

void KemuInicioDeConsola::AnunciarTotalDelServidor(std::int32_t total) {
  engine::Log::Info(std::string(kTag) + "Puntaje total en el servidor: " + std::to_string(total) + ".");
}

void KemuInicioDeConsola::OnDestroy() {
  password_.clear();
  // The handler captured `this` and must not outlive the component. `manager_` is set together
  // with the subscription, so after a failed login there is nothing to undo.
  if (GameManager* manager = manager_.get()) manager->Score().OnScoreChanged.Unsubscribe(totalCambiado_);
}

}  // namespace kemu
