#pragma once
// The route computation's settings: which local sources to try, their limits,
// and the pacing of retries and routing-service requests. Field names and
// defaults are the route guide's own; the guide holds one in its settings.

namespace kemu {

struct RouteStrategySettings {
  bool useBakedStreetNetwork = true;          // route over the baked network inside its box; default true
  float networkSnapMeters = 120;              // snap limit of both ends on the baked network, m; default 120
  float rejoinAdelanteMetros = 40;            // lead-back point ahead on the service route, m; default 40
  bool useBakedLegs = true;                   // try baked route legs before the service; default true
  float bakedTargetMatchMeters = 70;          // a leg's last point this close to the target qualifies, m; default 70
  float bakedLegSnapMeters = 60;              // player this close to a leg for normal routing, m; default 60
  bool localFirstRouting = true;              // try the merged graph for every route; default true
  float maxLocalGraphSnapMeters = 70;         // snap limit on the merged graph, m; default 70
  float localDetourFactorLimit = 3;           // longest local route over the straight distance; default 3
  bool nuncaLineaRecta = true;                // an empty waiting route in place of a straight line; default true
  float recalculateInterval = 8;              // base of the retry delay, s; default 8
  float maxRetryBackoffSeconds = 120;         // cap of the retry delay, s; default 120
  float minSecondsBetweenRouteRequests = 45;  // least spacing of service requests, s; default 45
};

}  // namespace kemu
