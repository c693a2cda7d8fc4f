/*
 * Uploads queued scores through coroutines that run on one persistent component.
 * GuardarPuntajeMinijuego starts GuardarRutina, which finds the building's backend id, queues the
 * score and requests a sync; Sincronizar requests one directly. SincronizarRutina sends a snapshot
 * of the queue entry by entry, AnotarRespuesta writes each answer back to the stored queue, and a
 * pass that leaves nothing pending fetches the server's total. The two flags keep a single sync
 * routine running and turn requests made meanwhile into another pass.
 */
#include "game/accounts/kemu_progreso_sync.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "game/accounts/kemu_api_client.h"
#include "game/accounts/kemu_session_store.h"
#include "game/core/game_manager.h"
#include "game/core/scene_singleton.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<KemuProgresoSync>;

constexpr const char* kTag = "[KemuProgresoSync] ";

}  // namespace

// Clears the running flag however the sync routine ends: at its end, stopped
// with its object, or by an exception. It holds a weak handle, so a routine
// that outlives its component writes nothing.
struct KemuProgresoSync::FinDeSincronizacion {
  explicit FinDeSincronizacion(KemuProgresoSync* s) : sync(s) {}
  // Not copyable, because the destructor of a second copy would clear the running flag while the
  // routine is still at work, and a second sync could then start beside it.
  FinDeSincronizacion(const FinDeSincronizacion&) = delete;
  FinDeSincronizacion& operator=(const FinDeSincronizacion&) = delete;
  ~FinDeSincronizacion() {
    if (KemuProgresoSync* s = sync.get()) s->sincronizando_ = false;
  }
  engine::Ref<KemuProgresoSync> sync;
};

KemuProgresoSync* KemuProgresoSync::Instancia() {
  if (KemuProgresoSync* live = Singleton::Instance()) return live;
  engine::Engine* e = engine::Engine::CurrentOrNull();
  if (e == nullptr) return nullptr;
  engine::GameObject* obj = e->CreateObject(NombreObjeto);
  // The routines run on this object, so it has to outlive scene changes: an upload may still be
  // waiting on the network when the next scene loads.
  e->DontDestroyOnLoad(obj);
  Singleton::Set(obj->AddComponent<KemuProgresoSync>());
  return Singleton::Instance();
}

void KemuProgresoSync::ResetStatics() {
  Singleton::Set(nullptr);
  OlvidarEdificios();
}

void KemuProgresoSync::GuardarPuntajeMinijuego(BuildingDefinitionRef def, std::int32_t puntaje,
                                               std::int32_t tiempoEmpleadoSegundos) {
  if (!def) return;
  if (KemuSessionStore::IdJugador() <= 0 && !KemuSessionStore::HasStoredSession()) return;
  KemuProgresoSync* sync = Instancia();
  if (sync == nullptr) return;
  sync->StartRoutine(
      sync->GuardarRutina(std::move(def), std::max(puntaje, 0), std::max(tiempoEmpleadoSegundos, 0)));
}

void KemuProgresoSync::Sincronizar() {
  if (!KemuSessionStore::TryGetValidToken()) return;
  if (KemuProgresoSync* sync = Instancia()) sync->PedirSincronizacion();
}

void KemuProgresoSync::PedirSincronizacion() {
  if (sincronizando_) {
    resincronizar_ = true;
    return;
  }
  StartRoutine(SincronizarRutina());
}

bool KemuProgresoSync::EsRechazoPermanente(int status) {
  // The excluded codes can succeed later with the same score: 401 and 403 after a new sign-in, 408
  // and 429 after a wait. So 404 and 422 give true, while 401, 429 and 500 give false.
  return status >= 400 && status < 500 && status != 401 && status != 403 && status != 408 && status != 429;
}

std::string KemuProgresoSync::ClaveCola() { return KemuProgresoCola::Clave(KemuSessionStore::IdJugador()); }

void KemuProgresoSync::OnDisable() {
  // Deactivation stops the routines; a request after it starts afresh.
  sincronizando_ = false;
  resincronizar_ = false;
}

// The parameters are taken by value because they must live in the coroutine frame across the wait,
// long after the caller has returned.
engine::Routine KemuProgresoSync::GuardarRutina(BuildingDefinitionRef def, std::int32_t puntaje,
                                                std::int32_t tiempo) {
  const std::optional<std::string> token = KemuSessionStore::TryGetValidToken();
  if (!token) co_return;
  const std::string clave = ClaveCola();
  // The id set on the asset wins over the remembered one. IdRecordado gives -1 when nothing is
  // stored, and only an id of 0 or less leads to the search by name, which may need the network.
  std::int32_t id = def->idEdificioBackend > 0 ? def->idEdificioBackend : IdRecordado(*def);
  if (id <= 0) co_await ResolverIdPorNombre(*token, def, [&id](std::int32_t found) { id = found; });
  if (id <= 0) {
    engine::Log::Warning(std::string(kTag) + "No se pudo guardar el puntaje de '" + def->displayName +
                         "': no se encontro su ID en el backend. Captura 'idEdificioBackend' o 'nombreEnBackend' en " +
                         def->assetName + " (ver arriba la lista de edificios del servidor).");
    co_return;
  }
  KemuProgresoCola::Encolar(clave, id, puntaje, tiempo);
  PedirSincronizacion();
}

