// How far the player is from a building's footprint and from its door, in
// metres of the building's geo anchor.

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/map/geo_anchored_building.h"
#include "game/map/map_player_controller.h"
#include "game/routes/building_body_box.h"
#include "game/routes/route_manager.h"

namespace kemu {
namespace {

// Measures the gap on the ground between the player and a route building, in metres, and turns it
// into the yes or no a tap needs. Both distances start from one basis, the player's world position
// and the anchor's units per metre, and both give -1 when something they need is unknown. A caller
// must therefore test for a negative before comparing with a limit. The gate tries the footprint
// first and the door only when that is too far.
constexpr float kUndetermined = -1;

// What both distances need: the player's world position and the anchor's
// world units per metre; none while either is unknown.
struct DistanceBasis {
  engine::Vector3 player;
  float unitsPerMeter = 0;
};

std::optional<DistanceBasis> BasisFor(const RouteBuildingInstance* building, const engine::Transform* player) {
  if (!building || !player) return std::nullopt;
  const GeoAnchoredBuilding* anchor = building->Anchor.get();
  if (!anchor) anchor = building->gameObject().GetComponent<GeoAnchoredBuilding>();
  // Written as a negated "greater than" so that NaN is refused along with zero and negatives; both
  // distances divide by this value.
  if (!anchor || !anchor->HasGeo() || !(anchor->UnitsPerMeter() > 0)) return std::nullopt;
  return DistanceBasis{player->position(), anchor->UnitsPerMeter()};
}

}  // namespace

engine::Transform* RouteManager::PlayerTransform() {
  // The search runs only while no transform is kept. A failed search stores null, so the next call
  // looks again.
  if (engine::Transform* kept = jugadorCercania_.get()) return kept;
  engine::Transform* found = nullptr;
  if (const MapPlayerController* avatar = MapPlayerController::Instance()) found = avatar->playerTransform;
  if (!found)
    if (engine::GameObject* tagged = gameObject().engine().FindWithTag("Player")) found = &tagged->transform();
  jugadorCercania_ = found;
  return found;
}

float RouteManager::DistanciaAlEdificioMetros(const RouteBuildingInstance* building) {
  const std::optional<DistanceBasis> basis = BasisFor(building, PlayerTransform());
  if (!basis) return kUndetermined;
  const std::optional<engine::Bounds> body =
      MeasureBuildingBody(building->gameObject(), {.activeOnly = true, .withoutHosts = true});
  if (!body) return kUndetermined;

  const engine::Transform& root = building->transform();
  // Taken into the building's local space, so the box test follows the building's rotation.
  const engine::Vector3 p = root.InverseTransformPoint(basis->player);
  const engine::Vector3 lo = body->min(), hi = body->max();
  const engine::Vector3 scale = root.lossyScale();
  // With lo.x -5, hi.x 5 and p.x 8 the gap is 3 local units, or 6 world units at scale 2; between
  // the two sides it is 0. The absolute value keeps a mirrored building's gap positive.
  const float gapX = std::max({lo.x - p.x, 0.0f, p.x - hi.x}) * std::fabs(scale.x);
  const float gapZ = std::max({lo.z - p.z, 0.0f, p.z - hi.z}) * std::fabs(scale.z);
  return std::hypot(gapX, gapZ) / basis->unitsPerMeter;
}

float RouteManager::DistanciaALaEntradaMetros(const RouteBuildingInstance* building) {
  const std::optional<DistanceBasis> basis = BasisFor(building, PlayerTransform());
  if (!basis) return kUndetermined;
  const engine::Transform* door = FindEntrada(building->gameObject().transform());
  if (!door) return kUndetermined;
  const engine::Vector3 a = door->position(), b = basis->player;
  return std::hypot(a.x - b.x, a.z - b.z) / basis->unitsPerMeter;
}

float RouteManager::LimiteInteraccionMetros(const RouteBuildingInstance* building) const {
  const BuildingDefinition* def = building ? building->Definition.get() : nullptr;
  return def && def->distanciaInteraccionMetros > 0 ? def->distanciaInteraccionMetros : distanciaInteraccionMetros;
}

bool RouteManager::EstaCercaParaInteractuar(const RouteBuildingInstance* building) {
  const float edge = DistanciaAlEdificioMetros(building);
  if (edge < 0) return true;  // undetermined: the gate must not lock the player out
  if (edge <= LimiteInteraccionMetros(building)) return true;
  if (distanciaEntradaMetros <= 0) return false;
  const float door = DistanciaALaEntradaMetros(building);
  // An unknown door refuses here, unlike an unknown footprint above, because the player is already
  // known to be beyond the edge limit.
  return door >= 0 && door <= distanciaEntradaMetros;
}

}  // namespace kemu
