// The main job's scenario end to end: boot, the map scene on the recorded
// walk, the sample route's buildings on the map with their hosts, the first
// host's gate line in the dialogue box, and the route guide leading along the
// baked legs from building to building to the last arrival. Offline, as every
// test world is, so nothing leaves the machine.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/net/http_client.h"
#include "game/accounts/connectivity_service.h"
#include "game/map/geo_anchored_building.h"
#include "game/routes/geo_point.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_host_character.h"
#include "game/scenes/kemu_paseo_de_muestra.h"
#include "tests/support/sample_walk.h"

namespace kemu {
namespace {

const char* const kDestinos[] = {"Catedral de Mónaco", "Museo Oceanográfico", "Fuerte Antoine"};

struct SampleWalkTest : ::testing::Test {
  engine::LogCapture log;
  test::TestWorld w;
  KemuPaseoDeMuestra* walk = nullptr;
  RouteGuideManager* guide = nullptr;

  void SetUp() override {
    ASSERT_EQ(test::BootSampleWalk(w), "");
    ASSERT_TRUE(w.StepUntil([&] { return (walk = w.engine().FindObjectOfType<KemuPaseoDeMuestra>()) != nullptr; },
                            600, 0.05));
    guide = RouteGuideManager::Find();
    ASSERT_NE(guide, nullptr);
  }
};

TEST_F(SampleWalkTest, TheGuideTakesTheBakedLegFromBuildingToBuildingAndArrivesAtEach) {
  std::vector<std::pair<int, RouteSource>> routes;  // leg (target slot), source
  guide->OnRouteCalculated.Subscribe([&] { routes.emplace_back(walk->tramoActual(), guide->LastRouteSource()); });

  const bool done = w.StepUntil([&] { return log.contains("[Paseo] Fin de la ruta "); }, 6000, 0.05);
  EXPECT_TRUE(done);
  for (const char* destino : kDestinos) {
    SCOPED_TRACE(destino);
    EXPECT_TRUE(log.contains(std::string("[Paseo] Llegada a ") + destino + "."));
    EXPECT_TRUE(log.contains(std::string(" hasta ") + destino + "."));
  }
  for (int leg : {1, 2, 3}) {
    SCOPED_TRACE(leg);
    int seen = 0;
    for (const auto& [at, source] : routes) {
      if (at != leg) continue;
      ++seen;
      EXPECT_EQ(source, RouteSource::Baked);
    }
    EXPECT_GT(seen, 0);
  }
  EXPECT_EQ(log.count(engine::LogLevel::Error, ""), 0);
  // Probes, tiles and routing requests were all refused on the machine: the
  // network stack was never set up.
  ASSERT_NE(ConnectivityService::Instance(), nullptr);
  EXPECT_GT(ConnectivityService::Instance()->generacion(), 1) << "the connectivity probes went out";
  EXPECT_FALSE(w.engine().http().started());
}

TEST_F(SampleWalkTest, EveryBuildingStandsOnItsFileCentreWithItsHostBesideItsDoor) {
  ASSERT_TRUE(w.StepUntil([&] { return log.contains("[Paseo] Mapa listo"); }, 2000, 0.05));
  const auto* tiles = w.engine().FindObjectOfType<engine::TileSetControl>();
  ASSERT_NE(tiles, nullptr);
  ASSERT_EQ(walk->edificios().size(), 4u);
  for (const auto& slot : walk->edificios()) {
    ASSERT_TRUE(slot);
    const BuildingDefinition& d = *slot->Definition;
    SCOPED_TRACE(d.ResolvedId());
    EXPECT_EQ(slot->gameObject().name(), d.ResolvedId());
    EXPECT_EQ(slot->transform().parent()->gameObject().name(), KemuPaseoDeMuestra::RaizDeEdificios);
    const engine::GeoPoint at = tiles->WorldToGeo(slot->transform().position());
    EXPECT_LT(HaversineMeters({at.lat, at.lon}, {d.latitudReal, d.longitudReal}), 0.5);

    const auto* host = slot->gameObject().GetComponentInChildren<RouteHostCharacter>();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(host->entrada);
    const float upm = slot->Anchor->UnitsPerMeter();
    ASSERT_GT(upm, 0);
    engine::Vector3 gap = host->transform().position() - host->entrada->transform().position();
    gap.y = 0;
    EXPECT_LT(gap.magnitude() / upm, 15) << "metres from the door";
  }
}

TEST_F(SampleWalkTest, TheFirstHostSaysWhichBuildingComesNextInTheDialogueBox) {
  ASSERT_TRUE(w.StepUntil([&] { return log.contains("[Paseo] Dialogo: "); }, 3000, 0.05));
  EXPECT_TRUE(log.contains("[Paseo] Dialogo: Sargento Honorato: ¡Todavía no me toca! La siguiente parada es "
                           "Catedral de Mónaco: allí te están esperando."));
  EXPECT_TRUE(log.contains("[Paseo] Edificio 1/4: palacio_principe \"Palacio del Príncipe\"; ancla 43.7313565, "
                           "7.4200477 -> ("));
}

}  // namespace
}  // namespace kemu
