// The guide's view of the map scene: the avatar's positions, the buildings'
// anchors and the avatar's street snapping. Ports a scene or test already set
// are kept; the rest come from the map scene's own services.

#include "engine/scene/game_object.h"
#include "game/map/geo_anchored_building.h"
#include "game/map/map_player_controller.h"
#include "game/routes/route_guide_manager.h"

namespace kemu {
namespace {

std::optional<RouteGuideBuildingAnchor> AnchorOfBuilding(engine::GameObject& building) {
  auto* anchored = building.GetComponentInChildren<GeoAnchoredBuilding>(true);
  if (!anchored) return std::nullopt;
  return RouteGuideBuildingAnchor{anchored->HasGeo(), anchored->TargetLat(), anchored->TargetLon(), anchored->IsFixed(),
                                  anchored->UnitsPerMeter()};
}

}  // namespace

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
  // The avatar keeps a plain edge number; the guide keeps the full sticky
  // record (graph and version) for it, so a preference never crosses graphs.
  MapPlayerController::SetStreetSnapper(
      this, [this](double lat, double lon, int& stickyEdge, double& sLat, double& sLon, float& distMeters) {
        const bool snapped = TrySnapGeoToStreet(lat, lon, avatarSticky_, sLat, sLon, distMeters);
        stickyEdge = avatarSticky_.edgeId;
        return snapped;
      });
}

void RouteGuideManager::DisconnectMapScene() { MapPlayerController::ClearStreetSnapper(this); }

}  // namespace kemu
