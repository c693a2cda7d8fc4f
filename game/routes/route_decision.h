#pragma once
// One outcome of the route computation, as the route guide applies it: what
// becomes of the route on screen, the read-outs, the detail line and the
// events to raise.

#include <string>
#include <vector>

#include "game/routes/geo_point.h"
#include "game/routes/route_source.h"

namespace kemu {

// What the guide does with a decision.
enum class RouteAction {
  Ninguna,               // nothing on screen changes (only `detail` and `events`, when set)
  Adoptar,               // `points` becomes the route on screen (see the fields below)
  ConservarRuta,         // the route on screen stays; only `detail` and `events`
  RedibujarUltimaBuena,  // the last good route is drawn again (it had been cleared outside the zone)
  Esperando,             // the route becomes empty and the line is cleared
};

struct RouteEvent {
  enum class Kind { Calculated, Error };
  Kind kind = Kind::Calculated;  // OnRouteCalculated or OnRouteError
  std::string message;           // OnRouteError's localized message
  bool operator==(const RouteEvent&) const = default;
};

// One outcome of the route computation, applied by the guide in one place.
struct RouteDecision {
  RouteAction action = RouteAction::Ninguna;
  GeoPolyline points;                         // routeGeoPoints for Adoptar/RedibujarUltimaBuena
  RouteSource source = RouteSource::Ninguna;  // LastRouteSource
  float distanceMeters = -1;                  // LastRouteDistanceMeters
  float durationSeconds = -1;                 // LastRouteDurationSeconds; -1 when the source gives none
  bool usedFallback = false;                  // LastRouteUsedFallback
  // IsCalculating = false and deviationSince = -1 (every source but the cached route).
  bool resetSeguimiento = false;
  std::string detail;                             // baseErrorDetail; empty leaves it as it is
  bool intentoLocal = false;                      // a local attempt ran on the way: lastLocalRouteAttempt = now
  std::vector<RouteEvent> events;                 // raise in this order, after applying
  std::vector<GeoPolyline> namedStreetPolylines;  // "ors" only: the answer's named street pieces

  bool changesRoute() const {
    return action == RouteAction::Adoptar || action == RouteAction::RedibujarUltimaBuena ||
           action == RouteAction::Esperando;
  }
};

}  // namespace kemu
