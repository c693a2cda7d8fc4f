#pragma once
// The route guide's failure sequence: how many route attempts failed since the
// last real route, the last good route and the last routing-service route, and
// what to show after a failure so that the player stays guided without
// burning the service's quota:
//
//   failures 1 and 2 with a last good route -> keep it on screen
//   otherwise -> a local route -> a baked leg up to 300 m -> the target's cached
//   route within 300 m -> the empty waiting route ("esperando"), or a straight
//   line only with nuncaLineaRecta off.
//
// The guide owns one, sends every route it adopts through it (the methods
// that answer a decision have already recorded it) and applies each decision
// it gets. Leaving the service zone clears the drawn route but not the last
// good one; the guide says so with OnRouteHiddenByZone, and the next failure
// that would keep the route on screen draws it again instead of claiming a
// route that is no longer there.
//
// Main thread only. Messages are logged as warnings here; user texts travel
// in the decision.

#include <optional>
#include <string>

#include "game/routes/ors_route_parse.h"
#include "game/routes/route_graph_signature.h"
#include "game/routes/route_strategy.h"
#include "game/routes/route_strategy_settings.h"

namespace kemu {

// How a routing-service request ended, as the guide hands it over.
struct OrsRouteOutcome {
  enum class Kind {
    SinGps,       // no player position: OnRouteError(message)
    FueraDeZona,  // start outside the zone radius plus margin: nothing
    SinCoords,    // no target position: OnRouteError(message)
    SinApiKey,    // no key: fallback line and OnRouteError(message)
    Fallo,        // failed after both positions were known: the failure sequence with `message` as reason
    Exito,        // a route: adopt `route` unless the player left the zone meanwhile
  };
  Kind kind = Kind::Fallo;
  std::string message{};  // localized text (SinGps, SinCoords, SinApiKey) or the failure's reason (Fallo)
  GeoPoint start{};       // request's start (Fallo, SinApiKey, Exito)
  GeoPoint end{};         // request's end, the target (Fallo, SinApiKey, Exito)
  OrsRouteParse route{};  // Exito: points, distance, duration
  std::vector<GeoPolyline> namedStreetPolylines{};  // Exito: the answer's named street pieces
};

class RouteFailover {
 public:
  static constexpr int MaxConsecutiveFailuresBeforeFallback = 3;
  // A cached route serves only while its nearest segment lies this close to the start, m.
  static constexpr float CacheStartMaxMeters = 300;

  int consecutiveRouteFailures = 0;  // failures since the last route of a resetting source
  // Last route from a real source (cached routes included); a new identity with every one.
  SignedList<GeoPoint> lastGoodRouteGeoPoints;
  GeoPolyline baseRouteGeo;        // last routing-service route (or cached one), the rejoin's base
  bool rutaOcultaPorZona = false;  // the last good route was cleared from screen outside the zone

  // TryApplyLocalRoute: the local decision order; a route found is recorded.
  std::optional<RouteDecision> TryApplyLocalRoute(const RouteStrategySettings& s, const RouteStrategyInputs& in,
                                                  RouteSource source);
  // TryApplyNetworkRoute, for the re-route check; a route found is recorded.
  std::optional<RouteDecision> TryApplyNetworkRoute(const RouteStrategySettings& s, const RouteStrategyInputs& in,
                                                    RouteSource source);

  // HandleRouteFailure(reason, start, end): the failure sequence above.
  RouteDecision HandleRouteFailure(const RouteStrategySettings& s, const RouteStrategyInputs& in,
                                   const std::string& reason, GeoPoint start, GeoPoint end);
  // ApplyFallbackStraightLine(start, end): the waiting route, or the two-point line.
  RouteDecision ApplyFallbackStraightLine(const RouteStrategySettings& s, GeoPoint start, GeoPoint end);

  // What a finished routing-service request means for the screen.
  // `fueraDeZona`: the guide's flag at the time the answer is read.
  RouteDecision OnOrsOutcome(const RouteStrategySettings& s, const RouteStrategyInputs& in,
                             const OrsRouteOutcome& outcome, bool fueraDeZona);

  // SetTarget: a new destination forgets the last good and base routes and the count.
  void OnNewTarget();
  // EntrarFueraDeZona cleared the drawn route.
  void OnRouteHiddenByZone() { rutaOcultaPorZona = !lastGoodRouteGeoPoints.empty(); }

  float CurrentRetryDelay(const RouteStrategySettings& s) const {
    return RouteStrategy(s).CurrentRetryDelay(consecutiveRouteFailures);
  }

  // Records an adopted route: the last good route, the base route of the
  // "ors" and "cache" sources, the count reset by every source but "cache".
  void Record(const RouteDecision& decision);

 private:
  RouteDecision KeepOrRedraw(const RouteStrategySettings& s, const std::string& reason);
  std::optional<RouteDecision> TryCachedRoute(const RouteStrategyInputs& in, const std::string& reason, GeoPoint start,
                                              GeoPoint end);
  RouteDecision AdoptOrsRoute(const OrsRouteOutcome& outcome);

  // What the last good route was, so a redraw restores it as it was.
  RouteSource lastGoodSource_ = RouteSource::Ninguna;
  float lastGoodDistanceMeters_ = -1;
  float lastGoodDurationSeconds_ = -1;
};

}  // namespace kemu
