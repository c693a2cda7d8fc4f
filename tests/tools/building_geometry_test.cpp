// The least-area rectangle, the compass bearing and the door side that
// kemu-buildings derives a building's placement from.

#include "tools/building_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace kemu::buildings {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

PlanePoint Rotated(PlanePoint p, double degrees) {
  const double c = std::cos(degrees * kDeg), s = std::sin(degrees * kDeg);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// The lengths of a rectangle's two side directions, shorter first.
std::pair<double, double> Sides(const PlaneRectangle& r) { return std::minmax(r.SideLength(0), r.SideLength(1)); }

// The area of the best rectangle with a side on one of the hull's edges,
// found by projecting every point on every edge: what the calipers must match.
double BruteForceArea(const std::vector<PlanePoint>& hull) {
  double best = INFINITY;
  for (size_t i = 0; i < hull.size(); ++i) {
    const PlanePoint a = hull[i], b = hull[(i + 1) % hull.size()];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const PlanePoint u{(b.x - a.x) / length, (b.y - a.y) / length};
    double minU = INFINITY, maxU = -INFINITY, minV = INFINITY, maxV = -INFINITY;
    for (const PlanePoint& p : hull) {
      const double pu = (p.x - a.x) * u.x + (p.y - a.y) * u.y, pv = -(p.x - a.x) * u.y + (p.y - a.y) * u.x;
      minU = std::min(minU, pu), maxU = std::max(maxU, pu), minV = std::min(minV, pv), maxV = std::max(maxV, pv);
    }
    best = std::min(best, (maxU - minU) * (maxV - minV));
  }
  return best;
}

TEST(BuildingGeometryTest, RectangleOfARotatedRectangleIsThatRectangle) {
  std::vector<PlanePoint> points;
  for (PlanePoint p : {PlanePoint{-20, -10}, {20, -10}, {20, 10}, {-20, 10}, {3, 4}, {-7, 1}, {20, 0}}) {
    const PlanePoint turned = Rotated(p, 33);
    points.push_back({turned.x + 5, turned.y - 8});
  }
  const auto hull = ConvexHull(points);
  EXPECT_EQ(hull.size(), 4u);  // the inner points and the one on an edge are gone
  const std::optional<PlaneRectangle> r = MinimumAreaRectangle(hull);
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->Area(), 800, 1e-6);
  EXPECT_NEAR(Sides(*r).first, 20, 1e-9);
  EXPECT_NEAR(Sides(*r).second, 40, 1e-9);
  EXPECT_NEAR(r->Center().x, 5, 1e-9);
  EXPECT_NEAR(r->Center().y, -8, 1e-9);
}

TEST(BuildingGeometryTest, RectangleOfARotatedLShapeFollowsItsArms) {
  // An L of two 30 m arms, 10 m thick: its hull cuts the inner corner, and
  // the least area is the 30 x 30 square along the arms, not the 45-degree box.
  std::vector<PlanePoint> points;
  for (PlanePoint p : {PlanePoint{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}})
    points.push_back(Rotated(p, 25));
  const std::optional<PlaneRectangle> r = MinimumAreaRectangle(ConvexHull(points));
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->Area(), 900, 1e-6);
  const PlanePoint side{r->corners[1].x - r->corners[0].x, r->corners[1].y - r->corners[0].y};
  const double angle = std::fmod(CompassBearingDegrees(side), 90.0);  // 90 - 25 for either side
  EXPECT_NEAR(angle, 65, 1e-9);
  const PlanePoint center = Rotated({15, 15}, 25);
  EXPECT_NEAR(r->Center().x, center.x, 1e-9);
  EXPECT_NEAR(r->Center().y, center.y, 1e-9);
}

TEST(BuildingGeometryTest, CalipersFindTheAreaEveryEdgeGives) {
  std::mt19937 random(14);
  std::uniform_real_distribution<double> coordinate(-50, 50);
  for (int round = 0; round < 200; ++round) {
    std::vector<PlanePoint> points(3 + round % 40);
    for (PlanePoint& p : points) p = {coordinate(random), coordinate(random) * 0.3};
    const auto hull = ConvexHull(points);
    const std::optional<PlaneRectangle> r = MinimumAreaRectangle(hull);
    ASSERT_TRUE(r);
    ASSERT_NEAR(r->Area(), BruteForceArea(hull), 1e-6) << "round " << round;
    for (const PlanePoint& p : points) {  // and it holds every point
      for (int side = 0; side < 4; ++side) {
        const PlanePoint a = r->corners[side], b = r->corners[(side + 1) % 4];
        ASSERT_GE((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x), -1e-6) << "round " << round;
      }
    }
  }
}

TEST(BuildingGeometryTest, PointsOnALineHaveNoRectangle) {
  EXPECT_EQ(ConvexHull({{0, 0}, {1, 1}, {2, 2}, {1, 1}}).size(), 2u);
  EXPECT_FALSE(MinimumAreaRectangle(ConvexHull({{0, 0}, {1, 1}, {2, 2}})));
  const std::vector<GeoPolyline> line = {{{45, 9}, {45.001, 9}, {45.002, 9}, {45, 9}}};
  const std::vector<GeoPolyline> streets = {{{45, 9.001}, {45.002, 9.001}}};
  const BuildingGeometryResult result = ComputeBuildingGeometry(line, streets);
  EXPECT_FALSE(result.geometry);
  EXPECT_EQ(result.error, "the footprint has no area (its points lie on a line)");
}

