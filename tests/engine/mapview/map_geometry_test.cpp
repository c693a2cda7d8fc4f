// Mercator maths, the tile-set's world scale and the view's ranges.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/mapview/tile_set_projection.h"
#include "engine/mapview/web_mercator.h"
#include "engine/scene/engine.h"
#include "tests/support/test_world.h"

namespace kemu::test {
namespace {

using engine::GeoPoint;
using engine::TileSetProjection;
using engine::WebMercator;

TEST(WebMercatorTest, KnownTilesAndRoundTripsAcrossZooms) {
  // At zoom 1 the world is 2 by 2 tiles, so longitude 0 and latitude 0 meet at tile position (1,
  // 1).
  const engine::TilePoint origin = WebMercator::GeoToTile({0, 0}, 1);
  EXPECT_DOUBLE_EQ(origin.x, 1.0);
  EXPECT_NEAR(origin.y, 1.0, 1e-12);
  // Tile positions start in the north-west corner and y grows southwards, so the western edge at
  // the highest latitude is (0, 0) at any zoom.
  const engine::TilePoint corner = WebMercator::GeoToTile({-180, WebMercator::kMaxLatitude}, 5);
  EXPECT_NEAR(corner.x, 0.0, 1e-9);
  EXPECT_NEAR(corner.y, 0.0, 1e-9);
  // Monaco at zoom 16, worked out by hand with the textbook formula.
  const engine::TilePoint monaco = WebMercator::GeoToTile({7.4206, 43.7314}, 16);
  // For x: (7.4206 + 180) / 360 = 0.5206128 of the world's width, times 65536 tiles at zoom 16,
  // gives 34118.879.
  EXPECT_NEAR(monaco.x, 34118.879004444, 1e-6);
  EXPECT_NEAR(monaco.y, 23898.003530542, 1e-6);
  // At zoom 0 the equator, about 40,075,017 m, is drawn over one tile of 256 pixels, which gives
  // 156543.03 m for each.
  EXPECT_NEAR(WebMercator::MetersPerPixel(0, 0), 156543.03392804097, 1e-6);
}

TEST(TileSetProjectionTest, GeoToLocalToGeoWithinATenMillionthOfADegreeAtEveryZoom) {
  const GeoPoint center{7.4206, 43.7314};
  const GeoPoint points[] = {{7.4206, 43.7314}, {7.4291, 43.7402}, {7.41, 43.72}, {-73.98, 40.75}, {179.9, -60.0}};
  for (int z = 1; z <= 20; ++z) {
    // The fraction keeps the zoom off whole levels, so scaling between levels is part of the round
    // trip. The points include some thousands of kilometres from the centre, where small errors in
    // the projection would show most.
    const TileSetProjection p(center, z + 0.37, 4096, 4096, 840, 840);
    for (const GeoPoint& g : points) {
      SCOPED_TRACE("zoom " + std::to_string(z) + " at " + std::to_string(g.lon) + "," + std::to_string(g.lat));
      const GeoPoint back = p.LocalToGeo(p.GeoToLocal(g));
      EXPECT_NEAR(back.lon, g.lon, 1e-7);
      EXPECT_NEAR(back.lat, g.lat, 1e-7);
    }
  }
}

TEST(TileSetControlTest, WorldConversionsFollowCentreZoomAndTheObjectTransform) {
  TestWorld world;
  auto* obj = world.engine().CreateObject("Map");
  auto* view = obj->AddComponent<engine::MapView>();
  auto* tiles = obj->AddComponent<engine::TileSetControl>();
  tiles->Resize(4096, 4096, 840, 840);
  // An offset away from the origin makes the test fail if the conversions leave out the object's
  // transform. The map centre must land on the object's own position.
  obj->transform().SetPosition({100, 5, -40});
  view->SetCenter(7.4206, 43.7314);
  for (float zoom : {15.0f, 18.5f, 20.0f}) {
    SCOPED_TRACE(zoom);
    view->SetZoom(zoom);
    const engine::Vector3 c = tiles->GeoToWorld(7.4206, 43.7314);
    EXPECT_NEAR(c.x, 100, 1e-3);
    EXPECT_NEAR(c.z, -40, 1e-3);
    const GeoPoint g{7.4216, 43.7320};  // about 80 m east, 65 m north
    const GeoPoint back = tiles->WorldToGeo(tiles->GeoToWorld(g.lon, g.lat));
    EXPECT_NEAR(back.lon, g.lon, 1e-7);
    EXPECT_NEAR(back.lat, g.lat, 1e-7);
    const engine::Vector3 east = tiles->GeoToWorld(g.lon, 43.7314);
    EXPECT_GT(east.x, c.x);
    // One map pixel is 840 / 4096 units whatever the zoom.
    const double upm = tiles->projection().UnitsPerMeter(43.7314);
    // The mesh is 840 units wide for 4096 pixels, about 0.205 units a pixel. Dividing that by the
    // metres each pixel covers gives units per metre.
    EXPECT_NEAR(upm, 840.0 / 4096.0 / WebMercator::MetersPerPixel(43.7314, zoom), 1e-9);
  }
  // A zoom step doubles distances on the mesh.
  view->SetZoom(19);
  // Taking the difference of two world positions cancels the object's offset, leaving only the
  // distance between the two longitudes.
  const float d19 = tiles->GeoToWorld(7.4216, 43.7314).x - tiles->GeoToWorld(7.4206, 43.7314).x;
  view->SetZoom(20);
  const float d20 = tiles->GeoToWorld(7.4216, 43.7314).x - tiles->GeoToWorld(7.4206, 43.7314).x;
  EXPECT_NEAR(d20 / d19, 2.0f, 1e-4);
}

TEST(MapViewTest, ZoomStaysInsideItsRangeAndTheAbsoluteBounds) {
  TestWorld world;
  auto* view = world.engine().CreateObject("Map")->AddComponent<engine::MapView>();
  std::vector<std::pair<float, float>> changes;
  view->zoomChanged.Subscribe([&](float a, float b) { changes.emplace_back(a, b); });
  struct Case {
    std::optional<engine::ZoomRange> range;
    float asked, expected;
  };
  // The rows share one view and their order matters: each begins with the zoom that the row before
  // it left behind. The last row relies on the 20.999 from the row above, and {19, 22} shows that
  // a range cannot lift the absolute upper bound.
  const Case cases[] = {
      {std::nullopt, 25.0f, 20.999f},
      {std::nullopt, 0.0f, 1.0f},
      {engine::ZoomRange{19, 20}, 18.4f, 19.0f},
      {engine::ZoomRange{19, 20}, 19.6f, 19.6f},
      {engine::ZoomRange{19, 22}, 21.5f, 20.999f},
      {engine::ZoomRange{19, 20}, NAN, 20.0f},  // the narrower range pulled 20.999 down; NaN is ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    view->SetZoomRange(c.range);
    view->SetZoom(c.asked);
    EXPECT_FLOAT_EQ(view->zoom(), c.expected);
  }
  ASSERT_FALSE(changes.empty());
  // The handler gets the old zoom first and the new one second. The very first change therefore
  // starts at 16, the zoom of an untouched view.
  EXPECT_FLOAT_EQ(changes.front().first, 16.0f);
}

TEST(MapViewTest, LocationRangeKeepsTheVisibleBorderInside) {
  TestWorld world;
  auto* obj = world.engine().CreateObject("Map");
  auto* view = obj->AddComponent<engine::MapView>();
  auto* tiles = obj->AddComponent<engine::TileSetControl>();
  tiles->Resize(1024, 1024, 500, 500);
  view->SetZoom(17);
  // The range lists south, north, west and east, so latitudes come first, while SetCenter takes
  // the longitude first.
  view->SetLocationRange(engine::LocationRange{43.72, 43.74, 7.41, 7.43, true});
  view->SetCenter(7.50, 43.80);  // far outside, north-east
  const TileSetProjection p = tiles->projection();
  // The mesh is 500 units wide and centred on its origin, so its north-east corner is at x = 250
  // and z = 250. That corner, and not the centre, must stop at the edge of the range.
  const GeoPoint ne = p.LocalToGeo({250, 0, 250});
  EXPECT_NEAR(ne.lon, 7.43, 1e-9);
  EXPECT_NEAR(ne.lat, 43.74, 1e-9);
  // A range narrower than the view centres the view on it.
  view->SetZoom(13);
  EXPECT_NEAR(view->center().lon, 7.42, 1e-9);
  // Without the border rule only the centre is held.
  view->SetLocationRange(engine::LocationRange{43.72, 43.74, 7.41, 7.43, false});
  view->SetCenter(7.50, 43.80);
  EXPECT_NEAR(view->center().lon, 7.43, 1e-12);
  EXPECT_NEAR(view->center().lat, 43.74, 1e-12);
}

}  // namespace
}  // namespace kemu::test
