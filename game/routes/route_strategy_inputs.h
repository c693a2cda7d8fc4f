#pragma once
// What the route computation reads from the route guide at one call: the
// positions and the street data of the moment.

#include <functional>
#include <optional>

#include "game/routes/baked_route_legs.h"
#include "game/routes/baked_street_network.h"
#include "game/routes/local_street_graph.h"
#include "game/routes/route_geometry.h"
#include "game/routes/route_source.h"

namespace kemu {

// The street data and positions of the moment. Graph getters may build their
// graph lazily; each returns nullptr when that graph does not exist.
struct RouteStrategyInputs {
  std::optional<GeoPoint> player;                      // TryGetPlayerGeo; none without a real fix
  std::optional<GeoPoint> target;                      // the latched destination; none while !hasTargetGeo
  const BakedStreetNetworkData* network = nullptr;     // the baked network; null or unavailable = none
  std::function<LocalStreetGraph*()> networkGraph;     // GetNetworkGraph
  std::function<LocalStreetGraph*()> zoneGraph;        // GetZoneGraph (streets downloaded around the player)
  std::function<LocalStreetGraph*()> routeGraph;       // GetRouteGraph (the merged local graph)
  const BakedRouteLegs* legs = nullptr;                // the legs asset; null = none
  RouteSource lastRouteSource = RouteSource::Ninguna;  // LastRouteSource
  bool hasRouteCacheForCurrentTarget = false;          // HasRouteCacheForCurrentTarget
  // TryLoadRouteCacheForTarget(target); empty function = no per-target cache.
  std::function<std::optional<GeoPolyline>(GeoPoint target)> tryLoadRouteCacheForTarget;
  int orsRequestsToday = 0;  // OrsBudgetCount, for the detail lines
};

}  // namespace kemu
