// Buildings on their geographic anchors: relative to the first real fix or at
// real coordinates, facing the street, fitting their footprint at every zoom.

#include "game/map/geo_anchored_building.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/box_collider.h"
#include "engine/render/builtin_meshes.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "game/map/map_geo_metrics.h"
#include "tests/game/map/live_map_fixture.h"

namespace kemu::test {
namespace {

using kemu::GeoAnchoredBuilding;
using kemu::MapGeoMetrics;

constexpr double kDt = 1.0 / 32.0;

// A building with a 20 x 10 x 40 model (a scaled cube) and a label that must not count.
GeoAnchoredBuilding* SpawnBuilding(LiveMap& m, const std::function<void(GeoAnchoredBuilding&)>& set = {}) {
  engine::GameObject* b = m.world.engine().CreateObject("Edificio");
  b->SetActive(false);
  for (const char* name : {"Modelo", "Label_Nombre"}) {
    engine::GameObject* part = m.world.engine().CreateObject(name, &b->transform());
    part->AddComponent<engine::MeshFilter>()->sharedMesh = engine::BuiltinMeshes::Get(engine::PrimitiveType::Cube);
    part->AddComponent<engine::MeshRenderer>();
    part->transform().SetLocalScale(std::string(name) == "Modelo" ? engine::Vector3{20, 10, 40}
                                                                  : engine::Vector3{200, 1, 1});
  }
  auto* anchored = b->AddComponent<GeoAnchoredBuilding>();
  if (set) set(*anchored);
  b->SetActive(true);
  return anchored;
}

double MetersFromTarget(LiveMap& m, const GeoAnchoredBuilding& b) {
  const engine::GeoPoint g = m.tileSet->WorldToGeo(b.transform().position());
  return FlatMeters(b.TargetLat(), b.TargetLon(), g.lat, g.lon);
}

TEST(GeoAnchoredBuildingTest, StandsOnItsAnchorAndKeepsItsFootprintFromZoom15To20) {
  LiveMap m;
  ASSERT_TRUE(m.world.StepUntil([&] { return m.gps->HasRealFix(); }, 100, kDt));
  const float ref = MapGeoMetrics::UnitsPerMeterNorth(*m.tileSet, kLat0, kLon0);  // at zoom 20
  kemu::MapZoomScaleReference::Configure(ref);
  GeoAnchoredBuilding* relative = SpawnBuilding(m, [](GeoAnchoredBuilding& b) { b.offsetMetersEast = 40; });
  // Real location 120 m south-east, facade to the east, on the model's +X side; 30 m by 15 m.
  const double fixedLat = kLat0 - NorthDeg(120), fixedLon = kLon0 + EastDeg(120);
  GeoAnchoredBuilding* fixed = SpawnBuilding(m);
  fixed->ConfigurarUbicacionFija(fixedLat, fixedLon, 90, 90, 30, 15, 0, 0, 0, {});
  m.world.Step(kDt);
  ASSERT_TRUE(relative->HasGeo());
  const double fixLat = static_cast<float>(kLat0), fixLon = static_cast<float>(kLon0);
  EXPECT_NEAR(relative->TargetLat(), fixLat + NorthDeg(90), 1e-9) << "latched on the first fix";
  EXPECT_NEAR(relative->TargetLon(), fixLon + EastDeg(40, fixLat), 1e-9);
  ASSERT_TRUE(fixed->hasModelSize());
  EXPECT_NEAR(fixed->modelLocalSize().x, 20, 1e-3) << "labels are left out of the model";
  EXPECT_NEAR(fixed->modelLocalSize().z, 40, 1e-3);

  for (float zoom = 15; zoom <= 20; zoom += 1) {
    SCOPED_TRACE(zoom);
    m.view->SetZoom(zoom);
    m.world.Step(kDt);
    for (const GeoAnchoredBuilding* b : {relative, fixed}) EXPECT_LT(MetersFromTarget(m, *b), 0.5);
    const float u = fixed->UnitsPerMeter();
    // Facade on the model's Z side: 30 m over 40 units and 15 m over 20 units; the depth limits.
    const engine::Vector3 s = fixed->transform().localScale();
    EXPECT_NEAR(40 * s.x / u, 30, 0.05);
    EXPECT_NEAR(20 * s.x / u, 15, 0.05);
    EXPECT_FLOAT_EQ(s.y, s.x) << "a height factor of 0 means 1";
    // The facade (+X of the model) looks east.
    const engine::Vector3 facade = fixed->transform().rotation() * engine::Vector3::right();
    const engine::Vector3 east = MapGeoMetrics::WorldMeterEast(*m.tileSet, fixedLat, fixedLon).normalized();
    EXPECT_GT(engine::Vector3::Dot(facade.normalized(), east), 0.9999f);
    const float expected = std::clamp(u / ref, 0.4f, 2.5f);
    EXPECT_NEAR(relative->transform().localScale().x, expected, 1e-4)
        << "relative scale follows the zoom within 0.4..2.5";
    if (zoom == 15) {
      EXPECT_FLOAT_EQ(relative->ZoomMultiplier(), 0.4f) << "zoom 15 shrinks to no less than 0.4";
    }
  }
}

TEST(GeoAnchoredBuildingTest, FallbackPositionsNeverPlaceARelativeBuilding) {
  LiveMap m({.locationEnabled = false});
  GeoAnchoredBuilding* b = SpawnBuilding(m);
  m.world.StepFor(5, kDt);
  EXPECT_FALSE(b->HasGeo()) << "the service publishes its default position only";
  m.source->SetEnabledByUser(true);
  ASSERT_TRUE(m.world.StepUntil([&] { return m.gps->HasRealFix(); }, 40 * 32, kDt));
  m.world.Step(kDt);
  ASSERT_TRUE(b->HasGeo());
  EXPECT_NEAR(b->TargetLat(), kLat0 + NorthDeg(90), 1e-5) << "on the real fix, not the default position";
  EXPECT_NEAR(b->TargetLon(), kLon0, 1e-5);
  b->DesactivarUbicacionFija();  // not in fixed mode: nothing changes
  EXPECT_TRUE(b->HasGeo());
}

TEST(GeoAnchoredBuildingTest, RealScalePicksTheFacadeSideAndTheTighterFit) {
  const engine::Vector3 model{20, 10, 40};
  struct Case {
    float giro, ancho, fondo, scale;
  };
  const Case cases[] = {
      {90, 30, 15, std::min(30.0f / 40, 15.0f / 20)},   // facade along Z
      {45, 30, 15, std::min(30.0f / 20, 15.0f / 40)},   // 0.5 rounds to the even side 0: facade along X
      {135, 30, 15, std::min(30.0f / 20, 15.0f / 40)},  // 1.5 rounds to 2
      {0, 30, 0, 30.0f / 20},                           // a missing term does not limit
      {0, 0, 0, 0},                                     // no real size: no real scale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.giro);
    EXPECT_NEAR(GeoAnchoredBuilding::EscalaReal(model, c.giro, c.ancho, c.fondo, 1, 1), c.scale, 1e-5);
  }
  EXPECT_NEAR(GeoAnchoredBuilding::EscalaReal(model, 0, 30, 0, 2, 1.9f), 2 * 30 * 1.9f / 20, 1e-4);
}

}  // namespace
}  // namespace kemu::test
