#pragma once
// Geographic arithmetic shared by the routing code: polyline lengths, flat
// local metres around a point, and projections onto polylines.

#include <limits>
#include <span>

#include "game/routes/geo_point.h"

namespace kemu {

// Flat metres per degree of latitude (per degree of longitude: times cos(latitude)).
inline constexpr double kMetersPerDegree = 111320.0;
// Metres per degree of latitude used when projecting onto baked route legs.
inline constexpr double kBakedMetersPerDegreeLat = 110574.0;

// Sum of the haversine lengths of consecutive points, accumulated in single
// precision; -1 for fewer than 2 points.
float PolylineLengthMeters(std::span<const GeoPoint> points);

// True when some segment of the polyline passes within `metros` of `p`
// (flat metres around it). False for fewer than 2 points.
bool CercaDePolilinea(std::span<const GeoPoint> points, GeoPoint p, float metros);

// Closest point of a baked polyline to a point. `segment` indexes the
// segment's first point; `t` runs from 0 at that point to 1 at the next one.
struct BakedPolylineProjection {
  int segment = 0;                                         // first point of the closest segment; 0 by default
  double t = 0;                                            // fraction along that segment, 0..1; 0 by default
  double distMeters = std::numeric_limits<double>::max();  // flat metres; largest when none
};

// The first of equally close segments wins; fewer than 2 points leave the
// defaults.
BakedPolylineProjection ProjectOnBakedPolyline(std::span<const GeoPoint> points, GeoPoint p);

}  // namespace kemu
