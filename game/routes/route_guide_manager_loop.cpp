// The per-frame guidance loop: visible route, arrival and re-routing.
#include <algorithm>
#include <cmath>

#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/map/gps_location_service.h"
#include "game/routes/baked_street_network.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_strategy.h"

namespace kemu {
namespace {

// Runs the guidance each frame: it refreshes the diagnostic text, hides the line during dialogue,
// draws the visible route, tests for arrival and then decides whether a new route is needed. The
// follower holds the adopted route and the deviation state, and the drawing context gathers the
// scene's positions once per frame for all drawing steps. Projection and drawing are skipped while
// neither the visible route nor the drawn-route key has changed. Re-routing tries local sources
// before the routing service, each held back by its own minimum interval.
constexpr double kLiveDiagIntervalSec = 0.5;
constexpr float kNetworkMoveIntervalSec = 3;

}  // namespace

RouteFollower::RouteMatch RouteGuideManager::DistanceToRouteMeters(std::span<const GeoPoint> route, double lat,
                                                                   double lon, int minSeg) {
  return RouteFollower::DistanceToRouteMeters(route, {lat, lon}, minSeg);
}

RouteFollower::RouteMatch RouteGuideManager::NearestRouteSegment(std::span<const GeoPoint> route, double lat,
                                                                 double lon, int progress) {
  return RouteFollower::NearestRouteSegment(route, {lat, lon}, progress);
}

std::vector<GeoPoint> RouteGuideManager::BuildVisibleRoute() {
  std::vector<GeoPoint> out;
  follow_.BuildVisibleRoute(PlayerGeo(), DisplayedGeo(), settings.metrosMinimosDeUnion, out);
  return out;
}

void RouteGuideManager::Update() {
  if (duplicate_) return;
  // Runs before the active check, so the diagnostic text stays current even without a route.
  UpdateLiveDiagnostic();
  if (!isRouteActive_ || !RevisarZonaDeServicio()) return;
  UpdateDialogueHiding();
  const RouteDrawingContext ctx = DrawingContext();
  if (follow_.routeGeoPoints().size() > 1 && tileSet_) DrawVisibleRoute(ctx);
  if (drawing_) {
    drawing_->AdvanceFlow(static_cast<float>(engine::Time::deltaTime()));
    drawing_->UpdateMarker(ctx);
  }
  CheckArrival();
  // Tested again because CheckArrival can stop the route and run listeners; without this, a
  // finished route could request a new one in the same frame.
  if (isRouteActive_) MaybeRecalculate();
}

void RouteGuideManager::UpdateDialogueHiding() {
  const DialogueManager* dm = DialogueManager::Instance();
  const bool dialogo = dm && dm->IsDialogueActive();
  // The second test catches a line whose state disagrees with the dialogue: shown during one, or
  // hidden without one. SetVisible gets true in both cases, so the flag has to be stored before
  // the call.
  if (rutaOcultaPorDialogo_ != dialogo || dialogo == lineShown_) {
    rutaOcultaPorDialogo_ = dialogo;
    SetVisible(true);
  }
}

// Built afresh for each use, because it holds raw pointers to scene objects that may be gone
// later. Parts that are unavailable stay at their defaults, and the reference scale is set only
// together with a GPS position.
RouteDrawingContext RouteGuideManager::DrawingContext() {
  RouteDrawingContext ctx;
  ctx.tileSet = tileSet_.get();
  ctx.avatar = PlayerTransform();
  ctx.camera = engine::Camera::main();
  if (engine::GameObject* target = targetBuilding.get()) ctx.arrivalPoint = ResolveArrivalWorldPosition(target);
  if (const GPSLocationService* service = gps_.get(); service && service->IsRunning()) {
    ctx.gps = GeoPoint{service->Latitude(), service->Longitude()};
    ctx.referenceUnitsPerMeter = ReferenceUnitsPerMeter(ctx.gps->lat);
  }
  return ctx;
}

void RouteGuideManager::DrawVisibleRoute(const RouteDrawingContext& ctx) {
  // Has to run each frame, even if nothing is redrawn, because it brings the follower's visible
  // route up to date.
  const bool changed = follow_.ShowVisibleRoute(PlayerGeo(), DisplayedGeo(), settings.metrosMinimosDeUnion);
  const DrawnRouteKey key = DrawnRouteKeyNow(ctx);
  if (!changed && drawnRouteKey_ == key) return;
  ProjectGeoPointsToWorld(follow_.visibleRoute(), routeWorldPoints_);
  // The two-argument overload is needed here: the other one resets the key and would make each
  // frame redraw.
  DrawRoute(routeWorldPoints_, ctx);
  drawnRouteKey_ = key;
}

// Collects what the drawing depends on besides the visible route: map view and transform, avatar,
// camera, arrival point, GPS and route start. A new input to the drawing must be added here too,
// or the line stays stale when only that input changes.
RouteGuideManager::DrawnRouteKey RouteGuideManager::DrawnRouteKeyNow(const RouteDrawingContext& ctx) {
  DrawnRouteKey k;
  if (ctx.tileSet) {
    const engine::TileSetProjection view = ctx.tileSet->projection();
    const engine::Transform& map = ctx.tileSet->transform();
    k.viewLon = view.center().lon;
    k.viewLat = view.center().lat;
    k.viewZoom = view.zoom();
    k.mapPosition = map.position();
    k.mapRotation = map.rotation();
    k.mapScale = map.lossyScale();
  }
  if (ctx.avatar) k.avatar = ctx.avatar->position();
  if (ctx.camera) k.camera = ctx.camera->transform().position();
  k.arrival = ctx.arrivalPoint;
  k.gps = ctx.gps;
  if (drawing_) k.avatarRadius = drawing_->RadioNubaro(ctx.avatar);
  if (!follow_.routeGeoPoints().empty()) k.routeStart = follow_.routeGeoPoints().front();
  return k;
}

void RouteGuideManager::DrawRoute(const std::vector<engine::Vector3>& worldPoints) {
  drawnRouteKey_.reset();  // drawn from elsewhere: the next frame draws the visible route again
  DrawRoute(worldPoints, DrawingContext());
}

void RouteGuideManager::DrawRoute(const std::vector<engine::Vector3>& worldPoints, const RouteDrawingContext& ctx) {
  if (!drawing_) return;
  const GeoPolyline& route = follow_.routeGeoPoints();
  if (!route.empty()) drawing_->UpdateLineWidthForZoom(route.front(), tileSet_.get());
  drawing_->ApplyPointsToLine(worldPoints, ctx);
}

// Two tests can end the route: the world-unit radius, and then the distance over the ground in
// metres. A setting of zero or less turns the second one off, and it is skipped while the player's
// position is unknown.
void RouteGuideManager::CheckArrival() {
  const engine::Transform* player = PlayerTransform();
  engine::GameObject* target = targetBuilding.get();
  if (!player || !target) return;
  bool arrived = PlayerWithinArrivalRadius(ResolveArrivalWorldPosition(target));
  if (!arrived && settings.arrivalDistanceMeters > 0 && hasTargetGeo_) {
    if (const std::optional<GeoPoint> p = PlayerGeo()) {
      arrived = kemu::HaversineMeters(*p, target_) <= settings.arrivalDistanceMeters;
    }
  }
  if (!arrived) return;
  // Stopped before the event is raised, so a listener that starts the next route does not have it
  // stopped right afterwards.
  StopRoute();
  OnRouteReachedTarget.InvokeIsolated("[RouteGuideManager] OnRouteReachedTarget");
}

// The caller must have checked that the player exists, since the transform is used without a test.
// Height is ignored; only x and z count.
bool RouteGuideManager::PlayerWithinArrivalRadius(engine::Vector3 arrival) {
  const engine::Vector3 p = PlayerTransform()->position();
  float d = std::hypot(p.x - arrival.x, p.z - arrival.z);
  // The radius is authored in world units at the reference zoom. Measured at
  // the current zoom it would cover twice the ground per zoom step out, and a
  // zoomed-out player would "arrive" from a street away; so the distance is
  // carried to the reference scale first.
  if (const engine::TileSetControl* tiles = tileSet_.get()) {
    const GeoPoint g = FromEngine(tiles->WorldToGeo(arrival));
    const float now = ComputeCurrentUnitsPerMeter(g.lat, g.lon);
    const float reference = ReferenceUnitsPerMeter(g.lat);
    // At 0.5 units per metre now and 1 at the reference, a measured 10 units becomes 20, so a
    // radius of 15 is not yet reached. If either scale is not positive, the distance is used as
    // measured.
    if (now > 0 && reference > 0) d *= reference / now;
  }
  return d <= settings.arrivalDistance;
}

float RouteGuideManager::DeviationThresholdMeters() {
  const RouteSource source = follow_.LastRouteSource();
  const bool rejoinable = source != RouteSource::Network && source != RouteSource::Rejoin &&
                          !failover_.baseRouteGeo.empty() && GetZoneGraph() != nullptr;
  return follow_.DeviationThresholdMeters(settings.rerouteDeviationMeters, settings.networkRerouteMeters, rejoinable);
}

// Handles one of three situations: no real route drawn, a route that the baked network could
// replace, or a confirmed deviation. Nothing happens while a request is still being calculated.
void RouteGuideManager::MaybeRecalculate() {
  if (IsCalculating() || !playerTransform_) return;
  const double now = Now();
  // Subtracts in double and narrows only the difference, so a large clock value does not cost
  // precision.
  const auto elapsed = [now](double since, float seconds) { return static_cast<float>(now - since) >= seconds; };
  if (follow_.NoRealRouteDrawn()) {
    // TryApplyLocalRoute stamps the attempt time itself, even when it fails, so failures wait out
    // the interval too.
    if (elapsed(lastLocalRouteAttempt_, settings.localRerouteMinInterval) && TryApplyLocalRoute(RouteSource::Local))
      return;
    if (elapsed(ors_.lastRecalcTime, CurrentRetryDelay())) RequestOrsRoute();
    return;
  }
  if (follow_.LastRouteSource() != RouteSource::Network && settings.strategy.useBakedStreetNetwork &&
      BakedStreetNetwork::Available() && elapsed(lastLocalRouteAttempt_, kNetworkMoveIntervalSec)) {
    const std::optional<GeoPoint> p = PlayerGeo();
    if (p && BakedStreetNetwork::Covers(p->lat, p->lon, kNetworkCoverMarginMeters)) {
      // TryApplyNetworkRoute does not stamp the time, so it is done here. The stamp is shared, so
      // a failed network try at second 100 with a local interval of 5 also holds back the local
      // attempt below until second 105.
      lastLocalRouteAttempt_ = now;
      if (TryApplyNetworkRoute(RouteSource::Network)) return;
    }
  }
  const RouteFollower::Desvio desvio =
      follow_.TrackDeviation(now, DeviationThresholdMeters(), settings.deviationConfirmSeconds);
  if (desvio != RouteFollower::Desvio::Confirmado) return;
  if (elapsed(lastLocalRouteAttempt_, settings.localRerouteMinInterval) && TryApplyLocalRoute(RouteSource::Local))
    return;
  if (elapsed(ors_.lastRecalcTime, MinSecondsBetweenOrsRequestsNow())) RequestOrsRoute();
}

void RouteGuideManager::UpdateLiveDiagnostic() {
  const double now = Now();
  if (now - lastLiveDiagTime_ < kLiveDiagIntervalSec) return;
  lastLiveDiagTime_ = now;
  const engine::TileSetControl* tiles = tileSet_.get();
  const std::optional<GeoPoint> raw = RawGpsGeo();
  if (!tiles || !raw) {
    liveSnapDebug_ = "[LIVE] Sin fix de GPS todavia.";
    return;
  }
  // The returned position is dropped; the call is made for the detail text alone.
  SnapPositionToRoute(tiles->GeoToWorld(raw->lon, raw->lat), liveSnapDetail_);
  const engine::MapView* view = mapRef_.get();
  // Appended into kept storage: the line is remade twice a second.
  liveSnapDebug_.assign("[LIVE] zoom=");
  liveSnapDebug_ += InvariantFixed(view ? view->zoom() : -1.0, 1);
  liveSnapDebug_ += " | ";
  liveSnapDebug_ += liveSnapDetail_;
}

engine::Vector3 RouteGuideManager::SnapPositionToRoute(engine::Vector3 world) {
  std::string ignored;
  return SnapPositionToRoute(world, ignored);
}

engine::Vector3 RouteGuideManager::SnapPositionToRoute(engine::Vector3 world, std::string& debugInfo) {
  const engine::TileSetControl* tiles = tileSet_.get();
  if (!tiles) {
    debugInfo = "sin tileset";
    return world;
  }
  const GeoPoint g = FromEngine(tiles->WorldToGeo(world));
  // An empty sticky edge for each call keeps this query independent of the avatar's own street
  // preference and leaves that preference undisturbed.
  StickyEdge none;
  double sLat = 0, sLon = 0;
  float dist = -1;
  const bool onStreet = TrySnapGeoToStreet(g.lat, g.lon, none, sLat, sLon, dist);
  // Appended into the caller's storage, which the live diagnostic keeps.
  if (!onStreet) {
    debugInfo.assign("sin calle a menos de ");
    debugInfo += InvariantFixed(settings.maxSnapToStreetMeters, 0);
    debugInfo += "m | ruta=";
    debugInfo += RouteSourceText(follow_.LastRouteSource());
  } else {
    debugInfo.assign("snap=");
    debugInfo += InvariantFixed(dist, 1);
    debugInfo += "m SNAP-OK | ruta=";
    debugInfo += RouteSourceText(follow_.LastRouteSource());
    debugInfo += " desvio=";
    debugInfo += InvariantFixed(follow_.lastDeviationMeters(), 0);
    debugInfo += "m";
  }
  debugInfo += " | ORS hoy=";
  debugInfo += std::to_string(OrsRequestsToday());
  // Without a street the position goes back unchanged, but the text has already been completed for
  // both outcomes.
  if (!onStreet) return world;
  engine::Vector3 snapped = tiles->GeoToWorld(sLon, sLat);
  snapped.y = world.y;
  return snapped;
}

}  // namespace kemu
