// The guide's street data, caches, graphs and snapping: forwarders to its
// StreetGraphSet with the target, the fix and the route on screen filled in.
#include "engine/mapview/tile_set_control.h"
#include "game/routes/route_guide_manager.h"

namespace kemu {

// Bundles what the graph builders need to know about this moment. The fix and the target are left
// empty when there is none. The last good route is passed as a pointer into the failover's own
// list, so the context is built afresh for each call and should not be kept beyond it.
StreetGraphContext RouteGuideManager::GraphContext() {
  StreetGraphContext ctx;
  ctx.rawFix = RawGpsGeo();
  ctx.target = TargetGeo();
  ctx.lastGoodRoute = &failover_.lastGoodRouteGeoPoints;
  ctx.lastGoodFromService = follow_.LastRouteSource() == RouteSource::Ors;
  return ctx;
}

void RouteGuideManager::SaveCachedNamedStreetPolylines(const std::vector<GeoPolyline>& groups) {
  streets_.SaveCachedNamedStreetPolylines(groups);
}

void RouteGuideManager::SaveCachedAreaStreetPolylines(const std::vector<GeoPolyline>& groups) {
  streets_.SaveCachedAreaStreetPolylines(groups);
}

void RouteGuideManager::SaveRouteCacheForTarget(double lat, double lon, const GeoPolyline& points) {
  streets_.SaveRouteCacheForTarget({lat, lon}, points);
}

bool RouteGuideManager::TryLoadRouteCacheForTarget(double lat, double lon, GeoPolyline& points) {
  return streets_.TryLoadRouteCacheForTarget({lat, lon}, points);
}

// Looks up target_ as it stands, without consulting hasTargetGeo_, so call it once a target has
// been latched.
const SignedList<GeoPoint>* RouteGuideManager::TryLoadRouteCacheForTargetCached() {
  return streets_.TryLoadRouteCacheForTargetCached(target_);
}

// The flag is tested first because target_ holds coordinates of some kind even before anything has
// been latched.
bool RouteGuideManager::HasRouteCacheForCurrentTarget() const {
  return hasTargetGeo_ && streets_.HasRouteCacheForTarget(target_);
}

bool RouteGuideManager::EnsureGraphReference() { return streets_.EnsureGraphReference(RawGpsGeo()); }

LocalStreetGraph* RouteGuideManager::GetRouteGraph() { return streets_.GetRouteGraph(GraphContext()); }

LocalStreetGraph* RouteGuideManager::GetSnapGraph() { return streets_.GetSnapGraph(GraphContext()); }

// The street set decides from the position and the clock; the download coroutine starts only on
// the Descargar answer and runs on this component.
void RouteGuideManager::FetchAreaStreetsIfNeeded(float lat, float lon) {
  if (streets_.FetchAreaStreetsIfNeeded(lat, lon, Now()) == OverpassAreaStreets::Decision::Descargar) {
    StartRoutine(streets_.areaStreets().Descargar(lat, lon));
  }
}

bool RouteGuideManager::TrySnapGeoToStreet(double lat, double lon, StickyEdge& sticky, double& sLat, double& sLon,
                                           float& distMeters) {
  const std::optional<StreetSnap> snap =
      streets_.TrySnapGeoToStreet({lat, lon}, settings.maxSnapToStreetMeters, sticky, GraphContext());
  // Without a snap the outputs are the input point and a distance of -1. That value passes any
  // "closer than" test, so callers must check the result first.
  sLat = snap ? snap->point.lat : lat;
  sLon = snap ? snap->point.lon : lon;
  distMeters = snap ? snap->meters : -1;
  return snap.has_value();
}

bool RouteGuideManager::TrySnapWorldToNetwork(engine::Vector3 world, engine::Vector3& snapped) {
  snapped = world;
  const engine::TileSetControl* tiles = tileSet_.get();
  if (!tiles) return false;
  const std::optional<GeoPoint> onNetwork = streets_.TrySnapToNetwork(FromEngine(tiles->WorldToGeo(world)));
  if (!onNetwork) return false;
  snapped = tiles->GeoToWorld(onNetwork->lon, onNetwork->lat);
  // Only the horizontal place comes from the network; the caller's height is kept.
  snapped.y = world.y;
  return true;
}

}  // namespace kemu
