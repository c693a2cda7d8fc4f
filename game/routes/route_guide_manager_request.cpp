// Route requests: the guide hands its settings and street data to the route
// computation (RouteStrategy through RouteFailover, and the routing-service
// routine) and puts each decision it gets back on screen in one place.
#include <utility>

#include "engine/base/log.h"
#include "game/routes/baked_route_legs.h"
#include "game/routes/baked_street_network.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_strategy.h"

namespace kemu {

std::optional<GeoPoint> RouteGuideManager::PlayerGeo() {
  double lat = 0, lon = 0;
  if (!TryGetPlayerGeo(lat, lon)) return std::nullopt;
  return GeoPoint{lat, lon};
}

std::optional<GeoPoint> RouteGuideManager::TargetGeo() const {
  if (!hasTargetGeo) return std::nullopt;
  return GeoPoint{targetLat, targetLon};
}

RouteStrategyInputs RouteGuideManager::StrategyInputs() {
  strategyNetwork_ = BakedStreetNetwork::Get();
  strategyLegs_ = BakedRouteLegs::Load();
  RouteStrategyInputs in;
  in.player = PlayerGeo();
  in.target = TargetGeo();
  in.network = strategyNetwork_.get();
  in.networkGraph = [this] { return GetNetworkGraph(); };
  in.zoneGraph = [this] { return GetZoneGraph(); };
  in.routeGraph = [this] { return GetRouteGraph(); };
  in.legs = strategyLegs_.get();
  in.lastRouteSource = LastRouteSource;
  in.hasRouteCacheForCurrentTarget = HasRouteCacheForCurrentTarget();
  in.tryLoadRouteCacheForTarget = [this](GeoPoint target) -> std::optional<GeoPolyline> {
    GeoPolyline points;
    if (!TryLoadRouteCacheForTarget(target.lat, target.lon, points)) return std::nullopt;
    return points;
  };
  in.orsRequestsToday = OrsRequestsToday();
  return in;
}

void RouteGuideManager::RequestRoute() {
  if (BloqueadoPorZona()) return;
  if (TryApplyLocalRoute(RouteSource::Local)) return;
  RequestOrsRoute();
}

bool RouteGuideManager::TryApplyLocalRoute(RouteSource source) {
  lastLocalRouteAttempt = Now();
  const RouteStrategySettings& s = settings.strategy;
  std::optional<RouteDecision> d = failover.TryApplyLocalRoute(s, StrategyInputs(), source);
  if (!d) return false;
  Apply(*d);
  return true;
}

bool RouteGuideManager::TryApplyNetworkRoute(RouteSource source) {
  const RouteStrategySettings& s = settings.strategy;
  std::optional<RouteDecision> d = failover.TryApplyNetworkRoute(s, StrategyInputs(), source);
  if (!d) return false;
  Apply(*d);
  return true;
}

void RouteGuideManager::RequestOrsRoute() {
  if (BloqueadoPorZona()) return;
  const std::optional<GeoPoint> player = PlayerGeo();
  const auto done = [this](const OrsRouteOutcome& o) { OnOrsRouteDone(o); };
  if (ors.Start(*this, settings.ors, settings.zone, player, TargetGeo(), done)) {
    lastRequestHadPlayerGeo_ = player.has_value();
  }
}

void RouteGuideManager::OnOrsRouteDone(const OrsRouteOutcome& o) {
  const RouteStrategySettings& s = settings.strategy;
  const RouteDecision d = failover.OnOrsOutcome(s, StrategyInputs(), o, fueraDeZona);
  // Only a fresh answer is saved: a redraw of an earlier service route after
  // a failure also says "ors", and must not overwrite the caches with nothing new.
  if (d.action == RouteAction::Adoptar && d.source == RouteSource::Ors) {
    namedStreetPolylines = d.namedStreetPolylines;
    if (!d.namedStreetPolylines.empty()) SaveCachedNamedStreetPolylines(d.namedStreetPolylines);
    SaveCachedRoute(d.points);
    SaveRouteCacheForTarget(o.end.lat, o.end.lon, d.points);
  }
  if (d.intentoLocal) lastLocalRouteAttempt = Now();
  Apply(d);
}

void RouteGuideManager::Apply(const RouteDecision& d) {
  if (d.changesRoute()) {
    routeGeoPoints = d.points;
    LastRouteSource = d.source;
    LastRouteUsedFallback = d.usedFallback;
    LastRouteDistanceMeters = d.distanceMeters;
    LastRouteDurationSeconds = d.durationSeconds;
    routeProgressSegment = 0;
    lastGoodIdentity_ = NextListIdentity();
    routeWorldPoints = ProjectGeoPointsToWorld(routeGeoPoints);
    DrawRoute(routeWorldPoints);
  }
  if (d.resetSeguimiento) {
    ors.ClearCalculating();
    deviationSince = -1;
  }
  if (!d.detail.empty()) baseErrorDetail = d.detail;
  for (const RouteEvent& e : d.events) {
    if (e.kind == RouteEvent::Kind::Calculated) {
      OnRouteCalculated.InvokeIsolated("[RouteGuideManager] OnRouteCalculated");
    } else {
      OnRouteError.InvokeIsolated("[RouteGuideManager] OnRouteError", e.message);
    }
  }
}

float RouteGuideManager::CurrentRetryDelay() const { return failover.CurrentRetryDelay(settings.strategy); }

float RouteGuideManager::MinSecondsBetweenOrsRequestsNow() {
  const RouteStrategySettings& s = settings.strategy;
  return RouteStrategy(s).MinSecondsBetweenOrsRequestsNow(PlayerGeo(), TargetGeo());
}

}  // namespace kemu
