// The route's host characters: a building's own (static) host, and the one
// shared host of a template used by several buildings.

#include "game/routes/route_manager.h"

namespace kemu {

// TODO(progress)
void RouteManager::SpawnStaticHosts() {}
void RouteManager::PlaceSharedHostsForRouteState() {}
void RouteManager::PlaceSharedHostAt(RouteBuildingInstance*) {}
void RouteManager::ConfigureHost(engine::GameObject&, const BuildingDefinition&, engine::GameObject&) {}
int RouteManager::UsesOfHostTemplate(const std::shared_ptr<const engine::ObjectTemplate>&) const { return 0; }

}  // namespace kemu
