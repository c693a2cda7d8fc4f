/*
 * Answers point queries in flat metres centred on the query point: vertices are shifted so that
 * the point is the origin, then scaled from degrees to metres. Both queries walk the polyline and
 * measure each segment from that origin with one shared helper. The length sum needs no such
 * centre and adds haversine distances instead.
 */
#include "game/routes/route_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kemu {
namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Squared distance from the origin to segment AB, in the metres of A and B.
double SquaredDistanceToSegment(double ax, double ay, double bx, double by, double& tOut) {
  const double abx = bx - ax;
  const double aby = by - ay;
  const double l2 = abx * abx + aby * aby;
  double t = 0;
  // Projects the origin onto AB and clamps to its ends: A (-3,4), B (1,4) give 12/16 = 0.75, so
  // the closest point is (0,4). For repeated points t stays 0, which avoids dividing by zero.
  if (l2 > 1e-9) t = std::clamp(-(ax * abx + ay * aby) / l2, 0.0, 1.0);
  const double px = ax + abx * t;
  const double py = ay + aby * t;
  tOut = t;
  return px * px + py * py;
}

}  // namespace

float PolylineLengthMeters(std::span<const GeoPoint> points) {
  if (points.size() < 2) return -1.0f;
  float total = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    total += HaversineMeters(points[i - 1], points[i]);
  }
  return total;
}

bool CercaDePolilinea(std::span<const GeoPoint> points, GeoPoint p, float metros) {
  if (points.size() < 2) return false;
  // A degree of longitude shrinks with latitude: at 60 degrees it is 55660 m.
  const double mLon = kMetersPerDegree * std::cos(p.lat * kDegToRad);
  // Comparing squares avoids a square root per segment.
  const double limit2 = static_cast<double>(metros) * metros;
  for (size_t i = 1; i < points.size(); ++i) {
    double t = 0;
    const double d2 =
        SquaredDistanceToSegment((points[i - 1].lon - p.lon) * mLon, (points[i - 1].lat - p.lat) * kMetersPerDegree,
                                 (points[i].lon - p.lon) * mLon, (points[i].lat - p.lat) * kMetersPerDegree, t);
    if (d2 <= limit2) return true;
  }
  return false;
}

BakedPolylineProjection ProjectOnBakedPolyline(std::span<const GeoPoint> points, GeoPoint p) {
  BakedPolylineProjection best;
  if (points.size() < 2) return best;
  const double mLon = kMetersPerDegree * std::cos(p.lat * kDegToRad);
  for (size_t i = 1; i < points.size(); ++i) {
    double t = 0;
    const double d = std::sqrt(SquaredDistanceToSegment(
        (points[i - 1].lon - p.lon) * mLon, (points[i - 1].lat - p.lat) * kBakedMetersPerDegreeLat,
        (points[i].lon - p.lon) * mLon, (points[i].lat - p.lat) * kBakedMetersPerDegreeLat, t));
    if (d < best.distMeters) best = {static_cast<int>(i - 1), t, d};
  }
  return best;
}

}  // namespace kemu
