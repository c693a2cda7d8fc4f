#pragma once
// The streets a walker can be routed along: the largest connected part of a
// street network, joined as the game joins it for routing (points within a
// metre are one node). A scrap of street cut off from the rest by the
// network's edge leads nowhere, so no door should face it: the leg to that
// door would have no route.

#include <vector>

#include "game/routes/baked_street_network.h"

namespace kemu::tools {

// Each edge of the largest connected part as a two-point polyline; the first
// of equally large parts wins. Empty for a network without edges.
std::vector<GeoPolyline> RoutableStreetSegments(const BakedStreetNetworkData& network);

}  // namespace kemu::tools
