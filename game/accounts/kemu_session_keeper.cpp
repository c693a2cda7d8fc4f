/*
 * Renews the stored session by logging in again before it expires. Start, a gained focus and a
 * resume lead to Revisar, which calls Renovar when little time is left. Renovar queues the caller
 * and runs the Renovacion routine on the live keeper; GuardarRenovada then decides whether the
 * answer may replace the session, and Terminar tells the waiting callers. The flag and the waiting
 * list sit in one function-local static, not in the component, so Renovar works before a keeper
 * exists.
 */
#include "game/accounts/kemu_session_keeper.h"

#include <exception>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "game/accounts/kemu_api_client.h"
#include "game/accounts/kemu_credential_vault.h"
#include "game/accounts/kemu_session_store.h"
#include "game/core/scene_singleton.h"
#include "game/routes/full_exception_chain.h"
#include "game/routes/invariant_lower_case.h"

namespace kemu {

namespace {

using Singleton = SceneSingleton<KemuSessionKeeper>;
constexpr const char* kLogPrefix = "[KemuSessionKeeper] ";

struct EstadoRenovacion {
  bool renovando = false;
  std::vector<std::function<void(bool)>> enEspera;
};

EstadoRenovacion& Estado() {
  static EstadoRenovacion estado;
  return estado;
}

// Whether a login answer belongs to the account whose session is stored: the
// remembered e-mail is the session's, ignoring case, and the answer's player
// (when it names one) is the stored player. Says why not, without values.
const char* OtraCuenta(const LoginResponse& respuesta, const std::string& email) {
  const std::string guardado = KemuSessionStore::Email();
  // ClearSession deletes the e-mail, so an answer that arrives after a sign-out finds none here
  // and cannot bring the session back.
  if (guardado.empty() || ToLowerInvariant(guardado) != ToLowerInvariant(email))
    return "el correo recordado no es el de la sesion guardada";
  // An answer that names no player passes on the e-mail alone.
  if (respuesta.jugador && respuesta.jugador->idJugador != KemuSessionStore::IdJugador())
    return "la respuesta es de otro jugador";
  return nullptr;
}

const std::string& TextoOGuardado(const std::string& texto, const std::string& guardado) {
  return texto.empty() ? guardado : texto;
}

}  // namespace

KemuSessionKeeper::~KemuSessionKeeper() = default;

void KemuSessionKeeper::Arrancar() { Asegurar(); }

KemuSessionKeeper& KemuSessionKeeper::Asegurar() {
  if (KemuSessionKeeper* live = Instance()) return *live;
  engine::Engine& eng = engine::Engine::Current();
  engine::GameObject* obj = eng.CreateObject(NombreObjeto);
  eng.DontDestroyOnLoad(obj);
  return *obj->AddComponent<KemuSessionKeeper>();  // it claims the instance as it wakes
}

KemuSessionKeeper* KemuSessionKeeper::Instance() { return Singleton::Instance(); }

bool KemuSessionKeeper::renovando() { return Estado().renovando; }

void KemuSessionKeeper::ResetStatics() { Estado() = {}; }

void KemuSessionKeeper::Awake() {
  if (!Singleton::Claim(*this, SecondInstance::DestroysItself)) {
    // OnDisable and OnDestroy test this mark: without it the retiring copy would wipe the live
    // keeper's renewal and waiting list.
    duplicado_ = true;
    engine::Log::Warning(std::string(kLogPrefix) + "Ya hay uno; el nuevo componente se retira.");
    return;
  }
  engine::Engine& eng = gameObject().engine();
  // The handlers capture this, so the ids are kept for OnDestroy to unsubscribe with before the
  // component is gone.
  focusId_ = eng.applicationFocus.Subscribe([this](bool hasFocus) { AlCambiarFoco(hasFocus); });
  pauseId_ = eng.applicationPause.Subscribe([this](bool paused) { AlPausar(paused); });
}

void KemuSessionKeeper::Start() {
  if (!duplicado_) Revisar();
}

void KemuSessionKeeper::OnDisable() {
  if (duplicado_ || !Estado().renovando) return;
  // The login routine stopped with this component. The keeper only goes when
  // the engine shuts down, where the callers are going too: they are dropped
  // unheard, and the next renewal starts afresh.
  engine::Log::Warning(std::string(kLogPrefix) + "Renovacion interrumpida: el componente se detuvo.");
  Estado() = {};
}

void KemuSessionKeeper::OnDestroy() {
  if (duplicado_) return;
  engine::Engine& eng = gameObject().engine();
  eng.applicationFocus.Unsubscribe(focusId_);
  eng.applicationPause.Unsubscribe(pauseId_);
  Singleton::Release(*this);
}

void KemuSessionKeeper::Revisar() {
  if (!KemuSessionStore::HasStoredSession()) return;
  // Comes before the expiry test because it may clear the session; when it does not, it records
  // activity.
  if (!KemuSessionStore::AplicarPoliticaInactividad()) return;
  // With 3599 seconds left a renewal starts, with 3600 it does not. An expired session or an
  // unreadable expiry (-1) gives a negative number and renews too.
  if (KemuSessionStore::SegundosParaExpirar() < MargenRenovacionSeg) Renovar();
}

void KemuSessionKeeper::AlCambiarFoco(bool hasFocus) {
  if (hasFocus) {
    Revisar();
  } else {
    KemuSessionStore::TocarActividad();
  }
}

void KemuSessionKeeper::AlPausar(bool paused) {
  if (paused) {
    KemuSessionStore::TocarActividad();
  } else {
    Revisar();
  }
}

void KemuSessionKeeper::Renovar(std::function<void(bool)> onFin) {
  EstadoRenovacion& estado = Estado();
  // Queued before the flag is tested, so a caller that comes during a login shares its result.
  if (onFin) estado.enEspera.push_back(std::move(onFin));
  if (estado.renovando) return;
  std::string email;
  std::string password;
  if (!KemuCredentialVault::TryCargar(email, password)) {
    // With no credentials there is nothing to wait for: onFin runs here, before Renovar returns.
    Terminar(false);
    return;
  }
  // Raised before the keeper is made and the routine starts: the Start of a new keeper may call
  // Renovar again and must find it set, and a routine that ended at once would otherwise leave it
  // stuck.
  estado.renovando = true;
  KemuSessionKeeper& keeper = Asegurar();
  keeper.StartRoutine(keeper.Renovacion(std::move(email), std::move(password)));
}

engine::Routine KemuSessionKeeper::Renovacion(std::string email, std::string password) {
  LoginResult result;  // ErrorConexion until the client answers
  co_await KemuApiClient::Login(email, std::move(password), [&result](const LoginResult& r) { result = r; });
  const bool ok = GuardarRenovada(result, email);
  // Lowered after the session is stored but before the callers hear of it, so one that calls
  // Renovar from its callback starts a new login instead of joining one that is over.
  Estado().renovando = false;
  Terminar(ok);
}

bool KemuSessionKeeper::GuardarRenovada(const LoginResult& result, const std::string& email) {
  if (result.outcome != LoginOutcome::Success || !result.data || result.data->token.empty()) {
    // Other failures, such as a lost connection, keep the credentials for the next attempt.
    if (result.outcome == LoginOutcome::CredencialesInvalidas) KemuCredentialVault::Olvidar();
    return false;
  }
  const LoginResponse& respuesta = *result.data;
  if (const char* porque = OtraCuenta(respuesta, email)) {
    engine::Log::Warning(std::string(kLogPrefix) + "La renovacion no se guarda: " + porque + ".");
    return false;
  }
  std::string nombre = KemuSessionStore::Nombre();
  std::string correo = KemuSessionStore::Email();
  if (respuesta.jugador) {
    nombre = TextoOGuardado(respuesta.jugador->nombre, nombre);
    correo = TextoOGuardado(respuesta.jugador->email, correo);
  }
  KemuSessionStore::SaveSession(respuesta.token, respuesta.expiraEnSegundos, KemuSessionStore::IdJugador(), nombre,
                                correo);
  return true;
}

void KemuSessionKeeper::Terminar(bool ok) {
  // The list is taken out first, so a callback that calls Renovar adds to a fresh list and not to
  // the one being walked.
  std::vector<std::function<void(bool)>> llamadas = std::exchange(Estado().enEspera, {});
  for (auto& onFin : llamadas) {
    // A callback that throws is logged, and the ones after it still run.
    try {
      onFin(ok);
    } catch (...) {
      engine::Log::Error(std::string(kLogPrefix) +
                         "Un aviso de renovacion fallo: " + GetFullExceptionChain(std::current_exception()));
    }
  }
}

}  // namespace kemu
