#pragma once
// The geometry kemu-buildings derives from a building's footprint: the
// smallest rectangle around it, the side of that rectangle that faces the
// street (the door side), and from them the placement a building file
// carries: centre, facade length, depth and the compass bearing the facade
// faces.
//
// Work is done in flat metres around the footprint (x east, y north), the
// same metres per degree the game uses to place buildings, so that a length
// measured here is the length the game shows.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/routes/geo_point.h"

namespace kemu::buildings {

struct PlanePoint {
  double x = 0;  // metres east of the frame's origin
  double y = 0;  // metres north of it
  bool operator==(const PlanePoint&) const = default;
};

// Flat metres around an origin: 111320 m per degree of latitude, that times
// cos(origin latitude) per degree of longitude.
class LocalMetricFrame {
 public:
  explicit LocalMetricFrame(GeoPoint origin);
  PlanePoint ToPlane(GeoPoint p) const;
  GeoPoint ToGeo(PlanePoint p) const;

 private:
  GeoPoint origin_;
  double metersPerDegreeLon_ = 0;
};

// Counter-clockwise, starting at the lowest-x (then lowest-y) point, without
// repeated or collinear points. Fewer than 3 points come back when every
// point lies on one line.
std::vector<PlanePoint> ConvexHull(std::vector<PlanePoint> points);

// A rectangle as its four corners, counter-clockwise. Side k runs from
// corner k to corner k + 1 (mod 4).
struct PlaneRectangle {
  PlanePoint corners[4];

  PlanePoint Center() const;
  PlanePoint SideMidpoint(int side) const;
  double SideLength(int side) const;
  double Area() const { return SideLength(0) * SideLength(1); }
};

// The least-area rectangle holding a convex hull (counter-clockwise, as
// ConvexHull gives it), found with rotating calipers: one side of it lies
// on a hull edge. Empty for fewer than 3 points.
std::optional<PlaneRectangle> MinimumAreaRectangle(std::span<const PlanePoint> hull);

// Compass bearing of a direction in degrees, 0 north, 90 east, in [0, 360).
double CompassBearingDegrees(PlanePoint direction);

// Distance from p to the segment ab.
double DistanceToSegment(PlanePoint p, PlanePoint a, PlanePoint b);

// What a building file needs, in its units.
struct BuildingGeometry {
  GeoPoint center;              // the rectangle's centre
  double widthMeters = 0;       // length of the door side
  double depthMeters = 0;       // length of the sides across it
  double bearingDegrees = 0;    // compass bearing of the door side's outward normal
  GeoPoint door;                // the door side's midpoint
  double doorStreetMeters = 0;  // from the door to the nearest street segment
};

struct BuildingGeometryResult {
  std::optional<BuildingGeometry> geometry;
  std::string error;  // why not, when empty
};

// From a footprint's closed rings and the street polylines: the least-area
// rectangle around the rings, its door side the one whose midpoint is nearest
// a street segment (the first of equally near ones). A segment that passes
// through the footprint (one that crosses a ring, or whose middle lies inside
// one) is no street in front of the building: the road tunnels under the
// rock run beneath the palace, three levels down. Such segments are left out;
// a street that only touches the wall, ending at a door, still counts.
BuildingGeometryResult ComputeBuildingGeometry(std::span<const GeoPolyline> rings,
                                               std::span<const GeoPolyline> streets);

// The point `meters` from `from` along a compass bearing, in flat metres.
GeoPoint OffsetAlongBearing(GeoPoint from, double bearingDegrees, double meters);

}  // namespace kemu::buildings
