// The per-frame guidance loop: visible route, arrival and re-routing.
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/routes/baked_street_network.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_strategy.h"

namespace kemu {
namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kLiveDiagIntervalSec = 0.5;
constexpr float kBackwardSegmentCostMeters = 4;  // per segment behind the progress
constexpr float kNetworkMoveIntervalSec = 3;

// Walks the segments from `first` on in flat metres around (lat, lon) and
// keeps the one of least cost(index, distance); the first of equal ones wins.
RouteGuideManager::RouteMatch ClosestSegment(std::span<const GeoPoint> route, double lat, double lon, int first,
                                            const std::function<float(int, float)>& cost) {
  RouteGuideManager::RouteMatch best;
  best.point = GeoPoint{lat, lon};
  if (route.size() < 2) return best;
  const double mLon = kMetersPerDegree * std::cos(lat * kDegToRad);
  float bestCost = std::numeric_limits<float>::max();
  for (int i = std::max(first, 0); i + 1 < static_cast<int>(route.size()); ++i) {
    const double ax = (route[i].lon - lon) * mLon, ay = (route[i].lat - lat) * kMetersPerDegree;
    const double dx = (route[i + 1].lon - route[i].lon) * mLon;
    const double dy = (route[i + 1].lat - route[i].lat) * kMetersPerDegree;
    const double d2 = dx * dx + dy * dy;
    const double t = d2 > 1e-6 ? std::clamp(-(ax * dx + ay * dy) / d2, 0.0, 1.0) : 0.0;
    const float dist = static_cast<float>(std::hypot(ax + t * dx, ay + t * dy));
    const float c = cost(i, dist);
    if (c < bestCost) {
      bestCost = c;
      best.segment = i;
      best.meters = dist;
      best.point = Lerp(route[i], route[i + 1], t);
    }
  }
  return best;
}

float FlatMeters(double lat, double lon, const GeoPoint& p) {
  const double x = (p.lon - lon) * kMetersPerDegree * std::cos(lat * kDegToRad);
  const double y = (p.lat - lat) * kMetersPerDegree;
  return static_cast<float>(std::hypot(x, y));
}

}  // namespace

RouteGuideManager::RouteMatch RouteGuideManager::DistanceToRouteMeters(std::span<const GeoPoint> route, double lat,
                                                                       double lon, int minSeg) {
  return ClosestSegment(route, lat, lon, minSeg, [](int, float d) { return d; });
}

RouteGuideManager::RouteMatch RouteGuideManager::NearestRouteSegment(std::span<const GeoPoint> route, double lat,
                                                                     double lon, int progress) {
  return ClosestSegment(route, lat, lon, 0, [progress](int i, float d) {
    return d + kBackwardSegmentCostMeters * static_cast<float>(std::max(progress - i, 0));
  });
}

void RouteGuideManager::Update() {
  if (duplicate_) return;
  UpdateLiveDiagnostic();
  if (!IsRouteActive || !RevisarZonaDeServicio()) return;
  UpdateDialogueHiding();
  const RouteDrawingContext ctx = DrawingContext();
  if (routeGeoPoints.size() > 1 && tileSet) DrawVisibleRoute(ctx);
  if (drawing_) {
    drawing_->AdvanceFlow(static_cast<float>(engine::Time::deltaTime()));
    drawing_->UpdateMarker(ctx);
  }
  CheckArrival();
  if (IsRouteActive) MaybeRecalculate();
}

void RouteGuideManager::UpdateDialogueHiding() {
  const DialogueManager* dm = DialogueManager::Instance();
  const bool dialogo = dm && dm->IsDialogueActive();
  if (rutaOcultaPorDialogo != dialogo || dialogo == lineShown_) {
    rutaOcultaPorDialogo = dialogo;
    SetVisible(true);
  }
}

void RouteGuideManager::DrawVisibleRoute(const RouteDrawingContext& ctx) {
  BuildVisibleRoute(visibleRoute_);
  remainingRouteMeters = PolylineLengthMeters(visibleRoute_);
  const bool sameRoute = lastVisibleRoute && *lastVisibleRoute == visibleRoute_;
  if (!sameRoute) {
    if (!lastVisibleRoute) lastVisibleRoute.emplace();
    lastVisibleRoute->assign(visibleRoute_.begin(), visibleRoute_.end());
  }
  const DrawnRouteKey key = DrawnRouteKeyNow(ctx);
  if (sameRoute && drawnRouteKey_ == key) return;
  ProjectGeoPointsToWorld(visibleRoute_, routeWorldPoints);
  DrawRoute(routeWorldPoints, ctx);
  drawnRouteKey_ = key;
}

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
  k.gpsRunning = ctx.gpsRunning;
  k.gpsLat = ctx.gpsLat;
  k.gpsLon = ctx.gpsLon;
  if (drawing_) k.avatarRadius = drawing_->RadioNubaro(ctx.avatar);
  if (!routeGeoPoints.empty()) k.routeStart = routeGeoPoints.front();
  return k;
}

