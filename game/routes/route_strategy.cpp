/*
 * Finds a walking route from data already on the device and paces the requests to the routing
 * service. TryLocalRoute asks the sources in turn and returns the first decision it gets; an empty
 * result leaves the next step to the caller. The sources here share one pattern: check the inputs,
 * find a path, convert it to geographic points and wrap it with LocalRouteDecision. The two delay
 * methods work from settings, failures and distance alone.
 */
#include "game/routes/route_strategy.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kemu {
namespace {

GeoPolyline PathToGeo(const LocalStreetGraph& graph, const StreetPath& path) {
  GeoPolyline geo;
  geo.reserve(path.points.size());
  for (const engine::Vector2& p : path.points) geo.push_back(graph.ToGeo(p));
  return geo;
}

// An unset getter, a null graph and an empty graph all become null, so callers need a single check
// before searching.
LocalStreetGraph* Graph(const std::function<LocalStreetGraph*()>& getter) {
  LocalStreetGraph* graph = getter ? getter() : nullptr;
  return graph != nullptr && !graph->IsEmpty() ? graph : nullptr;
}

std::string PeticionesHoy(const RouteStrategyInputs& in) {
  return ". Peticiones ORS hoy: " + std::to_string(in.orsRequestsToday);
}

}  // namespace

std::string SinDecimales(double value) {
  // Rounding a NaN or an infinity to an integer has no defined value, so these are written as "0".
  // Finite examples: 2.5 gives "3" and -2.5 gives "-3".
  if (!std::isfinite(value)) return "0";
  return std::to_string(static_cast<long long>(std::llround(value)));
}

RouteDecision LocalRouteDecision(GeoPolyline points, RouteSource source, float lengthMeters, std::string detail) {
  RouteDecision d;
  d.action = RouteAction::Adoptar;
  d.points = std::move(points);
  d.source = source;
  d.distanceMeters = lengthMeters;
  // At 1.3 m/s, 130 m become 100 s.
  d.durationSeconds = lengthMeters / kWalkingMetersPerSecond;
  d.resetSeguimiento = true;
  d.detail = std::move(detail);
  d.events = {{RouteEvent::Kind::Calculated, ""}};
  return d;
}

bool RouteStrategy::NetworkAvailable(const RouteStrategyInputs& in) const {
  return s_.useBakedStreetNetwork && in.network != nullptr && in.network->Available();
}

bool RouteStrategy::NetworkCovers(const RouteStrategyInputs& in, const GeoPoint& p) const {
  // Availability comes first because it also rules out a null network before the call to Covers.
  return NetworkAvailable(in) && in.network->Covers(p.lat, p.lon, kNetworkCoverMarginMeters);
}

std::optional<RouteDecision> RouteStrategy::TryLocalRoute(const RouteStrategyInputs& in,
                                                          const GeoPolyline& baseRouteGeo, RouteSource source) const {
  // The source argument labels only a merged-graph result; a network route is marked Network here
  // whatever the caller passed.
  if (auto network = TryNetworkRoute(in, RouteSource::Network)) return network;
  if (NetworkAvailable(in)) {
    // Two covered ends the network could not join: the routing service decides,
    // not a leg or the merged graph.
    if (in.player && in.target && NetworkCovers(in, *in.player) && NetworkCovers(in, *in.target)) return std::nullopt;
    // Reached with an available network when a position is missing or an end lies outside it. If
    // the rejoin finds nothing the search ends: legs and merged graph are tried only when the
    // network is unavailable.
    return TryRejoinBaseRoute(in, baseRouteGeo);
  }
  if (auto leg = TryBakedLeg(in, false)) return leg;
  // Unless localFirstRouting is set, the merged graph needs a sign of earlier routing: the last
  // route came from the service or from this graph, or the current target has a cached route.
  const bool merged = s_.localFirstRouting || in.lastRouteSource == RouteSource::Ors ||
                      in.lastRouteSource == RouteSource::Local || in.hasRouteCacheForCurrentTarget;
  if (merged) return TryMergedGraph(in, source);
  return std::nullopt;
}

std::optional<RouteDecision> RouteStrategy::TryNetworkRoute(const RouteStrategyInputs& in, RouteSource source) const {
  // Checked before the graph is requested, so the getter is not called when an end lies outside
  // the network.
  if (!in.player || !in.target || !NetworkCovers(in, *in.player) || !NetworkCovers(in, *in.target)) return std::nullopt;
  LocalStreetGraph* graph = Graph(in.networkGraph);
  if (graph == nullptr) return std::nullopt;
  StreetPath path;
  if (!graph->FindPath(graph->ToLocal(*in.player), graph->ToLocal(*in.target), s_.networkSnapMeters, path))
    return std::nullopt;
  GeoPolyline geo = PathToGeo(*graph, path);
  std::string detail = "Ruta por calles (red horneada, 0 peticiones). Puntos: " + std::to_string(geo.size()) +
                       ". Distancia: " + SinDecimales(path.lengthMeters) + "m" + PeticionesHoy(in);
  return LocalRouteDecision(std::move(geo), source, path.lengthMeters, std::move(detail));
}

