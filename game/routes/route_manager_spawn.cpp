// Spawning the active route's buildings for the placement mode, and clearing them.

#include "game/routes/route_manager.h"

namespace kemu {

// TODO(progress)
RouteDefinitionRef RouteManager::ResolveRouteForMode(const RouteDefinitionRef& authored) { return authored; }
void RouteManager::ApplySceneVisibility(const RouteDefinition&) {}
void RouteManager::EnsureActiveRouteSpawned() {}
bool RouteManager::SpawnedSetStillValid() const { return false; }
void RouteManager::SpawnRouteBuildings() {}
engine::GameObject* RouteManager::AcquireOrSpawn(const BuildingDefinitionRef&, int, bool&, bool&) { return nullptr; }
void RouteManager::ApplyPlacementMode(engine::GameObject&, const BuildingDefinition&) {}
void RouteManager::EnsureTapCollider(engine::GameObject&) {}
void RouteManager::ClearSpawnedBuildings() {}
int RouteManager::FirstUnvisitedSlot() const { return -1; }
engine::ContentCatalog& RouteManager::Contenido() { return *contenido; }

}  // namespace kemu
