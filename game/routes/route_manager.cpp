// The route manager's lifecycle, read-outs, start, reset and resume.

#include "game/routes/route_manager.h"

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "game/accounts/kemu_progreso_sync.h"
#include "game/core/scene_singleton.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/map/geo_anchored_building.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_minigame_launcher.h"

namespace kemu {

using Singleton = SceneSingleton<RouteManager>;

RouteManager* RouteManager::Instance() { return Singleton::Instance(); }

void RouteManager::Awake() {
  if (!Singleton::Claim(*this, SecondInstance::DestroysItsObject)) {
    duplicate_ = true;
    return;
  }
  GeoAnchoredBuilding::EscalaOffsetsPruebas = escalaDistanciasPruebas;
  // A root of its own, not under the map: the map object is not the buildings' parent.
  if (!buildingsParent) buildingsParent = &gameObject().engine().CreateObject(RaizDeEdificios)->transform();
}

void RouteManager::Start() {
  if (duplicate_) return;
  MigrateLegacyKeys();
  if (RouteGuideManager* guide = FindRouteGuide()) {
    defaultArrivalDistance_ = guide->settings.arrivalDistance;
    // Arriving is not a visit (that takes a tap on the building), so the
    // arrival is heard and nothing is recorded.
    arrivalSubscription_ = guide->OnRouteReachedTarget.Subscribe([] {});
  } else {
    engine::Log::Warning("[RouteManager] No se encontro RouteGuideManager en la escena.");
  }
  EnsureActiveRouteSpawned();
  if (currentRoute_ && !isCompleted_ && HasRecentActiveGuide()) StartRoutine(ResumeRoutine());
  KemuProgresoSync::Sincronizar();
}

void RouteManager::OnDestroy() {
  if (duplicate_) return;
  if (RouteGuideManager* guide = routeGuide_.get(); guide && arrivalSubscription_ != 0) {
    guide->OnRouteReachedTarget.Unsubscribe(arrivalSubscription_);
  }
  arrivalSubscription_ = 0;
  UnsubscribeDialogueEnded();
  Singleton::Release(*this);
}

// --- read-outs --------------------------------------------------------------------

bool RouteManager::ActiveIndexValid() const {
  return activeRouteIndex >= 0 && activeRouteIndex < static_cast<int>(routes.size());
}

RouteBuildingInstance* RouteManager::CurrentBuildingInstance() const {
  if (!currentRoute_ || currentBuildingIndex_ < 0 || currentBuildingIndex_ >= static_cast<int>(spawnedBuildings_.size()))
    return nullptr;
  return spawnedBuildings_[static_cast<std::size_t>(currentBuildingIndex_)].get();
}

BuildingDefinitionRef RouteManager::CurrentBuildingDefinition() const {
  const RouteBuildingInstance* current = CurrentBuildingInstance();
  return current ? current->Definition : nullptr;
}

RouteDefinitionRef RouteManager::RutaActivaParaMostrar() {
  if (currentRoute_) return currentRoute_;
  if (!ActiveIndexValid()) return nullptr;
  return ResolveRouteForMode(routes[static_cast<std::size_t>(activeRouteIndex)]);
}

RouteGuideManager* RouteManager::FindRouteGuide() {
  if (!routeGuide_) routeGuide_ = RouteGuideManager::Find();
  return routeGuide_.get();
}

// --- operations -------------------------------------------------------------------

void RouteManager::StartActiveRoute() {
  if (routes.empty()) {
    engine::Log::Warning("[RouteManager] No hay rutas configuradas en el Inspector.");
    return;
  }
  if (!ActiveIndexValid()) {
    engine::Log::Warning("[RouteManager] activeRouteIndex fuera de rango.");
    return;
  }
  EnsureActiveRouteSpawned();
  if (!currentRoute_) return;
  if (isCompleted_) {
    OnRouteCompleted.Invoke(currentRoute_);
    return;
  }
  if (!routeStartedEventFired_) {
    routeStartedEventFired_ = true;
    OnRouteStarted.Invoke(currentRoute_);
  }
  RouteToCurrentBuilding();
}

void RouteManager::ResetActiveRoute() {
  if (!ActiveIndexValid()) return;
  const RouteDefinitionRef route = ResolveRouteForMode(routes[static_cast<std::size_t>(activeRouteIndex)]);
  if (!route) return;

  // The open minigame closes before its building's keys go: a minigame left
  // over a restarted route would complete whichever building is current.
  // The visit waiting for its dialogue is dropped before that dialogue is
  // ended, so ending it opens no objective. No puzzle overlay exists in the
  // game yet.
  if (RouteMinigameLauncher* launcher = RouteMinigameLauncher::Instance()) launcher->CloseCurrentMinigame();
  pendingVisitInstance_ = nullptr;
  UnsubscribeDialogueEnded();
  if (DialogueManager* dialogues = DialogueManager::Instance(); dialogues && dialogues->IsDialogueActive()) {
    dialogues->ForceEndDialogue();
  }
  if (RouteGuideManager* guide = FindRouteGuide()) guide->StopRoute();
  SaveActiveGuide(false);
  DeleteVisitedKeys(*route);

  if (SpawnedSetStillValid()) {
    for (const auto& slot : spawnedBuildings_)
      if (RouteBuildingInstance* building = slot.get()) building->ResetForRestart();
    isCompleted_ = false;
    currentBuildingIndex_ = FirstUnvisitedSlot();
    if (currentBuildingIndex_ < 0) isCompleted_ = true;
    PlaceSharedHostsForRouteState();
    PlaceSharedHostAt(CurrentBuildingInstance());
  } else {
    isCompleted_ = false;
    lastSpawnedRouteIndex_ = -1;
    EnsureActiveRouteSpawned();
  }

  if (!currentRoute_) return;
  if (isCompleted_) {
    OnRouteCompleted.Invoke(currentRoute_);
    return;
  }
  routeStartedEventFired_ = true;
  OnRouteStarted.Invoke(currentRoute_);
  RouteToCurrentBuilding();
}

void RouteManager::NotificarGuiaDetenidaPorJugador() { SaveActiveGuide(false); }

engine::Routine RouteManager::ResumeRoutine() {
  // Two frames: the scene's other components have started and the guide has
  // had a frame of its own before it is asked for a route.
  co_await engine::NextFrame();
  co_await engine::NextFrame();
  if (!currentRoute_ || isCompleted_) co_return;
  if (const RouteGuideManager* guide = FindRouteGuide(); guide && guide->IsRouteActive()) co_return;
  engine::Log::Info("[RouteManager] Retomando la guia que estaba activa antes de cerrarse la app.");
  StartActiveRoute();
}

}  // namespace kemu
