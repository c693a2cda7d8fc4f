// The walk simulator: selecting destinations, the walking step, passing the
// drawn route's points, and walking the avatar to a building once it feeds
// the location service.

#include "game/routes/kemu_caminata_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/engine.h"
#include "game/map/geo_anchored_building.h"
#include "game/map/gps_location_service.h"
#include "game/routes/route_building_instance.h"
#include "game/routes/route_manager.h"
#include "tests/support/route_manager_world.h"
#include "tests/support/sample_walk.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

// Metres north of `lat` for a shift of `metres`.
double Norte(double lat, double metres) { return lat + metres / KemuCaminataEditor::MetersPerDegLat; }

struct KemuCaminataEditorTest : ::testing::Test {
  // The world comes first because members are initialised in declaration order and both buildings
  // are made from it.
  test::RouteManagerWorld w;
  std::shared_ptr<BuildingDefinition> cerca = w.BuildingNear("cerca", 60, 0);
  std::shared_ptr<BuildingDefinition> lejos = w.BuildingNear("lejos", 400, 0);
  RouteManager* manager = nullptr;
  KemuCaminataEditor* editor = nullptr;

  void SetUp() override {
    manager = &w.AddRouteManager([&](RouteManager& r) {
      r.routes = {test::RouteManagerWorld::Route("ciudad", {cerca, lejos})};
      r.modoColocacion = BuildingPlacementMode::UbicacionRealAnclada;
    });
    w.Step();
    editor = w.world.engine().CreateObject("KemuCaminataEditor")->AddComponent<KemuCaminataEditor>();
    editor->destinos = {{cerca, false}, {lejos, false}};
    // With this off the tests can expect a walk to end on the building's own anchor and not on a
    // point of a drawn route.
    editor->seguirRutaDelMapa = false;
  }
};

TEST_F(KemuCaminataEditorTest, TicksSelectSwitchAndStop) {
  editor->destinos[0].ir = true;
  // Setting the tick is a plain field write, so the test itself calls AlEditarDestinos to have the
  // change noticed.
  editor->AlEditarDestinos();
  EXPECT_EQ(editor->indiceActivo, 0);
  EXPECT_EQ(editor->estado, "Buscando edificio...");
  EXPECT_NE(editor->lat, 0) << "the walk starts where the GPS service is";

  editor->destinos[1].ir = true;  // a second tick while the first walks
  editor->AlEditarDestinos();
  EXPECT_EQ(editor->indiceActivo, 1);
  EXPECT_FALSE(editor->destinos[0].ir) << "the first tick is cleared";

  editor->destinos[1].ir = false;
  editor->AlEditarDestinos();
  EXPECT_EQ(editor->indiceActivo, -1);
  EXPECT_EQ(editor->estado, "Quieto");

  // Seleccionar sets and clears the ticks itself, with no AlEditarDestinos call after it; -1
  // selects nothing.
  editor->Seleccionar(0);
  EXPECT_TRUE(editor->destinos[0].ir);
  editor->Seleccionar(-1);
  EXPECT_FALSE(editor->destinos[0].ir);
}

TEST_F(KemuCaminataEditorTest, AStepMovesSpeedTimesTheFrameTowardsTheBuildingNeverPast) {
  editor->Seleccionar(1);
  w.Step();  // finds the building
  // The start is read after the step that finds the building, so only the 0.02 s step is measured.
  const double lat0 = editor->lat, lon0 = editor->lon;
  w.Step(0.02);
  // Degrees become metres on a flat local plane. A degree of longitude shrinks with the cosine of
  // the latitude, so only that term carries the factor.
  const double metres =
      std::hypot((editor->lat - lat0) * KemuCaminataEditor::MetersPerDegLat,
                 (editor->lon - lon0) * std::cos(lat0 * M_PI / 180) * KemuCaminataEditor::MetersPerDegLat);
  EXPECT_NEAR(metres, 0.1, 1e-3) << "5 m/s over 0.02 s";
  EXPECT_EQ(editor->estado.rfind("Caminando a lejos (", 0), 0u) << editor->estado;

  // 1e7 m/s over 0.02 s would be 200 km, so the step has to be cut to the distance left.
  editor->velocidadMetrosPorSegundo = 1e7;  // a step longer than the way left
  w.Step(0.02);
  const RouteBuildingInstance* b = editor->destinoInstancia.get();
  ASSERT_NE(b, nullptr);
  EXPECT_DOUBLE_EQ(editor->lat, b->Anchor->targetLat) << "it stops at the target";
  EXPECT_DOUBLE_EQ(editor->lon, b->Anchor->targetLon);
}