std::optional<RouteDecision> RouteStrategy::TryMergedGraph(const RouteStrategyInputs& in, RouteSource source) const {
  if (!in.player || !in.target) return std::nullopt;
  LocalStreetGraph* graph = Graph(in.routeGraph);
  if (graph == nullptr) return std::nullopt;
  const engine::Vector2 start = graph->ToLocal(*in.player);
  const engine::Vector2 goal = graph->ToLocal(*in.target);
  StreetPath path;
  if (!graph->FindPath(start, goal, s_.maxLocalGraphSnapMeters, path)) return std::nullopt;
  const float straight = engine::Vector2::Distance(start, goal);
  // Rejects long detours, using the looser of two limits so that short trips are not judged by the
  // factor alone. With a factor of 1.5, a straight 200 m allows 600 m (200 + 400 beats 300), while
  // a straight 1000 m allows 1500 m (1500 beats 1400).
  if (path.lengthMeters > std::max(straight * s_.localDetourFactorLimit, straight + 400.0f)) return std::nullopt;
  GeoPolyline geo = PathToGeo(*graph, path);
  std::string detail = "Ruta por calles calculada LOCALMENTE (sin peticion). Puntos: " + std::to_string(geo.size()) +
                       ". Distancia: " + SinDecimales(path.lengthMeters) + "m" + PeticionesHoy(in);
  return LocalRouteDecision(std::move(geo), source, path.lengthMeters, std::move(detail));
}

std::optional<RouteDecision> RouteStrategy::TryBakedLeg(const RouteStrategyInputs& in, bool anyDistance) const {
  if (!s_.useBakedLegs || in.legs == nullptr || in.legs->legs.empty() || !in.target) return std::nullopt;
  const BakedRouteLegs::Leg* best = nullptr;
  BakedPolylineProjection bestProj;
  for (const BakedRouteLegs::Leg& leg : in.legs->legs) {
    if (leg.points.size() < 2) continue;
    // A leg counts only if its last point lies near the target, since the route follows it to its
    // end.
    if (HaversineMeters(leg.points.back(), *in.target) > s_.bakedTargetMatchMeters) continue;
    BakedPolylineProjection proj;
    proj.distMeters = 0;
    if (in.player) proj = ProjectOnBakedPolyline(leg.points, *in.player);
    // The leg closest to the player wins; on a tie the earlier one stays.
    if (best == nullptr || proj.distMeters < bestProj.distMeters) {
      best = &leg;
      bestProj = proj;
    }
  }
  // BakedLegMaxMeters holds in every case, while bakedLegSnapMeters is waived by anyDistance. With
  // a snap of 60 m, a player 100 m away gets the leg only when anyDistance is true, and one 350 m
  // away never does.
  if (best == nullptr || !in.player || bestProj.distMeters > BakedLegMaxMeters ||
      (!anyDistance && bestProj.distMeters > s_.bakedLegSnapMeters))
    return std::nullopt;

  const GeoPoint a = best->points[bestProj.segment];
  const GeoPoint b = best->points[bestProj.segment + 1];
  // The route starts at the player's projection on the leg and drops what lies behind it. In a leg
  // of five points, segment 1 with t 0.5 gives the midpoint of points 1 and 2, then points 2, 3
  // and 4.
  GeoPolyline route{Lerp(a, b, bestProj.t)};
  for (std::size_t i = bestProj.segment + 1; i < best->points.size(); ++i) route.push_back(best->points[i]);
  // The target is added only when the leg stops more than 3 m short of it, which avoids a tiny
  // last segment.
  if (HaversineMeters(route.back(), *in.target) > 3.0) route.push_back(*in.target);
  if (route.size() < 2) return std::nullopt;

  const float length = PolylineLengthMeters(route);
  std::string detail = "Ruta por calles HORNEADA (" + best->fromBuildingId + " -> " + best->toBuildingId +
                       ", 0 peticiones). Puntos: " + std::to_string(route.size()) +
                       ". Distancia: " + SinDecimales(length) + "m" + PeticionesHoy(in);
  return LocalRouteDecision(std::move(route), RouteSource::Baked, length, std::move(detail));
}

float RouteStrategy::CurrentRetryDelay(int consecutiveRouteFailures) const {
  const float b = std::max(s_.recalculateInterval, 1.0f);
  // Keeps the shift below between 0 and 6, so a negative or very large count cannot break it. With
  // an interval of 10 s and a maximum of 120 s, 0 failures give 10 s, 3 give 80 s, and 4 give 160
  // s, cut to 120 s.
  const int k = std::clamp(consecutiveRouteFailures, 0, 6);
  return std::min(b * static_cast<float>(1 << k), std::max(b, s_.maxRetryBackoffSeconds));
}

float RouteStrategy::MinSecondsBetweenOrsRequestsNow(const std::optional<GeoPoint>& player,
                                                     const std::optional<GeoPoint>& target) const {
  const float floor = std::max(s_.minSecondsBetweenRouteRequests, 5.0f);
  if (!player || !target) return floor;
  const float km = static_cast<float>(HaversineMeters(*player, *target)) / 1000.0f;
  // The wait grows by 30 s per km. With a floor of 5 s, 100 m gives 3 s, raised to 5 s; 500 m
  // gives 15 s; 12 km gives 360 s, cut to 300 s. The inner max keeps the upper bound from falling
  // below the floor, which std::clamp requires.
  return std::clamp(km * 30.0f, floor, std::max(floor, 300.0f));
}

}  // namespace kemu
