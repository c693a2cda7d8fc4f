/*
 * Computes the haversine distance between two points, treating the Earth as a sphere.
 */
#include "game/routes/geo_point.h"

#include <cmath>

namespace kemu {
namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

}  // namespace

float HaversineMeters(GeoPoint p, GeoPoint q) {
  const double dLat = (q.lat - p.lat) * kDegToRad;
  const double dLon = (q.lon - p.lon) * kDegToRad;
  const double s1 = std::sin(dLat * 0.5);
  const double s2 = std::sin(dLon * 0.5);
  const double a = s1 * s1 + std::cos(p.lat * kDegToRad) * std::cos(q.lat * kDegToRad) * s2 * s2;
  // Equal points give 0; one degree of latitude gives about 111195 m.
  return static_cast<float>(2.0 * std::atan2(std::sqrt(a), std::sqrt(1.0 - a)) * kEarthRadiusMeters);
}

}  // namespace kemu
