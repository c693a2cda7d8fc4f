/*
 * Matches positions against the adopted route and derives from that the part still ahead, the
 * player's deviation and the remaining length and time. Adopt stores a route, then
 * ShowVisibleRoute cuts it at the displayed position and measures it. TrackDeviation and the
 * distance, duration and heading getters read what that call left behind, so they lag until it
 * runs again.
 */
#include "game/routes/route_follower.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/routes/route_geometry.h"

namespace kemu {
namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Walks the segments from `first` on in flat metres around `p` and keeps the
// one of least cost(index, distance); the first of equal ones wins.
template <typename Cost>
RouteFollower::RouteMatch ClosestSegment(std::span<const GeoPoint> route, GeoPoint p, int first, Cost cost) {
  // These defaults are also the answer when no segment is walked, for instance when `first` lies
  // past the last one: segment 0, `p` itself, 0 m.
  RouteFollower::RouteMatch best;
  best.point = p;
  if (route.size() < 2) return best;
  // A degree of longitude shrinks with the cosine of the latitude, to half at 60 degrees. One
  // cosine, taken at `p`, serves all segments, so distances are most accurate close to it.
  const double mLon = kMetersPerDegree * std::cos(p.lat * kDegToRad);
  float bestCost = std::numeric_limits<float>::max();
  for (int i = std::max(first, 0); i + 1 < static_cast<int>(route.size()); ++i) {
    const double ax = (route[i].lon - p.lon) * mLon, ay = (route[i].lat - p.lat) * kMetersPerDegree;
    const double dx = (route[i + 1].lon - route[i].lon) * mLon;
    const double dy = (route[i + 1].lat - route[i].lat) * kMetersPerDegree;
    const double d2 = dx * dx + dy * dy;
    // Projects `p`, the origin here, onto the segment and clamps to its ends. With a = (-3, 4) and
    // d = (10, 0), t is 30 / 100 = 0.3 and the distance 4 m. A segment of almost no length uses
    // its first point instead of dividing by zero.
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

float FlatMeters(GeoPoint from, GeoPoint to) {
  const double x = (to.lon - from.lon) * kMetersPerDegree * std::cos(from.lat * kDegToRad);
  const double y = (to.lat - from.lat) * kMetersPerDegree;
  return static_cast<float>(std::hypot(x, y));
}

}  // namespace

RouteFollower::RouteMatch RouteFollower::DistanceToRouteMeters(std::span<const GeoPoint> route, GeoPoint p,
                                                               int minSeg) {
  return ClosestSegment(route, p, minSeg, [](int, float d) { return d; });
}

// With progress 10, segment 7 at 5 m costs 5 + 4 * 3 = 17 and loses to segment 10 at 12 m.
// Segments ahead carry no extra cost, so the match can move forward freely.
RouteFollower::RouteMatch RouteFollower::NearestRouteSegment(std::span<const GeoPoint> route, GeoPoint p,
                                                             int progress) {
  return ClosestSegment(route, p, 0, [progress](int i, float d) {
    return d + BackwardSegmentCostMeters * static_cast<float>(std::max(progress - i, 0));
  });
}

void RouteFollower::Adopt(const RouteDecision& d) {
  routeGeoPoints_ = d.points;
  lastRouteSource_ = d.source;
  lastRouteUsedFallback_ = d.usedFallback;
  lastRouteDistanceMeters_ = d.distanceMeters;
  lastRouteDurationSeconds_ = d.durationSeconds;
  // The old index refers to the previous points and would bias matching on the new ones.
  routeProgressSegment_ = 0;
}

void RouteFollower::OnNewTarget() {
  routeGeoPoints_.clear();
  routeProgressSegment_ = 0;
  deviationSince_ = -1;
}

void RouteFollower::ForgetVisibleRoute() {
  // With nothing remembered, the next ShowVisibleRoute reports a change even if the line is the
  // same.
  lastVisibleRoute_.reset();
  remainingRouteMeters_ = -1;
}

void RouteFollower::BuildVisibleRoute(std::optional<GeoPoint> player, std::optional<GeoPoint> displayed,
                                      float metrosMinimosDeUnion, std::vector<GeoPoint>& out) {
  out.clear();
  const GeoPolyline& route = routeGeoPoints_;
  if (route.empty()) return;
  if (lastRouteUsedFallback_) {
    // A fallback line has no streets to stray from; zero keeps TrackDeviation from starting a
    // spell.
    lastDeviationMeters_ = 0;
    out.push_back(displayed.value_or(route.front()));
    out.push_back(route.back());
    return;
  }
  // Uses the player's own position over the whole route without the backward cost, so the
  // deviation does not depend on the progress.
  if (player) lastDeviationMeters_ = DistanceToRouteMeters(route, *player, 0).meters;
  if (!displayed) {
    out.assign(route.begin(), route.end());
    return;
  }
  const RouteMatch m = NearestRouteSegment(route, *displayed, routeProgressSegment_);
  routeProgressSegment_ = m.segment;
  out.reserve(route.size() - m.segment + 2);
  if (FlatMeters(*displayed, m.point) > metrosMinimosDeUnion) out.push_back(*displayed);
  out.push_back(m.point);
  // Points up to the matched segment's start are behind. A match on segment 2 of a five-point
  // route leaves the match followed by points 3 and 4.
  out.insert(out.end(), route.begin() + m.segment + 1, route.end());
  // A one-point route matches the displayed position itself, so its only point is added to make a
  // line.
  if (out.size() <= 1) out.push_back(route.back());
}

bool RouteFollower::ShowVisibleRoute(std::optional<GeoPoint> player, std::optional<GeoPoint> displayed,
                                     float metrosMinimosDeUnion) {
  BuildVisibleRoute(player, displayed, metrosMinimosDeUnion, visible_);
  remainingRouteMeters_ = PolylineLengthMeters(visible_);
  // An unchanged line returns early, but its length has been measured by then.
  if (lastVisibleRoute_ && *lastVisibleRoute_ == visible_) return false;
  if (!lastVisibleRoute_) lastVisibleRoute_.emplace();
  lastVisibleRoute_->assign(visible_.begin(), visible_.end());
  return true;
}

float RouteFollower::DeviationThresholdMeters(float rerouteDeviationMeters, float networkRerouteMeters,
                                              bool rejoinable) const {
  const bool onNearbyStreets =
      lastRouteSource_ == RouteSource::Network || lastRouteSource_ == RouteSource::Rejoin || rejoinable;
  // The minimum means the network setting can tighten the threshold but not loosen it: 50 and 20
  // give 20, 50 and 80 give 50.
  return onNearbyStreets ? std::min(rerouteDeviationMeters, networkRerouteMeters) : rerouteDeviationMeters;
}

// Relies on the deviation measured by the latest BuildVisibleRoute. With 5 s to confirm, a spell
// begun at 100 is Fuera until 105, then Confirmado on each call until the player returns or the
// spell is ended. `now` must not be negative, since a negative start means no spell.
RouteFollower::Desvio RouteFollower::TrackDeviation(double now, float thresholdMeters, float confirmSeconds) {
  if (lastDeviationMeters_ <= thresholdMeters) {
    deviationSince_ = -1;
    return Desvio::EnRuta;
  }
  if (deviationSince_ < 0) deviationSince_ = now;
  return static_cast<float>(now - deviationSince_) >= confirmSeconds ? Desvio::Confirmado : Desvio::Fuera;
}

float RouteFollower::GetRouteDistanceMeters() const {
  if (lastRouteDistanceMeters_ < 0) return -1;
  return remainingRouteMeters_ >= 0 ? remainingRouteMeters_ : lastRouteDistanceMeters_;
}

float RouteFollower::GetRouteDurationSeconds() const {
  if (lastRouteDurationSeconds_ < 0) return -1;
  // Without a measured remainder, or with a length too small to divide by, the full duration is
  // returned.
  if (remainingRouteMeters_ < 0 || lastRouteDistanceMeters_ <= 1) return lastRouteDurationSeconds_;
  // Scales by the share still ahead: 600 s over 1000 m with 250 m left gives 150 s. The clamp
  // keeps a join from a distant position from exceeding the full time.
  return lastRouteDurationSeconds_ * std::clamp(remainingRouteMeters_ / lastRouteDistanceMeters_, 0.0f, 1.0f);
}

bool RouteFollower::TryGetRouteHeading(float ahead, GeoPoint& from, GeoPoint& to) const {
  from = to = {};
  if (!lastVisibleRoute_ || lastVisibleRoute_->size() < 2) return false;
  const GeoPolyline& v = *lastVisibleRoute_;
  from = v[0];
  double walked = 0;
  for (std::size_t i = 1; i < v.size(); ++i) {
    const double len = HaversineMeters(v[i - 1], v[i]);
    // Near-zero segments are skipped to avoid dividing by their length. For 30 m ahead over
    // segments of 20 and 40 m, the second gives (30 - 20) / 40 = 0.25.
    if (len > 0.01 && walked + len >= ahead) {
      to = Lerp(v[i - 1], v[i], std::clamp((ahead - walked) / len, 0.0, 1.0));
      return true;
    }
    walked += len;
  }
  // The line is shorter than `ahead`, so its end serves as the target, unless it lies within 1 m
  // and gives no usable direction.
  to = v.back();
  return HaversineMeters(from, to) > 1;
}

}  // namespace kemu
