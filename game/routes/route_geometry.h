#pragma once
// Geographic arithmetic shared by the routing code: haversine distances, flat
// local metres around a point, and projections onto polylines.
//
// Two point records exist because the data they come from differs: `GeoPoint`
// is the map's geographic point (longitude as x, latitude as y), `GeoPt` is the
// latitude-first record stored in baked route legs.

#include <limits>
#include <span>
#include <vector>

namespace kemu {

// Geographic point in degrees: x = longitude, y = latitude.
struct GeoPoint {
  double x = 0;  // longitude, degrees east; default 0
  double y = 0;  // latitude, degrees north; default 0
  bool operator==(const GeoPoint&) const = default;
};

using GeoPolyline = std::vector<GeoPoint>;

// Baked route-leg point, latitude first.
struct GeoPt {
  double lat = 0;  // degrees north; default 0
  double lon = 0;  // degrees east; default 0
  bool operator==(const GeoPt&) const = default;
};

inline constexpr double kEarthRadiusMeters = 6371000.0;
// Flat metres per degree of latitude (per degree of longitude: times cos(latitude)).
inline constexpr double kMetersPerDegree = 111320.0;
// Metres per degree of latitude used when projecting onto baked route legs.
inline constexpr double kBakedMetersPerDegreeLat = 110574.0;

// Great-circle distance in metres (double precision inside, float result).
float HaversineMeters(double lat1, double lon1, double lat2, double lon2);

// Sum of the haversine lengths of consecutive points, accumulated in single
// precision; -1 for fewer than 2 points.
float PolylineLengthMeters(std::span<const GeoPoint> points);

// True when some segment of the polyline passes within `metros` of the point
// (flat metres around the point). False for fewer than 2 points.
bool CercaDePolilinea(std::span<const GeoPoint> points, double lat, double lon, float metros);

// Closest point of a baked polyline to (lat, lon). `segment` indexes the
// segment's first point; `t` runs from 0 at that point to 1 at the next one.
struct BakedPolylineProjection {
  int segment = 0;  // first point of the closest segment; 0 by default
  double t = 0;     // fraction along that segment, 0..1; 0 by default
  double distMeters = std::numeric_limits<double>::max();  // flat metres; largest when none
};

// The first of equally close segments wins; fewer than 2 points leave the
// defaults.
BakedPolylineProjection ProjectOnBakedPolyline(std::span<const GeoPt> points, double lat,
                                               double lon);

}  // namespace kemu
