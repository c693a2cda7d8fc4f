// Objectives, the advance from building to building, the guide's
// transitions and the watchdog.

#include "game/routes/route_manager.h"

namespace kemu {

// TODO(visits)
void RouteManager::RegisterGatedBuilding(const BuildingDefinitionRef&) {}
void RouteManager::CompleteCurrentBuildingObjective() {}
void RouteManager::OpenObjective(RouteBuildingInstance*) {}
void RouteManager::Advance() {}
bool RouteManager::ShouldPlayTransition(int) const { return false; }
void RouteManager::PlayGuideDialogueThen(const CharacterDialogueRef&, std::function<void()>) {}
void RouteManager::RouteToCurrentBuilding() {}
engine::Routine RouteManager::RouteToBuildingRoutine(engine::Ref<RouteBuildingInstance>) { co_return; }
engine::Routine RouteManager::Watchdog(std::int32_t, int) { co_return; }
void RouteManager::StopRouteStart() {}

}  // namespace kemu
