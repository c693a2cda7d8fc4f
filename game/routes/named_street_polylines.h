#pragma once
// Named street pieces of a routing-service answer: for each instruction step
// of the first route that runs along a named street, the stretch of the
// route's points that the step covers. They feed the local route graph with
// streets known to be walkable.

#include <span>
#include <string_view>
#include <vector>

#include "game/routes/route_geometry.h"

namespace kemu {

// `answerJson` is the directions answer (a "routes" list, or GeoJSON
// "features" with the same data under "properties"); `allPoints` is the first
// route's geometry. Each step's "way_points" [a, b] gives points a..b of
// `allPoints`; a step without a "name" takes the name of the step before it.
// Steps named "" or "-" and index pairs that are not 0 <= a < b < count are
// skipped. The route's own "way_points" (its stops) never count as a step.
// Empty for an empty text or point list, or for text that is not JSON.
std::vector<GeoPolyline> ExtractNamedStreetPolylines(std::string_view answerJson, std::span<const GeoPoint> allPoints);

}  // namespace kemu
