// The guide's view of the map scene: the avatar's positions, the buildings'
// anchors and hosts, the avatar's street snapping and the hosts' street
// points. Ports a scene or test already set are kept; the rest come from the
// map scene's own services.

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/map/geo_anchored_building.h"
#include "game/map/map_player_controller.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_host_character.h"

namespace kemu {
namespace {

std::optional<RouteGuideBuildingAnchor> AnchorOfBuilding(engine::GameObject& building) {
  auto* anchored = building.GetComponentInChildren<GeoAnchoredBuilding>(true);
  if (!anchored) return std::nullopt;
  return RouteGuideBuildingAnchor{anchored->HasGeo(), anchored->TargetLat(), anchored->TargetLon(), anchored->IsFixed(),
                                  anchored->UnitsPerMeter()};
}

std::optional<engine::Vector3> HostPositionOf(engine::GameObject& building) {
  RouteHostCharacter* host = RouteGuideManager::FindHostFor(&building);
  if (!host) return std::nullopt;
  host->ActualizarAhora();
  return host->transform().position();
}

RouteHostCharacter* FindHostBelow(engine::GameObject& obj, const engine::GameObject& building) {
  if (!obj.activeInHierarchy()) return nullptr;
  for (const auto& c : obj.components()) {
    auto* host = dynamic_cast<RouteHostCharacter*>(c.get());
    if (host && !host->isDestroyed() && host->building == &building) return host;
  }
  for (engine::Transform* child : obj.transform().children()) {
    if (RouteHostCharacter* host = FindHostBelow(child->gameObject(), building)) return host;
  }
  return nullptr;
}

}  // namespace

RouteHostCharacter* RouteGuideManager::FindHostFor(engine::GameObject* building) {
  return building ? FindHostBelow(*building, *building) : nullptr;
}

void RouteGuideManager::ConnectMapScene() {
  if (!scene.avatarLogicalGeo) {
    scene.avatarLogicalGeo = [](double& lat, double& lon) {
      const MapPlayerController* avatar = MapPlayerController::Instance();
      return avatar && avatar->TryGetLogicalGeo(lat, lon);
    };
  }
  if (!scene.avatarDisplayedGeo) {
    scene.avatarDisplayedGeo = [](double& lat, double& lon) {
      const MapPlayerController* avatar = MapPlayerController::Instance();
      return avatar && avatar->TryGetDisplayedGeo(lat, lon);
    };
  }
  if (!scene.buildingAnchor) scene.buildingAnchor = AnchorOfBuilding;
  if (!scene.hostPosition) scene.hostPosition = HostPositionOf;
  RouteHostCharacter::SetResolverPuntoEnCalle(
      this, [this](const engine::Transform* building) -> std::optional<engine::Vector3> {
        engine::Vector3 snapped;
        if (!building || !TrySnapWorldToNetwork(building->position(), snapped)) return std::nullopt;
        return snapped;
      });
  // The avatar keeps a plain edge number; the guide keeps the full sticky
  // record (graph and version) for it, so a preference never crosses graphs.
  MapPlayerController::SetStreetSnapper(
      this, [this](double lat, double lon, int& stickyEdge, double& sLat, double& sLon, float& distMeters) {
        const bool snapped = TrySnapGeoToStreet(lat, lon, avatarSticky_, sLat, sLon, distMeters);
        stickyEdge = avatarSticky_.edgeId;
        return snapped;
      });
}

void RouteGuideManager::DisconnectMapScene() {
  MapPlayerController::ClearStreetSnapper(this);
  RouteHostCharacter::ClearResolverPuntoEnCalle(this);
}

}  // namespace kemu
