// The accessibility runtime's route haptics on the shipped old-town route:
// the can-interact pattern on coming near the current building, and the
// arrival, visit and completion patterns through the route's events.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/device/vibrator.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/accessibility/kemu_accessibility_runtime.h"
#include "game/core/kemu_haptics.h"
#include "game/routes/building_body_box.h"
#include "game/routes/route_building_instance.h"
#include "game/routes/route_catalog.h"
#include "game/routes/route_manager.h"
#include "game/scenes/map_scene_routes.h"
#include "tests/support/route_manager_world.h"

namespace kemu::test {
namespace {

struct RouteHapticsTest : ::testing::Test {
  RouteManagerWorld w;
  RouteManager* manager = nullptr;
  KemuAccessibilityRuntime* runtime = nullptr;

  // The shipped route, started, with the runtime after the scene's first frame.
  void Start(const std::function<void(RouteManager&)>& configure = {}) {
    const RouteCatalog catalog = RouteCatalog::Load({MapSceneRoutes::RutaDeMuestra});
    ASSERT_TRUE(catalog.ok()) << catalog.error;
    manager = &w.AddRouteManager([&](RouteManager& m) {
      m.routes = catalog.routes;
      m.reproducirTransicionesNubaro = false;  // advances and completion at once
      if (configure) configure(m);
    });
    w.Step();
    manager->StartActiveRoute();
    KemuAccessibilityRuntime::Crear();
    runtime = KemuAccessibilityRuntime::Instance();
    ASSERT_NE(runtime, nullptr);
    Check();
  }

  RouteBuildingInstance& Current() const { return *manager->CurrentBuildingInstance(); }

  // One nearness check; real time moves with the frames, past the haptics' gap.
  void Check() { w.StepFor(runtime ? runtime->intervaloRuta : 0.5); }

  // The player `metres` from the current building's edge on the line from its
  // centre through its door, so that the door is as near as the edge; or on
  // the far side, `behind`, the whole depth farther from the door.
  void PlaceAt(float metres, bool behind = false) {
    RouteBuildingInstance& b = Current();
    const engine::Vector3 centre = b.transform().position();
    engine::Vector3 out = b.transform().TransformDirection({0, 0, 1});
    if (const engine::Transform* door = FindEntrada(b.transform())) out = door->position() - centre;
    out.y = 0;
    out = out.normalized() * (behind ? -1.0f : 1.0f);
    const float y = w.player->transform().position().y;
    float lo = 0, hi = 5000;  // world units from the centre; the edge distance grows along the line
    for (int i = 0; i < 60; ++i) {
      const float mid = (lo + hi) / 2;
      w.player->transform().SetPosition(engine::Vector3{centre.x, y, centre.z} + out * mid);
      (manager->DistanciaAlEdificioMetros(&b) < metres ? lo : hi) = mid;
    }
    ASSERT_NEAR(manager->DistanciaAlEdificioMetros(&b), metres, 0.01);
  }

  int Interacciones() {
    int n = 0;
    for (const engine::VibrationCall& call : w.world.engine().vibrator().calls()) n += call.name == "PuedeInteractuar";
    return n;
  }