TEST(KemuCaminataEditorRouteTest, NearRoutePointsArePassedButNeverTheLast) {
  const double lat = 43.73, lon = 7.42;
  // The points lie due north of the walker on one meridian, so each distance is just the latitude
  // shift given to Norte.
  const std::vector<GeoPoint> puntos = {
      {Norte(lat, 1.5), lon}, {Norte(lat, 1.9), lon}, {Norte(lat, 30), lon}, {Norte(lat, 60), lon}};
  // Together with the 30 m point that stays ahead, this places the passing radius somewhere from
  // 1.9 m to below 30 m.
  EXPECT_EQ(KemuCaminataEditor::SiguientePunto(puntos, 0, lat, lon), 2) << "1.5 m and 1.9 m away are passed";
  EXPECT_EQ(KemuCaminataEditor::SiguientePunto(puntos, 2, lat, lon), 2);
  EXPECT_EQ(KemuCaminataEditor::SiguientePunto(puntos, 9, lat, lon), 3) << "clamped to the last";
  EXPECT_EQ(KemuCaminataEditor::SiguientePunto(puntos, 2, Norte(lat, 30), lon), 3) << "reached, the next one";
  EXPECT_EQ(KemuCaminataEditor::SiguientePunto(puntos, 3, Norte(lat, 60), lon), 3) << "the last is never passed";
  // An empty route also gives 0, which is no valid index there, so a caller has to check for
  // points before using the result.
  EXPECT_EQ(KemuCaminataEditor::SiguientePunto({}, 3, lat, lon), 0);
}

TEST_F(KemuCaminataEditorTest, OnItsOwnItMovesNothingButWithTheFeedTheAvatarArrives) {
  const float latGps = GPSLocationService::Instance()->Latitude();
  editor->Seleccionar(0);
  w.StepFor(3);
  EXPECT_EQ(GPSLocationService::Instance()->Latitude(), latGps) << "without the feed the player stays put";
  // The first walk is dropped before feed and speed change, so the second one starts with both
  // already set.
  editor->Seleccionar(-1);

  editor->alimentarUbicacion = true;
  editor->velocidadMetrosPorSegundo = 10;
  editor->Seleccionar(0);
  // The map's player follows the GPS service; here the avatar is moved after it.
  const GPSLocationService& gps = *GPSLocationService::Instance();
  bool llego = false;
  // The limit of 1800 frames makes a walk that never arrives fail the assertion below instead of
  // looping for ever.
  for (int frame = 0; frame < 60 * 30 && !llego; ++frame) {
    w.Step();
    w.MoveAvatar({gps.Latitude(), gps.Longitude()});
    llego = editor->estado.rfind("Llego", 0) == 0;
  }
  ASSERT_TRUE(llego) << editor->estado;
  EXPECT_GT(GPSLocationService::Instance()->Latitude(), latGps) << "the GPS service walked north with it";
  const float d = manager->DistanciaAlEdificioMetros(editor->destinoInstancia.get());
  // The lower bound is checked on its own because a negative distance would satisfy the upper one.
  EXPECT_GE(d, 0);
  EXPECT_LE(d, editor->detenerseAMetros);
}

TEST(KemuCaminataEditorSceneTest, TheDevelopmentSettingWalksThePlayerOfTheMapSceneToTheBuilding) {
  test::TestWorld w;
  ASSERT_EQ(test::BootSampleWalk(w, {.caminataHacia = 1}), "");
  // Declared outside the predicate so that the failure message can tell a scene without a
  // simulator from a walk that stopped short, whose last state it prints.
  KemuCaminataEditor* editor = nullptr;
  ASSERT_TRUE(w.StepUntil(
      [&] {
        // The search is repeated at each check, since the component may not exist yet during the
        // first steps; the null test must come before the state is read.
        editor = w.engine().FindObjectOfType<KemuCaminataEditor>();
        return editor != nullptr && editor->estado.rfind("Llego", 0) == 0;
      },
      60 * 240, 1.0 / 30))
      << (editor ? editor->estado : "no simulator in the map scene");
  EXPECT_EQ(editor->indiceActivo, 1);
  EXPECT_TRUE(editor->alimentarUbicacion);
  EXPECT_EQ(editor->destinoInstancia->Definition->ResolvedId(), "catedral");
}

}  // namespace
}  // namespace kemu
