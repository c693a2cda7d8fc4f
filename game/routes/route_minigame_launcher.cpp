// The launcher's lifecycle, its triggers and the three requests.

#include "game/routes/route_minigame_launcher.h"

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "game/core/scene_singleton.h"
#include "game/routes/minijuego_abierto.h"
#include "game/routes/route_manager.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<RouteMinigameLauncher>;

constexpr const char* kTag = "[RouteMinigameLauncher] ";

// Names a building in warnings by its asset path, or by its resolved id when that path is empty.
std::string NombreDe(const BuildingDefinition& building) {
  return building.assetPath.empty() ? building.ResolvedId() : building.assetPath;
}

}  // namespace

RouteMinigameLauncher* RouteMinigameLauncher::Instance() { return Singleton::Instance(); }

void RouteMinigameLauncher::Awake() {
  // A launcher that loses the claim stops here, before it touches the probe. The flag then makes
  // Start and OnDestroy return early, so a duplicate neither subscribes nor releases the place
  // held by the first launcher.
  if (!Singleton::Claim(*this, SecondInstance::DestroysItsObject)) {
    duplicate_ = true;
    return;
  }
  // The probe reads whichever launcher lives when it is asked.
  MinijuegoAbierto::Get().lanzadorAbierto = [] {
    const RouteMinigameLauncher* launcher = Instance();
    return launcher && launcher->isOpen;
  };
}

void RouteMinigameLauncher::Start() {
  if (duplicate_) return;
  RouteManager* manager = RouteManager::Instance();
  if (!manager) manager = gameObject().engine().FindObjectOfType<RouteManager>();
  if (!manager) {
    engine::Log::Warning(std::string(kTag) + "No se encontro RouteManager en la escena.");
    return;
  }
  routeManager = manager;
  // The handler captures this, so the id is kept for OnDestroy to unsubscribe with; otherwise the
  // manager could call into a destroyed launcher.
  objectiveSubscription_ = manager->OnBuildingObjectiveReady.Subscribe(
      [this](const RouteDefinitionRef& route, const BuildingDefinitionRef& building) {
        OnObjectiveReady(route, building);
      });
  for (const Trigger& trigger : triggers) {
    if (!trigger.buildingDefinition) continue;
    // A gated building without a scene could never complete its objective.
    if (trigger.minigameSceneName.empty()) {
      engine::Log::Warning(std::string(kTag) + "El disparador de '" + NombreDe(*trigger.buildingDefinition) +
                           "' no nombra ninguna escena de minijuego: se ignora.");
      continue;
    }
    manager->RegisterGatedBuilding(trigger.buildingDefinition);
  }
}

// Deactivating the object stopped the running sequence: none runs now. A
// minigame it left open is closed by the next close request.
void RouteMinigameLauncher::OnDisable() {
  // A stopped routine never reaches Terminar, so its state is reset here. Left set, it would make
  // every later open and restart be ignored and every close be kept or dropped.
  secuencia_ = Secuencia::Ninguna;
  cierrePendiente_ = false;
}

void RouteMinigameLauncher::OnDestroy() {
  if (duplicate_) return;
  // An id of 0 means Start never subscribed, and the reference gives null when the manager was
  // destroyed first.
  if (RouteManager* manager = routeManager.get(); manager && objectiveSubscription_ != 0)
    manager->OnBuildingObjectiveReady.Unsubscribe(objectiveSubscription_);
  objectiveSubscription_ = 0;
  // The chrome lives in no scene: it would outlast the map scene.
  DestruirChrome();
  Singleton::Release(*this);
}

void RouteMinigameLauncher::OnObjectiveReady(const RouteDefinitionRef&, const BuildingDefinitionRef& building) {
  if (!building) return;
  for (const Trigger& trigger : triggers) {
    // The first usable trigger wins: if two name the same building, the later one is not reached.
    if (trigger.buildingDefinition != building || trigger.minigameSceneName.empty()) continue;
    OpenMinigame(trigger.minigameSceneName, trigger.useLandscape, trigger.temaId);
    return;
  }
}

bool RouteMinigameLauncher::SceneLoaded(const std::string& name) const {
  if (name.empty()) return false;
  const engine::Scene* scene = gameObject().engine().scenes().GetSceneByName(name);
  return scene && scene->isLoaded();
}

// --- requests -----------------------------------------------------------------------

void RouteMinigameLauncher::OpenMinigame(std::string_view sceneName, bool landscape, std::string_view temaId) {
  // isOpen is still false during the opening fade, so SequenceRunning is what refuses a second
  // open in that time.
  if (isOpen || sceneName.empty() || SequenceRunning()) return;
  // The views are copied into strings because the routine outlives this call and the caller's text
  // may not.
  Empezar(Secuencia::Abriendo, Abrir(std::string(sceneName), landscape, std::string(temaId)));
}

void RouteMinigameLauncher::CloseCurrentMinigame() {
  if (secuencia_ == Secuencia::Cerrando) return;
  if (secuencia_ != Secuencia::Ninguna) {
    cierrePendiente_ = true;
    return;
  }
  const bool loaded = SceneLoaded(currentSceneName);
  if (!isOpen && !loaded) return;
  // A scene loaded while isOpen is false is closed all the same. Raising the flag first keeps
  // IsMinigameOpen true until Cerrar clears it.
  if (!isOpen) {
    engine::Log::Warning(std::string(kTag) +
                         "Estado inconsistente detectado en CloseCurrentMinigame (isOpen=false con escena cargada). "
                         "Reconciliando antes de cerrar.");
    isOpen = true;
  }
  Empezar(Secuencia::Cerrando, Cerrar());
}

void RouteMinigameLauncher::RestartCurrentMinigame() {
  if (!isOpen || currentSceneName.empty() || SequenceRunning()) return;
  Empezar(Secuencia::Reiniciando, Reiniciar());
}

void RouteMinigameLauncher::Empezar(Secuencia secuencia, engine::Routine routine) {
  // Set before the routine starts, so its first steps already see a running sequence and a
  // Terminar reached early is not overwritten.
  secuencia_ = secuencia;
  StartRoutine(std::move(routine));
}

void RouteMinigameLauncher::Terminar() {
  // The state must be cleared before the kept close is requested, or CloseCurrentMinigame would
  // only keep it again. For example, a close pressed during a restart sets cierrePendiente_;
  // Reiniciar ends, this starts Cerrar, and the Terminar of Cerrar finds the flag false and stops.
  secuencia_ = Secuencia::Ninguna;
  if (!cierrePendiente_) return;
  cierrePendiente_ = false;
  CloseCurrentMinigame();
}

}  // namespace kemu
