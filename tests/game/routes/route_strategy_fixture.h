#pragma once
// Street data for the routing strategy tests, laid out in local metres around
// one frame (x east, y north) and converted to geographic points.

#include <optional>
#include <vector>

#include "game/routes/route_strategy_settings.h"
#include "tests/game/routes/street_graph_fixtures.h"

namespace kemu::test {

// The frame every test graph and point shares.
inline const LocalStreetGraph& Frame() {
  static const LocalStreetGraph frame(43.73, 7.42, 1.0f);
  return frame;
}

inline GeoPoint Geo(float x, float y) { return Frame().ToGeo({x, y}); }

inline GeoPolyline GeoLine(const MetreLine& line) {
  GeoPolyline geo;
  for (const engine::Vector2& p : line) geo.push_back(Geo(p.x, p.y));
  return geo;
}

// The baked network: a box from (0, 0) to (1000, 1000) with a street along
// y = 500 and one along x = 500.
inline BakedStreetNetworkData SquareNetwork() {
  BakedStreetNetworkData n;
  const GeoPoint sw = Geo(0, 0), ne = Geo(1000, 1000);
  n.south = sw.lat;
  n.west = sw.lon;
  n.north = ne.lat;
  n.east = ne.lon;
  n.polylines = {GeoLine({{100, 500}, {900, 500}}), GeoLine({{500, 100}, {500, 900}})};
  return n;
}

inline BakedRouteLegs::Leg LegAlong(const MetreLine& line, const char* from, const char* to) {
  BakedRouteLegs::Leg leg;
  leg.fromBuildingId = from;
  leg.toBuildingId = to;
  for (const engine::Vector2& p : line) leg.points.push_back(Geo(p.x, p.y));
  return leg;
}

// Owns the graphs and assets an inputs record points at.
struct StreetWorld {
  std::optional<BakedStreetNetworkData> network;
  std::optional<LocalStreetGraph> networkGraph;
  std::optional<LocalStreetGraph> zoneGraph;
  std::optional<LocalStreetGraph> routeGraph;
  BakedRouteLegs legs;
  std::optional<GeoPolyline> targetCache;

  void UseNetwork(BakedStreetNetworkData n) {
    network = std::move(n);
    networkGraph.emplace(network->BuildGraph());
  }

  RouteStrategyInputs Inputs(std::optional<GeoPoint> player, std::optional<GeoPoint> target) {
    RouteStrategyInputs in;
    in.player = player;
    in.target = target;
    in.network = network ? &*network : nullptr;
    in.networkGraph = [this] { return networkGraph ? &*networkGraph : nullptr; };
    in.zoneGraph = [this] { return zoneGraph ? &*zoneGraph : nullptr; };
    in.routeGraph = [this] { return routeGraph ? &*routeGraph : nullptr; };
    in.legs = legs.legs.empty() ? nullptr : &legs;
    in.tryLoadRouteCacheForTarget = [this](GeoPoint) { return targetCache; };
    in.orsRequestsToday = 4;
    return in;
  }
};

}  // namespace kemu::test
