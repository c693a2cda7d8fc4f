#pragma once
// The game's geographic point: latitude and longitude in degrees, double
// precision, by name. The engine's map view carries a geographic point as two
// components, longitude as x and latitude as y (`engine::GeoPoint`, and
// GeoToWorld(lon, lat)); the game converts at that boundary, with FromEngine
// for the points the map gives back.

#include <vector>

#include "engine/mapview/web_mercator.h"

namespace kemu {

struct GeoPoint {
  double lat = 0;  // degrees north; default 0
  double lon = 0;  // degrees east; default 0
  bool operator==(const GeoPoint&) const = default;
};

using GeoPolyline = std::vector<GeoPoint>;

inline constexpr double kEarthRadiusMeters = 6371000.0;

// Great-circle distance in metres (double precision inside, float result).
float HaversineMeters(GeoPoint a, GeoPoint b);

// The point at fraction `t` from `a` to `b`, latitude and longitude
// interpolated apart (the routing code's segments are short).
inline GeoPoint Lerp(GeoPoint a, GeoPoint b, double t) {
  return {a.lat + (b.lat - a.lat) * t, a.lon + (b.lon - a.lon) * t};
}

inline GeoPoint FromEngine(engine::GeoPoint p) { return {.lat = p.lat, .lon = p.lon}; }

}  // namespace kemu