void RouteGuideManager::DrawRoute(const std::vector<engine::Vector3>& worldPoints) {
  drawnRouteKey_.reset();  // drawn from elsewhere: the next frame draws the visible route again
  DrawRoute(worldPoints, DrawingContext());
}

void RouteGuideManager::DrawRoute(const std::vector<engine::Vector3>& worldPoints, const RouteDrawingContext& ctx) {
  if (!drawing_) return;
  if (!routeGeoPoints.empty()) {
    drawing_->UpdateLineWidthForZoom(routeGeoPoints.front().lat, routeGeoPoints.front().lon, tileSet.get());
  }
  drawing_->ApplyPointsToLine(worldPoints, ctx);
}

std::vector<GeoPoint> RouteGuideManager::BuildVisibleRoute() {
  std::vector<GeoPoint> out;
  BuildVisibleRoute(out);
  return out;
}

void RouteGuideManager::BuildVisibleRoute(std::vector<GeoPoint>& out) {
  out.clear();
  const std::vector<GeoPoint>& route = routeGeoPoints;
  if (route.empty()) return;
  double lat = 0, lon = 0;
  if (LastRouteUsedFallback) {
    lastDeviationMeters = 0;
    out.push_back(TryGetDisplayedGeo(lat, lon) ? GeoPoint{lat, lon} : route.front());
    out.push_back(route.back());
    return;
  }
  if (TryGetPlayerGeo(lat, lon)) lastDeviationMeters = DistanceToRouteMeters(route, lat, lon, 0).meters;
  if (!TryGetDisplayedGeo(lat, lon)) {
    out.assign(route.begin(), route.end());
    return;
  }
  const RouteMatch m = NearestRouteSegment(route, lat, lon, routeProgressSegment);
  routeProgressSegment = m.segment;
  out.reserve(route.size() - m.segment + 2);
  if (FlatMeters(lat, lon, m.point) > settings.metrosMinimosDeUnion) out.push_back({lat, lon});
  out.push_back(m.point);
  out.insert(out.end(), route.begin() + m.segment + 1, route.end());
  if (out.size() <= 1) out.push_back(route.back());
}

void RouteGuideManager::CheckArrival() {
  const engine::Transform* player = PlayerTransform();
  engine::GameObject* target = targetBuilding.get();
  if (!player || !target) return;
  bool arrived = PlayerWithinArrivalRadius(ResolveArrivalWorldPosition(target));
  double lat = 0, lon = 0;
  if (!arrived && settings.arrivalDistanceMeters > 0 && hasTargetGeo && TryGetPlayerGeo(lat, lon)) {
    arrived = HaversineMeters(lat, lon, targetLat, targetLon) <= settings.arrivalDistanceMeters;
  }
  if (!arrived) return;
  StopRoute();
  OnRouteReachedTarget.InvokeIsolated("[RouteGuideManager] OnRouteReachedTarget");
}

bool RouteGuideManager::PlayerWithinArrivalRadius(engine::Vector3 arrival) {
  const engine::Vector3 p = PlayerTransform()->position();
  float d = std::hypot(p.x - arrival.x, p.z - arrival.z);
  // The radius is authored in world units at the reference zoom. Measured at
  // the current zoom it would cover twice the ground per zoom step out, and a
  // zoomed-out player would "arrive" from a street away; so the distance is
  // carried to the reference scale first.
  if (const engine::TileSetControl* tiles = tileSet.get()) {
    const engine::GeoPoint g = tiles->WorldToGeo(arrival);
    const float now = ComputeCurrentUnitsPerMeter(g.lat, g.lon);
    const float reference = ReferenceUnitsPerMeter(g.lat);
    if (now > 0 && reference > 0) d *= reference / now;
  }
  return d <= settings.arrivalDistance;
}

float RouteGuideManager::DeviationThresholdMeters() {
  const float zoneThreshold = std::min(settings.rerouteDeviationMeters, settings.networkRerouteMeters);
  if (LastRouteSource == RouteSource::Network) return zoneThreshold;
  const bool onZoneStreets = LastRouteSource == RouteSource::Rejoin || (!baseRouteGeo.empty() && GetZoneGraph() != nullptr);
  return onZoneStreets ? zoneThreshold : settings.rerouteDeviationMeters;
}

