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

// Gathers what the route computation needs and carries its decisions back to the screen.
// RequestRoute tries local sources first and asks the routing service only if they give nothing;
// both paths end in Apply. The graphs are passed as functions, so one is built only if the
// strategy asks for it. The network and legs go in as raw pointers, and the members
// strategyNetwork_ and strategyLegs_ keep them alive after this returns. The functions capture the
// guide, so the inputs must not outlive it.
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
  in.lastRouteSource = follow_.LastRouteSource();
  in.hasRouteCacheForCurrentTarget = HasRouteCacheForCurrentTarget();
  in.tryLoadRouteCacheForTarget = [this](GeoPoint target) -> std::optional<GeoPolyline> {
    GeoPolyline points;
    if (!streets_.TryLoadRouteCacheForTarget(target, points)) return std::nullopt;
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
  // Stamped before trying, so a failed attempt also counts towards the re-route interval.
  lastLocalRouteAttempt_ = Now();
  std::optional<RouteDecision> d = failover_.TryApplyLocalRoute(settings.strategy, StrategyInputs(), source);
  if (!d) return false;
  Apply(*d);
  return true;
}

bool RouteGuideManager::TryApplyNetworkRoute(RouteSource source) {
  std::optional<RouteDecision> d = failover_.TryApplyNetworkRoute(settings.strategy, StrategyInputs(), source);
  if (!d) return false;
  Apply(*d);
  return true;
}

void RouteGuideManager::RequestOrsRoute() {
  if (BloqueadoPorZona()) return;
  const std::optional<GeoPoint> player = PlayerGeo();
  const auto done = [this](const OrsRouteOutcome& o) { OnOrsRouteDone(o); };
  if (ors_.Start(*this, settings.ors, settings.zone, player, TargetGeo(), done)) {
    // Updated only when Start accepts, so a refused request does not overwrite what is recorded
    // about the earlier one.
    lastRequestHadPlayerGeo_ = player.has_value();
  }
}

void RouteGuideManager::OnOrsRouteDone(const OrsRouteOutcome& o) {
  const RouteDecision d = failover_.OnOrsOutcome(settings.strategy, StrategyInputs(), o, zone_.FueraDeZona());
  // Only a fresh answer is saved: a redraw of an earlier service route after
  // a failure also says "ors", and must not overwrite the caches with nothing new.
  if (d.action == RouteAction::Adoptar && d.source == RouteSource::Ors) {
    streets_.SetNamedStreetPolylines(d.namedStreetPolylines);
    // An empty list replaces the one in memory but not the stored one, which keeps the last useful
    // names for a later load.
    if (!d.namedStreetPolylines.empty()) streets_.SaveCachedNamedStreetPolylines(d.namedStreetPolylines);
    streets_.SaveCachedRoute(d.points);
    // Stored under the outcome's own end point, because the current target may have changed while
    // the answer was on its way.
    streets_.SaveRouteCacheForTarget(o.end, d.points);
  }
  // A local attempt made while handling the outcome bypasses TryApplyLocalRoute, so its time is
  // recorded here to keep the interval valid.
  if (d.intentoLocal) lastLocalRouteAttempt_ = Now();
  Apply(d);
}

// The order matters: the route is adopted before it is projected and drawn from the follower, and
// events come last so that listeners find the new route and cleared flags in place. An empty
// detail keeps the previous error text.
void RouteGuideManager::Apply(const RouteDecision& d) {
  if (d.changesRoute()) {
    follow_.Adopt(d);
    ProjectGeoPointsToWorld(follow_.routeGeoPoints(), routeWorldPoints_);
    DrawRoute(routeWorldPoints_);
  }
  if (d.resetSeguimiento) {
    ors_.ClearCalculating();
    follow_.EndDeviationSpell();
  }
  if (!d.detail.empty()) baseErrorDetail_ = d.detail;
  for (const RouteEvent& e : d.events) {
    if (e.kind == RouteEvent::Kind::Calculated) {
      OnRouteCalculated.InvokeIsolated("[RouteGuideManager] OnRouteCalculated");
    } else {
      OnRouteError.InvokeIsolated("[RouteGuideManager] OnRouteError", e.message);
    }
  }
}

float RouteGuideManager::CurrentRetryDelay() const { return failover_.CurrentRetryDelay(settings.strategy); }

float RouteGuideManager::MinSecondsBetweenOrsRequestsNow() {
  return RouteStrategy(settings.strategy).MinSecondsBetweenOrsRequestsNow(PlayerGeo(), TargetGeo());
}

}  // namespace kemu
