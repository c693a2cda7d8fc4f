// Leading the player back onto the last routing-service route through the
// streets downloaded around them: one search to a point a little ahead of
// where the player stands along the route, and a few to sampled route points
// nearby; the cheapest total (walk to the route plus the rest of the route)
// wins. Sampling filters the route's points within 700 m of the player first
// and strides over that list, so a long route costs no more searches than a
// short one and every candidate is one the player could walk to.
#include "game/routes/route_strategy.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace kemu {
namespace {

struct Closest {
  std::size_t segment = 0;
  double t = 0;
};

// The base route's segment nearest the player, in flat metres around the player.
Closest ClosestOnBase(const GeoPolyline& base, const GeoPoint& player) {
  const double mLat = kMetersPerDegree;
  const double mLon = kMetersPerDegree * std::cos(player.lat * std::numbers::pi / 180.0);
  Closest best;
  double bestD2 = std::numeric_limits<double>::max();
  for (std::size_t i = 0; i + 1 < base.size(); ++i) {
    const double ax = (base[i].lon - player.lon) * mLon, ay = (base[i].lat - player.lat) * mLat;
    const double abx = (base[i + 1].lon - player.lon) * mLon - ax, aby = (base[i + 1].lat - player.lat) * mLat - ay;
    const double l2 = abx * abx + aby * aby;
    const double t = l2 > 1e-9 ? std::clamp(-(ax * abx + ay * aby) / l2, 0.0, 1.0) : 0.0;
    const double px = ax + abx * t, py = ay + aby * t;
    const double d2 = px * px + py * py;
    if (d2 < bestD2) {
      bestD2 = d2;
      best = {i, t};
    }
  }
  return best;
}

struct RejoinPoint {
  GeoPoint point;
  std::size_t next = 0;  // first base point after it; the point count at the route's end
};

RejoinPoint WalkAhead(const GeoPolyline& base, const Closest& c, double aheadMeters) {
  GeoPoint from = Lerp(base[c.segment], base[c.segment + 1], c.t);
  double remaining = aheadMeters;
  for (std::size_t i = c.segment + 1; i < base.size(); ++i) {
    const double d = HaversineMeters(from, base[i]);
    if (remaining <= d) return {Lerp(from, base[i], remaining / std::max(d, 0.001)), i};
    remaining -= d;
    from = base[i];
  }
  return {base.back(), base.size()};
}

// rem[j]: length of the base route from point j to its end.
std::vector<double> Remainders(const GeoPolyline& base) {
  std::vector<double> rem(base.size(), 0.0);
  for (std::size_t j = base.size() - 1; j-- > 0;) rem[j] = rem[j + 1] + HaversineMeters(base[j], base[j + 1]);
  return rem;
}

// A walk to `goal` on the zone graph, accepted unless it detours more than
// three times the straight distance (and more than 300 m beyond it).
bool AcceptedPath(LocalStreetGraph& zone, engine::Vector2 start, const GeoPoint& goal, StreetPath& path) {
  const engine::Vector2 g = zone.ToLocal(goal);
  if (!zone.FindPath(start, g, RouteStrategy::RejoinSnapMeters, path)) return false;
  const float straight = engine::Vector2::Distance(start, g);
  return path.lengthMeters <= std::max(3.0f * straight, straight + 300.0f);
}

}  // namespace

GeoPolyline RouteStrategy::RejoinPath(LocalStreetGraph& zone, GeoPoint player, const GeoPolyline& base,
                                      float aheadMeters) {
  if (base.size() < 2 || zone.IsEmpty()) return {};
  const RejoinPoint r = WalkAhead(base, ClosestOnBase(base, player), aheadMeters);
  const std::vector<double> rem = Remainders(base);
  const engine::Vector2 start = zone.ToLocal(player);

  StreetPath path, bestPath;
  double best = std::numeric_limits<double>::infinity();
  std::size_t next = base.size();
  if (AcceptedPath(zone, start, r.point, path)) {
    best = path.lengthMeters + (r.next < base.size() ? HaversineMeters(r.point, base[r.next]) + rem[r.next] : 0.0);
    next = r.next;
    std::swap(bestPath, path);
  }

  std::vector<std::size_t> near;
  for (std::size_t j = 1; j < base.size(); ++j)
    if (HaversineMeters(player, base[j]) <= RejoinCandidateRadiusMeters) near.push_back(j);
  const std::size_t stride = std::max<std::size_t>(1, near.size() / RejoinSamples);
  for (std::size_t k = 0; k < near.size(); k += stride) {
    const std::size_t j = near[k];
    if (!AcceptedPath(zone, start, base[j], path)) continue;
    const double total = path.lengthMeters + rem[j];
    if (total < best) {
      best = total;
      next = j + 1;
      std::swap(bestPath, path);
    }
  }
  if (!std::isfinite(best)) return {};

  GeoPolyline route;
  route.reserve(bestPath.points.size() + base.size() - std::min(next, base.size()));
  for (const engine::Vector2& p : bestPath.points) route.push_back(zone.ToGeo(p));
  for (std::size_t i = next; i < base.size(); ++i) route.push_back(base[i]);
  if (route.size() < 2) return {};
  return route;
}

std::optional<RouteDecision> RouteStrategy::TryRejoinBaseRoute(const RouteStrategyInputs& in,
                                                               const GeoPolyline& baseRouteGeo) const {
  if (baseRouteGeo.size() < 2 || !in.player) return std::nullopt;
  LocalStreetGraph* zone = in.zoneGraph ? in.zoneGraph() : nullptr;
  if (zone == nullptr || zone->IsEmpty()) return std::nullopt;
  GeoPolyline route = RejoinPath(*zone, *in.player, baseRouteGeo, s_.rejoinAdelanteMetros);
  if (route.empty()) return std::nullopt;
  const float length = PolylineLengthMeters(route);
  std::string detail =
      "Ruta redirigida por las calles de la zona (reconexion con la ruta de ORS, 0 peticiones). Distancia: " +
      SinDecimales(length) + "m. Peticiones ORS hoy: " + std::to_string(in.orsRequestsToday);
  return LocalRouteDecision(std::move(route), RouteSource::Rejoin, length, std::move(detail));
}

}  // namespace kemu
