#pragma once
// The adopted route and the player following it: the route on screen with
// its read-outs (source, length, walking time, fallback), the part still
// ahead of the player (matched where the displayed position stands, never
// jumping back along a route that doubles back), how far the player strays
// and since when.
//
// Plain data and flat-metre arithmetic around the query point; no engine. The
// guide records every route it puts on screen here and, once a frame, asks
// for the visible route and whether an off-route spell is confirmed.

#include <optional>
#include <span>
#include <vector>

#include "game/routes/geo_point.h"
#include "game/routes/route_decision.h"
#include "game/routes/route_source.h"

namespace kemu {

class RouteFollower {
 public:
  // Each segment behind the progress costs this much more per step back, m.
  static constexpr float BackwardSegmentCostMeters = 4;

  struct RouteMatch {
    int segment = 0;   // index of the segment's first point
    GeoPoint point;    // closest point on it
    float meters = 0;  // distance to it (without the progress cost)
  };
  // DistanceToRouteMeters: the closest segment from max(minSeg, 0) on; 0 m for fewer than 2 points.
  static RouteMatch DistanceToRouteMeters(std::span<const GeoPoint> route, GeoPoint p, int minSeg);
  // NearestRouteSegment: the closest segment when each one behind `progress` costs 4 m more per step back.
  static RouteMatch NearestRouteSegment(std::span<const GeoPoint> route, GeoPoint p, int progress);

  // A decision that changes the route on screen: its points and read-outs; the progress starts again.
  void Adopt(const RouteDecision& decision);
  // The route is cleared from screen (outside the service zone); its read-outs stay.
  void ClearRoute() { routeGeoPoints_.clear(); }
  // A new target: no route, no progress, no off-route spell.
  void OnNewTarget();
  // StopRoute: the visible route and its length are forgotten; the adopted route stays.
  void ForgetVisibleRoute();
  // StartRoute: the visible length is measured again.
  void ForgetRemainingMeters() { remainingRouteMeters_ = -1; }
  void EndDeviationSpell() { deviationSince_ = -1; }

  // BuildVisibleRoute into `out`: the fallback as a line from the displayed
  // position to its end; otherwise the route from where the displayed position
  // is matched (starting at that position when it lies farther than
  // `metrosMinimosDeUnion`), the player's distance from the route measured on
  // the way. `displayed` falls back to `player` at the caller.
  void BuildVisibleRoute(std::optional<GeoPoint> player, std::optional<GeoPoint> displayed, float metrosMinimosDeUnion,
                         std::vector<GeoPoint>& out);
  // The same into the route's own storage, then remembered as the route last
  // shown with its length; true when it differs from the one shown before.
  bool ShowVisibleRoute(std::optional<GeoPoint> player, std::optional<GeoPoint> displayed, float metrosMinimosDeUnion);
  const std::vector<GeoPoint>& visibleRoute() const { return visible_; }

  // The off-route threshold, m: the smaller one on routes over the baked
  // network, a rejoined route, or a routing-service route that a rejoin over
  // the streets around the player could lead back to (`rejoinable`).
  float DeviationThresholdMeters(float rerouteDeviationMeters, float networkRerouteMeters, bool rejoinable) const;
  enum class Desvio {
    EnRuta,      // within the threshold: no spell
    Fuera,       // off the route, not for long enough yet
    Confirmado,  // off the route for `confirmSeconds`: re-route
  };
  // The spell at `now` for the last measured distance.
  Desvio TrackDeviation(double now, float thresholdMeters, float confirmSeconds);

  // Fewer than 2 points, or the straight line or waiting route.
  bool NoRealRouteDrawn() const { return routeGeoPoints_.size() < 2 || lastRouteUsedFallback_; }
  float GetRouteDistanceMeters() const;
  float GetRouteDurationSeconds() const;
  // TryGetRouteHeading's walk along the visible route: `to` lies `ahead` metres on.
  bool TryGetRouteHeading(float ahead, GeoPoint& from, GeoPoint& to) const;

  const GeoPolyline& routeGeoPoints() const { return routeGeoPoints_; }
  RouteSource LastRouteSource() const { return lastRouteSource_; }
  float LastRouteDistanceMeters() const { return lastRouteDistanceMeters_; }
  float LastRouteDurationSeconds() const { return lastRouteDurationSeconds_; }
  bool LastRouteUsedFallback() const { return lastRouteUsedFallback_; }
  int routeProgressSegment() const { return routeProgressSegment_; }
  double deviationSince() const { return deviationSince_; }
  float lastDeviationMeters() const { return lastDeviationMeters_; }
  float remainingRouteMeters() const { return remainingRouteMeters_; }
  const std::optional<GeoPolyline>& lastVisibleRoute() const { return lastVisibleRoute_; }

 private:
  GeoPolyline routeGeoPoints_;  // the adopted route in walking order
  RouteSource lastRouteSource_ = RouteSource::Ninguna;
  float lastRouteDistanceMeters_ = -1;   // m
  float lastRouteDurationSeconds_ = -1;  // s; -1 when the source gives none
  bool lastRouteUsedFallback_ = false;
  int routeProgressSegment_ = 0;                 // route segment the displayed position was last matched to
  double deviationSince_ = -1;                   // s; start of the current off-route spell; -1 none
  float lastDeviationMeters_ = 0;                // m; the player's last distance from the route
  float remainingRouteMeters_ = -1;              // m; length of the visible route; -1 not measured
  std::optional<GeoPolyline> lastVisibleRoute_;  // the route as last shown
  std::vector<GeoPoint> visible_;                // this frame's visible route, kept for its storage
};

}  // namespace kemu
