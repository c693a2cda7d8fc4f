// How far the player is from a building's footprint and from its door.

#include "game/routes/route_manager.h"

namespace kemu {

// TODO(visits)
float RouteManager::DistanciaAlEdificioMetros(const RouteBuildingInstance*) { return -1; }
float RouteManager::DistanciaALaEntradaMetros(const RouteBuildingInstance*) { return -1; }
bool RouteManager::EstaCercaParaInteractuar(const RouteBuildingInstance*) { return true; }
engine::Transform* RouteManager::PlayerTransform() { return nullptr; }

}  // namespace kemu
