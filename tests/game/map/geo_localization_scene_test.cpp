// The map scene as its builder assembles it boots on a scripted fix and
// reports the map ready with the avatar standing on the fix.

#include "game/scenes/geo_localization_scene.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/scene/scene_manager.h"
#include "game/map/kemu_retencion_niveles_zoom.h"
#include "game/map/map_status_printer.h"
#include "tests/game/map/live_map_fixture.h"

namespace kemu::test {
namespace {

TEST(GeoLocalizationSceneTest, BootsOnAScriptedFixAndReportsTheMapReady) {
  // Locals are destroyed in reverse order, so the tile server and the log capture, declared before
  // the world, outlive it. The map can ask for tiles until the world ends.
  TileServer tiles;
  engine::LogCapture log;
  TestWorld world({{}, 2048, 4});
  world.engine().device().SetScreenSize(1080, 2400);
  auto owned = std::make_unique<engine::ScriptedLocationSource>();
  owned->SetPosition(kLat0, kLon0, 5);
  // Installed before the scene is loaded, so the location service that the scene brings finds the
  // scripted source from its first frame.
  engine::LocationService::Install(world.engine(), std::move(owned));
  world.engine().scenes().registry().Register("GeoLocalization", {kemu::GeoLocalizationScene::Build, 0.1});
  // The scene's objects have awoken but not started: point the map at the loopback server.
  world.engine().scenes().sceneLoaded.Subscribe([&](engine::Scene&, engine::LoadSceneMode) {
    world.engine().FindWithTag("Map")->GetComponent<engine::MapView>()->providerUrl = tiles.urlTemplate();
  });
  ASSERT_NE(world.engine().scenes().LoadSceneAsync("GeoLocalization", engine::LoadSceneMode::Single), nullptr);

  engine::GameObject* map = nullptr;
  // Loading is asynchronous, so the map object appears some frames later; the condition also keeps
  // the pointer it finds.
  ASSERT_TRUE(world.StepUntil([&] { return (map = world.engine().FindWithTag("Map")) != nullptr; }, 30));
  auto* setup = map->GetComponent<kemu::RumbalMapSetup>();
  ASSERT_NE(setup, nullptr);
  ASSERT_TRUE(PumpUntil(
      world, [&] { return setup->MapReady(); }, kPumpCap, 1.0 / 30));
  world.StepFor(1.5, 1.0 / 30);

  EXPECT_TRUE(log.contains("[MapSetup] Mapa listo en"));
  // Readiness must be reported once, not again with each later status line.
  EXPECT_EQ(log.count(engine::LogLevel::Info, "[MapStatus] MapaListo"), 1);
  EXPECT_TRUE(log.contains("[MapStatus] Avatar 43.7303"));
  EXPECT_NE(engine::Camera::main(), nullptr);
  auto* avatar = kemu::MapPlayerController::Instance();
  ASSERT_NE(avatar, nullptr);
  EXPECT_TRUE(kemu::MapPlayerController::ControlsMapCenter());
  double lat = 0, lon = 0;
  ASSERT_TRUE(avatar->TryGetDisplayedGeo(lat, lon));
  // Positions are published as float. Near latitude 43.73 the rounding can shift a point by about
  // 0.2 m, far beyond the 0.01 m allowed here, so the expected point is rounded in the same way.
  EXPECT_LT(FlatMeters(static_cast<float>(kLat0), static_cast<float>(kLon0), lat, lon), 0.01);
  engine::GameObject* player = world.engine().FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  // GeoToWorld takes the longitude first, while TryGetDisplayedGeo and FlatMeters take the
  // latitude first.
  const engine::Vector3 onMesh =
      map->GetComponent<engine::TileSetControl>()->GeoToWorld(static_cast<float>(kLon0), static_cast<float>(kLat0));
  EXPECT_LT(engine::Vector3::Distance(player->transform().position(), onMesh), 0.05f);
  EXPECT_GT(kemu::MapZoomScaleReference::ReferenceUnitsPerMeter(), 0.5f) << "derived from this device's mesh";
  EXPECT_EQ(log.count(engine::LogLevel::Error, "[MapPlayerController]"), 0);
  // The zoom steps' levels stay loaded around the view, and only those.
  auto* retencion = map->GetComponent<kemu::KemuRetencionNivelesZoom>();
  ASSERT_NE(retencion, nullptr);
  EXPECT_EQ(kemu::KemuRetencionNivelesZoom::Instance(), retencion);
  // Needed for the loop below to mean something: with no tile retained it would pass without
  // checking one.
  EXPECT_GT(retencion->Retenidos(), 0);
  for (const auto& t : map->GetComponent<engine::MapView>()->tileManager().tiles())
    if (t->IsBlockedBy(retencion)) {
      // Only tiles held by this component are limited to levels 19 and 20; tiles loaded for other
      // reasons may have any level.
      EXPECT_TRUE(t->zoom() == 19 || t->zoom() == 20) << t->zoom();
    }
}

}  // namespace
}  // namespace kemu::test
