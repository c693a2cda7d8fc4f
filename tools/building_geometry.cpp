/*
 * Turns a footprint and its streets into a building's placement. ComputeBuildingGeometry takes the
 * mean of the footprint's points as the origin of a flat metric frame, projects the rings into it
 * and boxes their convex hull in the least-area rectangle. The streets go through the same frame,
 * and the rectangle side whose midpoint lies nearest a remaining segment becomes the door side.
 * That side sets width, depth, bearing and door, and the frame turns the points back into degrees.
 * A failure comes back as an error text without geometry.
 */
#include "tools/building_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "game/routes/route_geometry.h"

namespace kemu::buildings {
namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

PlanePoint operator-(PlanePoint a, PlanePoint b) { return {a.x - b.x, a.y - b.y}; }
PlanePoint operator+(PlanePoint a, PlanePoint b) { return {a.x + b.x, a.y + b.y}; }
PlanePoint operator*(PlanePoint a, double s) { return {a.x * s, a.y * s}; }
double Dot(PlanePoint a, PlanePoint b) { return a.x * b.x + a.y * b.y; }
// Positive when b points to the left of a, negative to the right, zero when they are parallel; the
// hull and the crossing test use only this sign.
double Cross(PlanePoint a, PlanePoint b) { return a.x * b.y - a.y * b.x; }
double Length(PlanePoint a) { return std::hypot(a.x, a.y); }

// The hull index after i, wrapping.
size_t Next(size_t i, size_t n) { return (i + 1) % n; }

// Moves `at` forward while the next hull point reaches at least as far along
// `axis` (measured from `origin`). A convex hull's reach along an axis rises
// to one maximum, so the pointer never has to go back; the cap only guards
// against points that all reach equally far.
void AdvanceWhileFarther(std::span<const PlanePoint> hull, size_t& at, PlanePoint origin, PlanePoint axis) {
  for (size_t steps = 0; steps < hull.size(); ++steps) {
    const size_t next = Next(at, hull.size());
    // A tie moves on, so the pointer ends at the far end of a flat side. On a unit square with the
    // axis along its first edge, corners 1 and 2 both reach 1, so the pointer goes on to corner 2
    // and stops there, as corner 3 reaches 0.
    if (Dot(hull[next] - origin, axis) < Dot(hull[at] - origin, axis)) return;
    at = next;
  }
}

using PlaneRing = std::vector<PlanePoint>;

// Whether segments ab and cd cross at a point inside both (touching or
// running along each other is no crossing).
bool CrossProperly(PlanePoint a, PlanePoint b, PlanePoint c, PlanePoint d) {
  // Each pair tells on which sides of one segment the other's ends lie; a proper crossing needs
  // opposite signs in both pairs, and a zero (an end on the other's line) fails the strict
  // comparisons.
  const double abc = Cross(b - a, c - a), abd = Cross(b - a, d - a);
  const double cda = Cross(d - c, a - c), cdb = Cross(d - c, b - c);
  return ((abc > 0 && abd < 0) || (abc < 0 && abd > 0)) && ((cda > 0 && cdb < 0) || (cda < 0 && cdb > 0));
}

// Inside the ring and more than a centimetre from its wall.
bool StrictlyInside(PlanePoint p, const PlaneRing& ring) {
  bool inside = false;
  double wall = std::numeric_limits<double>::infinity();
  // Walls are taken between consecutive points only, so a ring must repeat its first point at the
  // end or its closing wall is missed.
  for (size_t i = 1; i < ring.size(); ++i) {
    const PlanePoint a = ring[i - 1], b = ring[i];
    wall = std::min(wall, DistanceToSegment(p, a, b));
    // Counts the walls to the east of p; an odd count means inside. Comparing with > at both ends
    // counts a shared corner once and skips level walls, which would divide by zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside && wall > 0.01;
}

bool PassesThrough(PlanePoint a, PlanePoint b, std::span<const PlaneRing> rings) {
  for (const PlaneRing& ring : rings) {
    // The middle is tested because a segment wholly inside a ring crosses none of its walls.
    if (StrictlyInside((a + b) * 0.5, ring)) return true;
    for (size_t i = 1; i < ring.size(); ++i) {
      if (CrossProperly(a, b, ring[i - 1], ring[i])) return true;
    }
  }
  return false;
}

// The street segments in front of the footprint, in the frame's metres.
std::vector<std::pair<PlanePoint, PlanePoint>> SegmentsOutside(std::span<const GeoPolyline> streets,
                                                               std::span<const PlaneRing> rings,
                                                               const LocalMetricFrame& frame) {
  std::vector<std::pair<PlanePoint, PlanePoint>> segments;
  for (const GeoPolyline& street : streets) {
    for (size_t i = 1; i < street.size(); ++i) {
      const PlanePoint a = frame.ToPlane(street[i - 1]), b = frame.ToPlane(street[i]);
      if (!PassesThrough(a, b, rings)) segments.emplace_back(a, b);
    }
  }
  return segments;
}

// Infinity when there are no segments, which the door search relies on to find no side.
double NearestSegmentMeters(PlanePoint p, std::span<const std::pair<PlanePoint, PlanePoint>> segments) {
  double best = std::numeric_limits<double>::infinity();
  for (const auto& [a, b] : segments) best = std::min(best, DistanceToSegment(p, a, b));
  return best;
}

// Needs at least one point among the rings, as it divides by their count. The result serves as the
// frame's origin, not as the building's centre.
GeoPoint MeanPoint(std::span<const GeoPolyline> rings) {
  GeoPoint sum;
  size_t count = 0;
  for (const GeoPolyline& ring : rings) {
    for (const GeoPoint& p : ring) {
      sum.lat += p.lat;
      sum.lon += p.lon;
      ++count;
    }
  }
  return {sum.lat / static_cast<double>(count), sum.lon / static_cast<double>(count)};
}

}  // namespace

// The longitude scale is fixed at the origin's latitude, so ToPlane and ToGeo undo each other; at
// 60 degrees north it is half the latitude scale.
LocalMetricFrame::LocalMetricFrame(GeoPoint origin)
    : origin_(origin), metersPerDegreeLon_(kMetersPerDegree * std::cos(origin.lat * kDegToRad)) {}

PlanePoint LocalMetricFrame::ToPlane(GeoPoint p) const {
  return {(p.lon - origin_.lon) * metersPerDegreeLon_, (p.lat - origin_.lat) * kMetersPerDegree};
}

GeoPoint LocalMetricFrame::ToGeo(PlanePoint p) const {
  return {origin_.lat + p.y / kMetersPerDegree, origin_.lon + p.x / metersPerDegreeLon_};
}

std::vector<PlanePoint> ConvexHull(std::vector<PlanePoint> points) {
  std::sort(points.begin(), points.end(),
            [](PlanePoint a, PlanePoint b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 3) return points;
  // Andrew's monotone chain: the lower chain left to right, then the upper
  // one back, each dropping points that do not turn left.
  std::vector<PlanePoint> hull(2 * points.size());
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 1] - hull[k - 2], points[i] - hull[k - 2]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The test lowers i before the body runs, so this starts at the last point but one; the last
  // already ends the lower chain. `lower` stops the upper chain from removing points of the lower
  // one.
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross(hull[k - 1] - hull[k - 2], points[i] - hull[k - 2]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);  // the last point is the first again
  return hull;
}

PlanePoint PlaneRectangle::Center() const { return (corners[0] + corners[2]) * 0.5; }

PlanePoint PlaneRectangle::SideMidpoint(int side) const { return (corners[side % 4] + corners[(side + 1) % 4]) * 0.5; }

// The index wraps, so the side after side 3 can be asked for as 4 and is side 0.
double PlaneRectangle::SideLength(int side) const { return Length(corners[(side + 1) % 4] - corners[side % 4]); }

std::optional<PlaneRectangle> MinimumAreaRectangle(std::span<const PlanePoint> hull) {
  const size_t n = hull.size();
  if (n < 3) return std::nullopt;
  std::optional<PlaneRectangle> best;
  double bestArea = std::numeric_limits<double>::infinity();
  // Calipers: the farthest point along the edge (right), from it (top) and
  // against it (left); each only moves forward as the edges turn.
  size_t right = 0, top = 0, left = 0;
  for (size_t i = 0; i < n; ++i) {
    const PlanePoint origin = hull[i];
    const PlanePoint edge = hull[Next(i, n)] - origin;
    const double edgeLength = Length(edge);
    if (edgeLength <= 0) continue;
    const PlanePoint u = edge * (1.0 / edgeLength);
    const PlanePoint v{-u.y, u.x};  // into the hull: it runs counter-clockwise
    // The three pointers start one after another in hull order. If `left` started at the edge's
    // own first point, the next point would reach less far against the edge and it would stop at
    // once, short of the real extreme.
    if (i == 0) right = Next(i, n);
    AdvanceWhileFarther(hull, right, origin, u);
    if (i == 0) top = right;
    AdvanceWhileFarther(hull, top, origin, v);
    if (i == 0) left = top;
    AdvanceWhileFarther(hull, left, origin, u * -1.0);
    const double maxU = Dot(hull[right] - origin, u);
    const double minU = Dot(hull[left] - origin, u);
    // No minimum is needed along v: the whole hull lies on the left of its edge, so the edge
    // itself is at 0.
    const double maxV = Dot(hull[top] - origin, v);
    const double area = (maxU - minU) * maxV;
    if (area < bestArea) {
      bestArea = area;
      best = PlaneRectangle{
          {origin + u * minU, origin + u * maxU, origin + u * maxU + v * maxV, origin + u * minU + v * maxV}};
    }
  }
  return best;
}

double CompassBearingDegrees(PlanePoint direction) {
  // With x before y the angle runs clockwise from north: east (1, 0) gives 90, and west (-1, 0)
  // gives -90, which becomes 270.
  double degrees = std::atan2(direction.x, direction.y) / kDegToRad;
  if (degrees < 0) degrees += 360.0;
  // A tiny negative angle plus 360 can round to exactly 360, which the range leaves out.
  return degrees >= 360.0 ? 0.0 : degrees;
}

double DistanceToSegment(PlanePoint p, PlanePoint a, PlanePoint b) {
  const PlanePoint ab = b - a;
  const double l2 = Dot(ab, ab);
  // Clamping keeps the nearest point on the segment: for a (0, 0), b (4, 0) and p (5, 3), t is 20
  // / 16, cut to 1, so the distance is measured to b. A segment of no length counts as the point
  // a.
  const double t = l2 > 0 ? std::clamp(Dot(p - a, ab) / l2, 0.0, 1.0) : 0.0;
  return Length(p - (a + ab * t));
}

BuildingGeometryResult ComputeBuildingGeometry(std::span<const GeoPolyline> rings,
                                               std::span<const GeoPolyline> streets) {
  // Also true when there are no rings at all; it must come before MeanPoint, which would divide by
  // zero.
  if (std::all_of(rings.begin(), rings.end(), [](const GeoPolyline& ring) { return ring.empty(); })) {
    return {std::nullopt, "the footprint has no points"};
  }
  const LocalMetricFrame frame(MeanPoint(rings));
  std::vector<PlaneRing> planeRings;
  std::vector<PlanePoint> points;
  for (const GeoPolyline& ring : rings) {
    PlaneRing& planeRing = planeRings.emplace_back();
    for (const GeoPoint& p : ring) planeRing.push_back(frame.ToPlane(p));
    points.insert(points.end(), planeRing.begin(), planeRing.end());
  }
  const std::optional<PlaneRectangle> rectangle = MinimumAreaRectangle(ConvexHull(std::move(points)));
  if (!rectangle || rectangle->Area() <= 0) {
    return {std::nullopt, "the footprint has no area (its points lie on a line)"};
  }

  const auto segments = SegmentsOutside(streets, planeRings, frame);
  int door = -1;
  double doorDistance = std::numeric_limits<double>::infinity();
  for (int side = 0; side < 4; ++side) {
    const double distance = NearestSegmentMeters(rectangle->SideMidpoint(side), segments);
    // Strictly less, so the first of equal sides wins and an infinite distance never picks a door.
    if (distance < doorDistance) {
      doorDistance = distance;
      door = side;
    }
  }
  if (door < 0) return {std::nullopt, "the street network has no segment outside the footprint to face"};

  const PlanePoint center = rectangle->Center();
  const PlanePoint doorPoint = rectangle->SideMidpoint(door);
  BuildingGeometry geometry;
  geometry.center = frame.ToGeo(center);
  geometry.widthMeters = rectangle->SideLength(door);
  geometry.depthMeters = rectangle->SideLength(door + 1);
  // From the centre to a side's midpoint is square to that side and points outward, so it is the
  // way the facade faces.
  geometry.bearingDegrees = CompassBearingDegrees(doorPoint - center);
  geometry.door = frame.ToGeo(doorPoint);
  geometry.doorStreetMeters = doorDistance;
  return {geometry, ""};
}

GeoPoint OffsetAlongBearing(GeoPoint from, double bearingDegrees, double meters) {
  const LocalMetricFrame frame(from);
  const double radians = bearingDegrees * kDegToRad;
  // The frame's origin is `from`, so the offset itself is the point: bearing 90 and 10 metres give
  // (10, 0), due east.
  return frame.ToGeo({std::sin(radians) * meters, std::cos(radians) * meters});
}

}  // namespace kemu::buildings
