#pragma once
// The geographic point of the routing code (longitude as x, latitude as y,
// degrees, double precision). The street-graph code defines it with the
// geometry helpers; until that header is in the tree this one stands in with
// the same layout, so the download and routing-service pieces build alone.

#if __has_include("game/routes/route_geometry.h")
#include "game/routes/route_geometry.h"
#else
#include <vector>

namespace kemu {

// Geographic point in degrees: x = longitude, y = latitude.
struct GeoPoint {
  double x = 0;  // longitude, degrees east; default 0
  double y = 0;  // latitude, degrees north; default 0
  bool operator==(const GeoPoint&) const = default;
};

using GeoPolyline = std::vector<GeoPoint>;

}  // namespace kemu
#endif
