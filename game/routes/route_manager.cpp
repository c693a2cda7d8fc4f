#include "game/routes/route_manager.h"

#include "game/core/scene_singleton.h"
#include "game/routes/route_guide_manager.h"

namespace kemu {

using Singleton = SceneSingleton<RouteManager>;

RouteManager* RouteManager::Instance() { return Singleton::Instance(); }

// TODO(progress): the lifecycle, read-outs, start, reset and resume.
void RouteManager::Awake() {}
void RouteManager::Start() {}
void RouteManager::OnDestroy() {}
RouteBuildingInstance* RouteManager::CurrentBuildingInstance() const { return nullptr; }
BuildingDefinitionRef RouteManager::CurrentBuildingDefinition() const { return nullptr; }
RouteDefinitionRef RouteManager::RutaActivaParaMostrar() { return nullptr; }
void RouteManager::StartActiveRoute() {}
void RouteManager::ResetActiveRoute() {}
void RouteManager::NotificarGuiaDetenidaPorJugador() {}
RouteGuideManager* RouteManager::FindRouteGuide() { return nullptr; }
engine::Routine RouteManager::ResumeRoutine() { co_return; }

}  // namespace kemu