engine::Routine KemuProgresoSync::SincronizarRutina() {
  const FinDeSincronizacion fin(this);
  sincronizando_ = true;
  do {
    // Cleared at the start of the pass, before the queue is read. A request that arrives during
    // any later wait sets it again and the loop repeats; clearing it at the end would lose that
    // request.
    resincronizar_ = false;
    const std::optional<std::string> token = KemuSessionStore::TryGetValidToken();
    if (!token) break;
    const std::int32_t jugador = KemuSessionStore::IdJugador();
    const std::string clave = KemuProgresoCola::Clave(jugador);
    // A local snapshot: Encolar and the answers rewrite the stored queue during the waits below,
    // but the iterators walk this copy and stay valid.
    const Cola cola = KemuProgresoCola::Leer(clave);
    bool quedoPendiente = false;
    // Encolar appends new buildings at the end, so walking backwards sends the newest first:
    // entries for 3, 7 and 9 go out as 9, 7, 3. An entry that only got a better score keeps its
    // old turn.
    for (auto it = cola.items.rbegin(); it != cola.items.rend(); ++it) {
      SimpleResult r;
      co_await KemuApiClient::GuardarProgresoMinijuego(*token, it->idEdificio, it->puntaje, true, it->tiempoEmpleado,
                                                       [&r](const SimpleResult& answer) { r = answer; });
      if (AnotarRespuesta(clave, *it, r)) quedoPendiente = true;
    }
    // What the answers left, written afresh: an unreadable value goes, an empty queue deletes its key.
    KemuProgresoCola::Guardar(clave, KemuProgresoCola::Leer(clave));
    // While a score is still unsent the server's total does not include it, and taking that total
    // over would lose those points from the local one.
    if (!quedoPendiente) co_await ActualizarTotal(*token, jugador);
  } while (resincronizar_);
}

bool KemuProgresoSync::AnotarRespuesta(const std::string& clave, const Pendiente& enviado, const SimpleResult& r) {
  const std::string edificio = std::to_string(enviado.idEdificio);
  if (r.Ok()) {
    engine::Log::Info(std::string(kTag) + "Puntaje guardado en el servidor: edificio " + edificio + " = " +
                      std::to_string(enviado.puntaje));
    KemuProgresoCola::QuitarSubido(clave, enviado);
    // A better score queued during the upload may still be waiting, but GuardarRutina requested a
    // sync right after queuing it, which set resincronizar_, so the next pass sends it.
    return false;
  }
  const FalloAnotado fallo = KemuProgresoCola::AnotarFallo(clave, enviado, EsRechazoPermanente(r.status));
  engine::Log::Warning(std::string(kTag) + "No se pudo guardar (edificio " + edificio + ", intento " +
                       std::to_string(fallo.intentos) + "): " + r.mensajeError);
  if (fallo.descartado)
    engine::Log::Warning(std::string(kTag) + "El servidor rechaza el puntaje del edificio " + edificio + " (HTTP " +
                         std::to_string(r.status) + ") " + std::to_string(fallo.intentos) +
                         " veces seguidas; se descarta.");
  // False for a dropped entry with no other score for its building, so a score the server refuses
  // for good does not hold back the total for ever.
  return fallo.pendiente;
}

engine::Routine KemuProgresoSync::ActualizarTotal(std::string token, std::int32_t idJugador) {
  PuntajeResult r;
  co_await KemuApiClient::ObtenerPuntajeAcumulado(std::move(token), [&r](const PuntajeResult& answer) { r = answer; });
  if (!r.Ok()) {
    engine::Log::Warning(std::string(kTag) + "No se pudo leer el puntaje acumulado: " + r.mensajeError);
    co_return;
  }
  // The total belongs to the player whose token was sent, and the wait leaves time for a sign-out
  // or another sign-in, so the id is compared again before it is applied.
  if (KemuSessionStore::IdJugador() != idJugador) {
    engine::Log::Info(std::string(kTag) + "Otro jugador entro mientras se leia el puntaje acumulado; no se aplica.");
    co_return;
  }
  // Without a live GameManager the total is simply not applied; the next clean pass reads it
  // again.
  if (GameManager* manager = GameManager::Instance()) manager->Score().SetTotal(r.puntajeAcumulado);
}

}  // namespace kemu
