#pragma once
// What the route computation reads from the route guide: its routing settings
// (member names are the guide's own field names, so the guide fills this in
// one place), the street data of the moment, and the decision it hands back.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/routes/baked_route_legs.h"
#include "game/routes/baked_street_network.h"
#include "game/routes/local_street_graph.h"
#include "game/routes/ors_settings.h"
#include "game/routes/route_geometry.h"
#include "game/routes/route_source.h"

namespace kemu {

struct RouteStrategySettings {
  bool useBakedStreetNetwork = true;         // route over the baked network inside its box; default true
  float networkSnapMeters = 120;             // snap limit of both ends on the baked network, m; default 120
  float rejoinAdelanteMetros = 40;           // lead-back point ahead on the service route, m; default 40
  bool useBakedLegs = true;                  // try baked route legs before the service; default true
  float bakedTargetMatchMeters = 70;         // a leg's last point this close to the target qualifies, m; default 70
  float bakedLegSnapMeters = 60;             // player this close to a leg for normal routing, m; default 60
  bool localFirstRouting = true;             // try the merged graph for every route; default true
  float maxLocalGraphSnapMeters = 70;        // snap limit on the merged graph, m; default 70
  float localDetourFactorLimit = 3;          // longest local route over the straight distance; default 3
  bool nuncaLineaRecta = true;               // an empty waiting route in place of a straight line; default true
  float recalculateInterval = 8;             // base of the retry delay, s; default 8
  float maxRetryBackoffSeconds = 120;        // cap of the retry delay, s; default 120
  float minSecondsBetweenRouteRequests = 45; // least spacing of service requests, s; default 45
  // Routing service.
  std::string orsApiKey = OrsApiKeyPlaceholder;                     // "Authorization" value; default the placeholder
  std::string orsBaseUrl = "https://api.openrouteservice.org";      // replaces the default host; default public host
  std::string orsDefaultHost = "https://api.openrouteservice.org";  // the service's public host; default as shown
  float requestTimeoutSeconds = 8;           // exchange limit is max(this, 5), s; default 8
  int maxOrsRequestsPerDevicePerDay = 150;   // answered requests per UTC day; <= 0 no cap; default 150
  // Service zone: no request leaves from farther than radius + margin.
  bool limitarAZonaDeServicio = true;        // default true
  double zonaCentroLat = 0;                  // degrees; default 0 (a scene value)
  double zonaCentroLon = 0;                  // degrees; default 0 (a scene value)
  float zonaRadioKm = 0;                     // km; default 0 (a scene value)
  float zonaHisteresisKm = 1;                // km; default 1

  OrsSettings ToOrsSettings() const;
};

// The street data and positions of the moment. Graph getters may build their
// graph lazily; each returns nullptr when that graph does not exist.
struct RouteStrategyInputs {
  std::optional<GeoPoint> player;  // TryGetPlayerGeo; none without a real fix
  std::optional<GeoPoint> target;  // the latched destination; none while !hasTargetGeo
  const BakedStreetNetworkData* network = nullptr;        // the baked network; null or unavailable = none
  std::function<LocalStreetGraph*()> networkGraph;         // GetNetworkGraph
  std::function<LocalStreetGraph*()> zoneGraph;            // GetZoneGraph (streets downloaded around the player)
  std::function<LocalStreetGraph*()> routeGraph;           // GetRouteGraph (the merged local graph)
  const BakedRouteLegs* legs = nullptr;                    // the legs asset; null = none
  RouteSource lastRouteSource = RouteSource::Ninguna;      // LastRouteSource
  bool hasRouteCacheForCurrentTarget = false;              // HasRouteCacheForCurrentTarget
  // TryLoadRouteCacheForTarget(lat, lon); empty function = no per-target cache.
  std::function<std::optional<GeoPolyline>(GeoPoint target)> tryLoadRouteCacheForTarget;
  int orsRequestsToday = 0;                                // OrsBudgetCount, for the detail lines
};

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
  GeoPolyline points;             // routeGeoPoints for Adoptar/RedibujarUltimaBuena
  RouteSource source = RouteSource::Ninguna;  // LastRouteSource
  float distanceMeters = -1;      // LastRouteDistanceMeters
  float durationSeconds = -1;     // LastRouteDurationSeconds; -1 when the source gives none
  bool usedFallback = false;      // LastRouteUsedFallback
  // IsCalculating = false and deviationSince = -1 (every source but the cached route).
  bool resetSeguimiento = false;
  std::string detail;             // baseErrorDetail; empty leaves it as it is
  bool intentoLocal = false;      // a local attempt ran on the way: lastLocalRouteAttempt = now
  std::vector<RouteEvent> events; // raise in this order, after applying
  std::vector<GeoPolyline> namedStreetPolylines;  // "ors" only: the answer's named street pieces

  bool changesRoute() const {
    return action == RouteAction::Adoptar || action == RouteAction::RedibujarUltimaBuena ||
           action == RouteAction::Esperando;
  }
};

}  // namespace kemu
