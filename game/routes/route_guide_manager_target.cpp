// Positions, the target's arrival point and the latched destination.
#include <cmath>

#include "engine/base/log.h"
#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/map/gps_location_service.h"
#include "game/map/rumbal_map_setup.h"
#include "game/routes/building_body_box.h"
#include "game/routes/route_guide_manager.h"

namespace kemu {
namespace {

// Beyond this the avatar's street-snapped position is stale and the raw fix wins.
constexpr float kAvatarRawMaxMeters = 500;

}  // namespace

// The outputs are zeroed first, so a failed call leaves 0, 0 rather than an old position. The
// service is looked up again on each call until one is found, and its position counts only while
// it is running and has a real fix.
bool RouteGuideManager::TryGetRawGpsGeo(double& lat, double& lon) {
  lat = lon = 0;
  if (!gps_) gps_ = GPSLocationService::Instance();
  const GPSLocationService* service = gps_.get();
  if (!service || !service->IsRunning() || !service->HasRealFix()) return false;
  lat = service->Latitude();
  lon = service->Longitude();
  return true;
}

// Prefers the avatar's logical position and falls back to the raw fix. The raw read comes first
// for two reasons: it fills gps_, which is used just below, and it supplies the reference for the
// staleness test. With a raw fix, an avatar 80 m away from it is believed, while one 620 m away is
// replaced by the fix.
bool RouteGuideManager::TryGetPlayerGeo(double& lat, double& lon) {
  double rawLat = 0, rawLon = 0;
  const bool raw = TryGetRawGpsGeo(rawLat, rawLon);
  lat = lon = 0;
  const GPSLocationService* service = gps_.get();
  if (!service || !service->HasRealFix()) return false;
  double aLat = 0, aLon = 0;
  if (scene.avatarLogicalGeo && scene.avatarLogicalGeo(aLat, aLon)) {
    // Without a usable raw fix there is nothing to compare with, so the avatar's position is taken
    // as it is.
    const bool stale = raw && HaversineMeters(aLat, aLon, rawLat, rawLon) > kAvatarRawMaxMeters;
    lat = stale ? rawLat : aLat;
    lon = stale ? rawLon : aLon;
    return true;
  }
  if (!raw) return false;
  lat = rawLat;
  lon = rawLon;
  return true;
}

bool RouteGuideManager::TryGetDisplayedGeo(double& lat, double& lon) {
  if (scene.avatarDisplayedGeo && scene.avatarDisplayedGeo(lat, lon)) return true;
  return TryGetPlayerGeo(lat, lon);
}

// The coordinates are written even when the result is false; they mean something only when it is
// true.
bool RouteGuideManager::TryGetTargetGeo(double& lat, double& lon) const {
  lat = target_.lat;
  lon = target_.lon;
  return hasTargetGeo_;
}

std::optional<GeoPoint> RouteGuideManager::PlayerGeo() {
  double lat = 0, lon = 0;
  if (!TryGetPlayerGeo(lat, lon)) return std::nullopt;
  return GeoPoint{lat, lon};
}

std::optional<GeoPoint> RouteGuideManager::RawGpsGeo() {
  double lat = 0, lon = 0;
  if (!TryGetRawGpsGeo(lat, lon)) return std::nullopt;
  return GeoPoint{lat, lon};
}

std::optional<GeoPoint> RouteGuideManager::DisplayedGeo() {
  double lat = 0, lon = 0;
  if (!TryGetDisplayedGeo(lat, lon)) return std::nullopt;
  return GeoPoint{lat, lon};
}

std::optional<GeoPoint> RouteGuideManager::TargetGeo() const {
  if (!hasTargetGeo_) return std::nullopt;
  return target_;
}

std::vector<engine::Vector3> RouteGuideManager::ProjectGeoPointsToWorld(std::span<const GeoPoint> points) const {
  std::vector<engine::Vector3> out;
  ProjectGeoPointsToWorld(points, out);
  return out;
}

// The buffer is emptied before the tile set is checked, so without a map the caller gets no points
// instead of those of an earlier projection. Otherwise there is one output per input, in the same
// order. GeoToWorld takes longitude first.
void RouteGuideManager::ProjectGeoPointsToWorld(std::span<const GeoPoint> points,
                                                std::vector<engine::Vector3>& out) const {
  out.clear();
  const engine::TileSetControl* tiles = tileSet_.get();
  if (!tiles) return;
  out.reserve(points.size());
  for (const GeoPoint& p : points) out.push_back(tiles->GeoToWorld(p.lon, p.lat));
}

float RouteGuideManager::ComputeCurrentUnitsPerMeter(double lat, double lon) const {
  return RouteDrawing::ComputeCurrentUnitsPerMeter(tileSet_.get(), {lat, lon});
}

// Scales the measured units per metre by the ratio between two projections that share centre and
// tile layout and differ in zoom. If the map measures 2 now and the projections give 1 now and 4
// at the reference zoom, the result is 8. It returns 0 without a tile set, so callers must be
// ready for that before dividing.
float RouteGuideManager::ReferenceUnitsPerMeter(double lat) const {
  const engine::TileSetControl* tiles = tileSet_.get();
  if (!tiles) return 0;
  float referenceZoom = ZoomDeReferenciaPorDefecto;
  if (const auto* setup = tiles->gameObject().GetComponent<RumbalMapSetup>()) referenceZoom = setup->maxZoom;
  const engine::TileSetProjection now = tiles->projection();
  const engine::TileSetProjection reference(now.center(), referenceZoom, tiles->textureWidth(), tiles->textureHeight(),
                                            tiles->sizeX(), tiles->sizeZ());
  const double nowUpm = now.UnitsPerMeter(lat);
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // values.
  if (!(nowUpm > 0)) return 0;
  const engine::GeoPoint c = now.center();
  return static_cast<float>(ComputeCurrentUnitsPerMeter(lat, c.lon) * reference.UnitsPerMeter(lat) / nowUpm);
}

std::optional<RouteGuideBuildingAnchor> RouteGuideManager::AnchorOf(engine::GameObject* building) const {
  if (!building || !scene.buildingAnchor) return std::nullopt;
  return scene.buildingAnchor(*building);
}

// Tries the places in order: where the host stands, then a point outside the door, then the
// building's position snapped to the network, or left as it is when no snap is found. The host
// gives only x and z; the height stays the building's.
engine::Vector3 RouteGuideManager::ResolveArrivalWorldPosition(engine::GameObject* building) {
  if (!building) return {};
  engine::Transform& t = building->transform();
  const engine::Vector3 pos = t.position();
  if (settings.destinoEnAnfitrion && scene.hostPosition) {
    if (std::optional<engine::Vector3> host = scene.hostPosition(*building)) return {host->x, pos.y, host->z};
  }
  engine::Transform* door = FindEntrada(t);
  if (!door) {
    engine::Vector3 snapped;
    return TrySnapWorldToNetwork(pos, snapped) ? snapped : pos;
  }
  const engine::Vector3 doorPos = door->position();
  // The way out is the horizontal line from the building's pivot to the door. With the pivot at
  // the origin, the door at x 3, z 4 and a pull-back of 8, the direction is (0.6, 0.8) and the
  // arrival point lands at x 7.8, z 10.4, at the door's height.
  engine::Vector3 d{doorPos.x - pos.x, 0, doorPos.z - pos.z};
  // A door right over the pivot gives no direction to normalize, so the building's forward axis
  // stands in.
  if (d.sqrMagnitude() < 0.0001f) d = t.forward();
  d = d.normalized();
  float pullBack = settings.arrivalPullBackUnits;
  // An anchored building has a known scale, so its distance is set in metres: at 0.5 units per
  // metre, 6 m become 3 world units.
  if (std::optional<RouteGuideBuildingAnchor> a = AnchorOf(building); a && a->isFixed && a->unitsPerMeter > 0) {
    pullBack = a->unitsPerMeter * settings.arrivalPullBackMetrosAnclado;
  }
  return doorPos + d * pullBack;
}

// Sets only the coordinates; hasTargetGeo_ is left to the callers. With a tile set, the arrival
// point is converted back to latitude and longitude. Without one, the anchor's own location is
// used, and if that is missing too target_ stays unchanged.
void RouteGuideManager::LatchTargetGeoFromArrivalPoint() {
  engine::GameObject* target = targetBuilding.get();
  if (!target) return;
  if (const engine::TileSetControl* tiles = tileSet_.get()) {
    target_ = FromEngine(tiles->WorldToGeo(ResolveArrivalWorldPosition(target)));
    return;
  }
  if (std::optional<RouteGuideBuildingAnchor> a = AnchorOf(target); a && a->hasGeo) target_ = {a->lat, a->lon};
}

void RouteGuideManager::TryLatchTargetGeoFromAnchor() {
  if (std::optional<RouteGuideBuildingAnchor> a = AnchorOf(targetBuilding.get()); a && a->hasGeo) {
    LatchTargetGeoFromArrivalPoint();
    hasTargetGeo_ = true;
  }
}

// Once a target is latched, later fixes return at once, so the destination does not move with
// them.
void RouteGuideManager::OnGpsForTargetGeo(float, float) {
  if (hasTargetGeo_) return;
  std::optional<RouteGuideBuildingAnchor> a = AnchorOf(targetBuilding.get());
  if (!a || !a->hasGeo) {
    hasTargetGeo_ = false;
    return;
  }
  LatchTargetGeoFromArrivalPoint();
  hasTargetGeo_ = true;
  if (streets_.SinDatosDeCalles() && !didAutoSeedCache_) {
    // Marked before the request, so later calls do not send another seeding request while the flag
    // stays set.
    didAutoSeedCache_ = true;
    engine::Log::Info("[RouteGuideManager] Calculando ruta en segundo plano para sembrar el cache de calles...");
    RequestRoute();
  }
}

void RouteGuideManager::RetryRouteAsSoonAsRealFix(float, float) {
  // Nothing is retried while the guide is idle, a calculation is under way, the player is outside
  // the zone or a real route is already drawn.
  if (!isRouteActive_ || IsCalculating() || zone_.FueraDeZona() || !follow_.NoRealRouteDrawn()) return;
  const GPSLocationService* service = gps_.get();
  if (!service || !service->HasRealFix()) return;
  // The first fix after a request that had no position retries at once; after
  // that this tick is paced like every other request, so a failing service is
  // not asked once a second.
  if (lastRequestHadPlayerGeo_ && Now() - ors_.lastRecalcTime < CurrentRetryDelay()) {
    // While the service's delay runs, a local route may still be tried at its own shorter pace.
    // With the default 1.5 s, an attempt 1 s ago means waiting and one 2 s ago allows another.
    if (Now() - lastLocalRouteAttempt_ >= settings.localRerouteMinInterval) TryApplyLocalRoute(RouteSource::Local);
    return;
  }
  RequestRoute();
}

}  // namespace kemu