void RouteGuideManager::MaybeRecalculate() {
  if (IsCalculating() || !playerTransform) return;
  const double now = Now();
  const auto elapsed = [now](double since, float seconds) { return static_cast<float>(now - since) >= seconds; };
  if (NoRealRouteDrawn()) {
    if (elapsed(lastLocalRouteAttempt, settings.localRerouteMinInterval) && TryApplyLocalRoute(RouteSource::Local)) return;
    if (elapsed(lastRecalcTime, CurrentRetryDelay())) RequestOrsRoute();
    return;
  }
  if (LastRouteSource != RouteSource::Network && settings.strategy.useBakedStreetNetwork && BakedStreetNetwork::Available() &&
      elapsed(lastLocalRouteAttempt, kNetworkMoveIntervalSec)) {
    double lat = 0, lon = 0;
    if (TryGetPlayerGeo(lat, lon) && BakedStreetNetwork::Covers(lat, lon, kNetworkCoverMarginMeters)) {
      lastLocalRouteAttempt = now;
      if (TryApplyNetworkRoute(RouteSource::Network)) return;
    }
  }
  if (lastDeviationMeters <= DeviationThresholdMeters()) {
    deviationSince = -1;
    return;
  }
  if (deviationSince < 0) deviationSince = now;
  if (!elapsed(deviationSince, settings.deviationConfirmSeconds)) return;
  if (elapsed(lastLocalRouteAttempt, settings.localRerouteMinInterval) && TryApplyLocalRoute(RouteSource::Local)) return;
  if (elapsed(lastRecalcTime, MinSecondsBetweenOrsRequestsNow())) RequestOrsRoute();
}

void RouteGuideManager::UpdateLiveDiagnostic() {
  const double now = Now();
  if (now - lastLiveDiagTime < kLiveDiagIntervalSec) return;
  lastLiveDiagTime = now;
  double lat = 0, lon = 0;
  const engine::TileSetControl* tiles = tileSet.get();
  if (!tiles || !TryGetRawGpsGeo(lat, lon)) {
    liveSnapDebug = "[LIVE] Sin fix de GPS todavia.";
    return;
  }
  SnapPositionToRoute(tiles->GeoToWorld(lon, lat), liveSnapDetail_);
  const engine::MapView* view = mapRef.get();
  // Appended into kept storage: the line is remade twice a second.
  liveSnapDebug.assign("[LIVE] zoom=");
  liveSnapDebug += InvariantFixed(view ? view->zoom() : -1.0, 1);
  liveSnapDebug += " | ";
  liveSnapDebug += liveSnapDetail_;
}

engine::Vector3 RouteGuideManager::SnapPositionToRoute(engine::Vector3 world) {
  std::string ignored;
  return SnapPositionToRoute(world, ignored);
}

engine::Vector3 RouteGuideManager::SnapPositionToRoute(engine::Vector3 world, std::string& debugInfo) {
  const engine::TileSetControl* tiles = tileSet.get();
  if (!tiles) {
    debugInfo = "sin tileset";
    return world;
  }
  const engine::GeoPoint g = tiles->WorldToGeo(world);
  StickyEdge none;
  double sLat = 0, sLon = 0;
  float dist = -1;
  const bool onStreet = TrySnapGeoToStreet(g.lat, g.lon, none, sLat, sLon, dist);
  // Appended into the caller's storage, which the live diagnostic keeps.
  if (!onStreet) {
    debugInfo.assign("sin calle a menos de ");
    debugInfo += InvariantFixed(settings.maxSnapToStreetMeters, 0);
    debugInfo += "m | ruta=";
    debugInfo += RouteSourceText(LastRouteSource);
  } else {
    debugInfo.assign("snap=");
    debugInfo += InvariantFixed(dist, 1);
    debugInfo += "m SNAP-OK | ruta=";
    debugInfo += RouteSourceText(LastRouteSource);
    debugInfo += " desvio=";
    debugInfo += InvariantFixed(lastDeviationMeters, 0);
    debugInfo += "m";
  }
  debugInfo += " | ORS hoy=";
  debugInfo += std::to_string(OrsRequestsToday());
  if (!onStreet) return world;
  engine::Vector3 snapped = tiles->GeoToWorld(sLon, sLat);
  snapped.y = world.y;
  return snapped;
}

}  // namespace kemu
