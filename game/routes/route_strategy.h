#pragma once
// The route guide's routes found on the phone, without any request, in a fixed
// order: the baked street network, the rejoin of the last routing-service
// route through the streets downloaded around the player, a baked route leg,
// and A* over the merged local graph. Each source answers an Adoptar decision
// or nothing; none changes any state, so the guide applies what it gets (the
// failure sequence around it lives in RouteFailover).
//
// Main thread only (the graphs reuse their search buffers).

#include <optional>
#include <string>

#include "game/routes/route_decision.h"
#include "game/routes/route_strategy_inputs.h"
#include "game/routes/route_strategy_settings.h"

namespace kemu {

// Both ends must lie this far inside the baked network's box.
inline constexpr float kNetworkCoverMarginMeters = 80;
// Walking pace behind the duration of a locally found route, m/s.
inline constexpr float kWalkingMetersPerSecond = 1.3f;

class RouteStrategy {
 public:
  // Snap of the rejoin searches and the radius within which base points are candidates, m.
  static constexpr float RejoinSnapMeters = 80;
  static constexpr double RejoinCandidateRadiusMeters = 700;
  // About this many sampled base points per rejoin.
  static constexpr int RejoinSamples = 12;
  // A baked leg is never used with the player farther than this from it, m.
  static constexpr double BakedLegMaxMeters = 300;

  // Reads the caller's settings; they must outlive the strategy object.
  explicit RouteStrategy(const RouteStrategySettings& settings) : s_(settings) {}
  explicit RouteStrategy(RouteStrategySettings&&) = delete;

  // The local decision order (TryApplyLocalRoute without its time stamp);
  // `baseRouteGeo` is the last routing-service route.
  std::optional<RouteDecision> TryLocalRoute(const RouteStrategyInputs& in, const GeoPolyline& baseRouteGeo,
                                             RouteSource source) const;

  std::optional<RouteDecision> TryNetworkRoute(const RouteStrategyInputs& in, RouteSource source) const;
  std::optional<RouteDecision> TryRejoinBaseRoute(const RouteStrategyInputs& in, const GeoPolyline& baseRouteGeo) const;
  std::optional<RouteDecision> TryBakedLeg(const RouteStrategyInputs& in, bool anyDistance) const;
  std::optional<RouteDecision> TryMergedGraph(const RouteStrategyInputs& in, RouteSource source) const;

  // The rejoin's geometry alone, for the benchmark and its tests: the route
  // from the player back onto `base`, or empty when no candidate is accepted.
  static GeoPolyline RejoinPath(LocalStreetGraph& zone, GeoPoint player, const GeoPolyline& base, float aheadMeters);

  // min(b * 2^min(max(failures, 0), 6), max(b, maxRetryBackoffSeconds)), b = max(recalculateInterval, 1).
  float CurrentRetryDelay(int consecutiveRouteFailures) const;
  // clamp(km to the target * 30, floor, 300), floor = max(minSecondsBetweenRouteRequests, 5); the
  // floor without either position.
  float MinSecondsBetweenOrsRequestsNow(const std::optional<GeoPoint>& player,
                                        const std::optional<GeoPoint>& target) const;

 private:
  bool NetworkCovers(const RouteStrategyInputs& in, const GeoPoint& p) const;
  bool NetworkAvailable(const RouteStrategyInputs& in) const;

  const RouteStrategySettings& s_;
};

// An accepted local route as the guide adopts it: length measured along the
// points, walking duration at 1.3 m/s, failures and deviation reset.
RouteDecision LocalRouteDecision(GeoPolyline points, RouteSource source, float lengthMeters, std::string detail);

// Whole metres or seconds as the guide's texts write them (rounded half away from zero).
std::string SinDecimales(double value);

}  // namespace kemu