  // Walks `steps` (edge metres, behind the building or not) with a check at
  // each; the can-interact haptics felt after each.
  struct Paso {
    float metros;
    int haptics;
    bool behind = false;
  };
  void Walk(const std::vector<Paso>& pasos) {
    for (const Paso& p : pasos) {
      SCOPED_TRACE(testing::Message() << p.metros << " m" << (p.behind ? " behind" : ""));
      PlaceAt(p.metros, p.behind);
      Check();
      EXPECT_EQ(Interacciones(), p.haptics);
    }
  }
};

TEST_F(RouteHapticsTest, OneHapticPerApproachRearmedOnlyPastBothDistances) {
  Start();
  ASSERT_EQ(runtime->edificioVigilado(), &Current()) << "the first building is watched";
  ASSERT_GT(manager->DistanciaALaEntradaMetros(&Current()), 0) << "the palace has a door";
  Walk({
      {60, 0},    // far: nothing
      {24, 1},    // within 25 m of the edge
      {20, 1},    // still near
      {29, 1},    // near by the door (within 30 m)
      {31, 1},    // out of reach, back and forth at the limit...
      {24, 1},    // ... vibrates no more
      {36, 1},    // a quarter beyond the edge's 25 m, but the door is within 37.5 m
      {24, 1},    // not re-armed
      {38, 1},    // past 1.25 x both distances: re-armed
      {24, 2},    // the next approach vibrates
      {32, 2, true},  // behind: 32 m from the edge, the door a building's depth farther
      {20, 3},
  });
  EXPECT_EQ(KemuHaptics::UltimoPatron(), "PuedeInteractuar");
}

// A building without a door has an undetermined entrance distance (-1), and a
// manager may switch the door rule off: the edge alone then re-arms.
constexpr RouteHapticsTest::Paso kRearmeSoloPorElBorde[] = {
    {60, 0}, {24, 1}, {31, 1}, {24, 1}, {32, 1}, {24, 2},
};

TEST_F(RouteHapticsTest, WithoutADoorTheEdgeAloneRearms) {
  Start();
  FindEntrada(Current().transform())->gameObject().SetTag("Untagged");
  ASSERT_EQ(manager->DistanciaALaEntradaMetros(&Current()), -1);
  Walk({std::begin(kRearmeSoloPorElBorde), std::end(kRearmeSoloPorElBorde)});
}

TEST_F(RouteHapticsTest, WithTheDoorRuleOffTheEdgeAloneRearms) {
  Start([](RouteManager& m) { m.distanciaEntradaMetros = 0; });
  Walk({std::begin(kRearmeSoloPorElBorde), std::end(kRearmeSoloPorElBorde)});
}

TEST_F(RouteHapticsTest, AfterAdvancingToABuildingAlreadyNearTheFirstCheckOnlyRecordsIt) {
  Start();
  RouteBuildingInstance& palacio = Current();
  manager->CompleteCurrentBuildingObjective();
  RouteBuildingInstance& catedral = Current();
  ASSERT_NE(&catedral, &palacio);
  PlaceAt(10);  // at the cathedral before the check sees the advance
  Check();
  EXPECT_EQ(runtime->edificioVigilado(), &catedral);
  EXPECT_TRUE(runtime->estabaCerca());
  EXPECT_EQ(Interacciones(), 0);
  Walk({{15, 0}, {40, 0}, {20, 1}});
}

TEST_F(RouteHapticsTest, ArrivalVisitAndCompletionFireThroughTheHookedEvents) {
  Start();
  const std::size_t oyentes = manager->OnBuildingVisited.Count();
  Check();
  EXPECT_EQ(manager->OnBuildingVisited.Count(), oyentes) << "hooked once, however many checks";
  w.guide->OnRouteReachedTarget.Invoke();
  EXPECT_EQ(KemuHaptics::UltimoPatron(), "Llegada");
  std::vector<std::string> felt;
  while (!manager->IsRouteCompleted()) {
    Check();
    manager->CompleteCurrentBuildingObjective();
    felt.push_back(KemuHaptics::UltimoPatron());
  }
  // Without a closing dialogue the completion comes within the haptics' gap
  // after the last visit, and only the visit is felt.
  EXPECT_EQ(felt, (std::vector<std::string>{"Exito", "Exito", "Exito", "Exito"}));
  Check();
  EXPECT_EQ(runtime->edificioVigilado(), nullptr);
  manager->StartActiveRoute();  // a complete route completes again
  EXPECT_EQ(KemuHaptics::UltimoPatron(), "Celebracion");
}

TEST_F(RouteHapticsTest, ARuntimeGoneBeforeTheRouteLeavesNoListenerBehind) {
  Start();
  const std::size_t visitados = manager->OnBuildingVisited.Count();
  const std::size_t completadas = manager->OnRouteCompleted.Count();
  const std::size_t llegadas = w.guide->OnRouteReachedTarget.Count();
  w.world.engine().DestroyImmediate(&runtime->gameObject());
  runtime = nullptr;
  EXPECT_EQ(KemuAccessibilityRuntime::Instance(), nullptr);
  EXPECT_EQ(manager->OnBuildingVisited.Count(), visitados - 1);
  EXPECT_EQ(manager->OnRouteCompleted.Count(), completadas - 1);
  EXPECT_EQ(w.guide->OnRouteReachedTarget.Count(), llegadas - 1);
  const int antes = KemuHaptics::Conteo();
  w.guide->OnRouteReachedTarget.Invoke();
  manager->CompleteCurrentBuildingObjective();
  EXPECT_EQ(KemuHaptics::Conteo(), antes);
}

}  // namespace
}  // namespace kemu::test