TEST(BuildingGeometryTest, BearingsAreCompassDegrees) {
  const struct {
    PlanePoint direction;
    double degrees;
  } cases[] = {{{0, 1}, 0},
               {{1, 0}, 90},
               {{0, -1}, 180},
               {{-1, 0}, 270},
               {{1, 1}, 45},
               {{-1, 1}, 315},
               {{-1e-12, 1}, 360 - 5.7e-11},
               {{3, -3}, 135}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction.x << "," << c.direction.y);
    EXPECT_NEAR(CompassBearingDegrees(c.direction), c.degrees, 1e-9);
    EXPECT_LT(CompassBearingDegrees(c.direction), 360);
  }
}

// A footprint 40 m east-west by 20 m north-south around 45 N 9 E.
struct Fixture {
  LocalMetricFrame frame{{45, 9}};
  std::vector<GeoPolyline> footprint{1};
  Fixture() {
    for (PlanePoint p : {PlanePoint{-20, -10}, {20, -10}, {20, 10}, {-20, 10}, {-20, -10}}) {
      footprint[0].push_back(frame.ToGeo(p));
    }
  }
  GeoPolyline Street(PlanePoint a, PlanePoint b) const { return {frame.ToGeo(a), frame.ToGeo(b)}; }
};

TEST(BuildingGeometryTest, DoorSideIsTheOneWhoseMidpointIsNearestAStreet) {
  const Fixture f;
  const struct {
    const char* street;
    PlanePoint from, to;
    double bearing, width, depth;
    PlanePoint door;
    double streetMeters;
  } cases[] = {
      {"along the south side, 5 m off", {-30, -15}, {30, -15}, 180, 40, 20, {0, -10}, 5},
      {"ending 3 m east of the east side", {23, 0}, {60, 0}, 90, 20, 40, {20, 0}, 3},
      // 2.8 m from the north-west corner, but 10 m from the west midpoint
      // and 19 m from the north one.
      {"across the north-west corner", {-26, 8}, {-18, 16}, 270, 20, 40, {-20, 0}, 10},
      {"to the north, far off", {-100, 80}, {100, 80}, 0, 40, 20, {0, 10}, 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.street);
    const std::vector<GeoPolyline> streets = {f.Street(c.from, c.to)};
    const BuildingGeometryResult result = ComputeBuildingGeometry(f.footprint, streets);
    ASSERT_TRUE(result.geometry) << result.error;
    const BuildingGeometry& g = *result.geometry;
    // The tool's own frame stands at the footprint's mean point, not at 45 N:
    // a millimetre covers the difference.
    EXPECT_NEAR(g.bearingDegrees, c.bearing, 1e-6);
    EXPECT_NEAR(g.widthMeters, c.width, 1e-3);
    EXPECT_NEAR(g.depthMeters, c.depth, 1e-3);
    EXPECT_NEAR(g.doorStreetMeters, c.streetMeters, 1e-3);
    EXPECT_NEAR(f.frame.ToPlane(g.center).x, 0, 1e-3);
    EXPECT_NEAR(f.frame.ToPlane(g.center).y, 0, 1e-3);
    EXPECT_NEAR(f.frame.ToPlane(g.door).x, c.door.x, 1e-3);
    EXPECT_NEAR(f.frame.ToPlane(g.door).y, c.door.y, 1e-3);
    // The door is the centre moved half the depth along the bearing, which is
    // how a building file gives it back.
    const GeoPoint back = OffsetAlongBearing(g.center, g.bearingDegrees, g.depthMeters / 2);
    EXPECT_LT(HaversineMeters(back, g.door), 0.001);
  }
}

TEST(BuildingGeometryTest, NoStreetSegmentNoDoor) {
  const Fixture f;
  const std::vector<GeoPolyline> none = {{f.frame.ToGeo({0, 30})}};
  const BuildingGeometryResult result = ComputeBuildingGeometry(f.footprint, none);
  EXPECT_FALSE(result.geometry);
  EXPECT_EQ(result.error, "the street network has no segment outside the footprint to face");
}

TEST(BuildingGeometryTest, StreetsThroughTheFootprintAreNotInFrontOfIt) {
  const Fixture f;
  const struct {
    const char* street;
    PlanePoint from, to;
    double bearing, streetMeters;
  } cases[] = {
      // A tunnel under the building from north to south passes both those
      // midpoints at 0 m: the street 6 m east is the one in front.
      {"a tunnel right through it", {0, -40}, {0, 40}, 90, 6},
      {"a passage inside it", {-15, 2}, {15, 2}, 90, 6},
      {"a tunnel entering it", {0, 40}, {0, 5}, 90, 6},
      // A path that ends at the wall, at the door, is in front of it.
      {"a path ending at the south wall", {0, -10}, {0, -30}, 180, 0},
      {"a street along the north wall", {-30, 10}, {30, 10}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.street);
    const std::vector<GeoPolyline> streets = {f.Street(c.from, c.to), f.Street({26, -30}, {26, 30})};
    const BuildingGeometryResult result = ComputeBuildingGeometry(f.footprint, streets);
    ASSERT_TRUE(result.geometry) << result.error;
    EXPECT_NEAR(result.geometry->bearingDegrees, c.bearing, 1e-6);
    EXPECT_NEAR(result.geometry->doorStreetMeters, c.streetMeters, 1e-3);
  }
}

}  // namespace
}  // namespace kemu::buildings
