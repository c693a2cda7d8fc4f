// How near the player is to a route building: by the edge of its body (what
// is not the body does not count), by its door, and with what unknown.

#include <gtest/gtest.h>

#include <string>

#include "engine/render/builtin_meshes.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "game/map/geo_anchored_building.h"
#include "game/routes/route_building_instance.h"
#include "game/routes/route_host_character.h"
#include "game/routes/route_manager.h"
#include "tests/game/map/live_map_fixture.h"

namespace kemu::test {
namespace {

constexpr double kDt = 1.0 / 32.0;

// A building 60 m north of the first fix whose body is a 20 x 10 x 40 box
// (local units), with parts around it that are not its body: a label, a
// character standing by, the door's marker and a host, all farther out. The
// door stands 10 m east of the body's east edge.
struct NearnessTest : ::testing::Test {
  LiveMap m;
  engine::GameObject* building = nullptr;
  GeoAnchoredBuilding* anchor = nullptr;
  RouteBuildingInstance* instance = nullptr;
  engine::GameObject* door = nullptr;
  RouteManager* manager = nullptr;
  std::shared_ptr<BuildingDefinition> definition = std::make_shared<BuildingDefinition>();

  engine::GameObject* Part(const char* name, engine::Vector3 at, engine::Vector3 size) {
    engine::GameObject* part = m.world.engine().CreateObject(name, &building->transform());
    part->AddComponent<engine::MeshFilter>()->sharedMesh = engine::BuiltinMeshes::Get(engine::PrimitiveType::Cube);
    part->AddComponent<engine::MeshRenderer>();
    part->transform().SetLocalPosition(at);
    part->transform().SetLocalScale(size);
    return part;
  }

  void SetUp() override {
    ASSERT_TRUE(m.world.StepUntil([&] { return m.gps->HasRealFix(); }, 100, kDt));
    building = m.world.engine().CreateObject("Edificio");
    building->SetActive(false);
    Part("Modelo", {}, {20, 10, 40});
    Part("Label_Nombre", {0, 20, 0}, {400, 1, 1});
    Part("npc_Vendedor", {-150, 0, 0}, {2, 2, 2});
    door = Part("Puerta_Entrada", {}, {1, 1, 1});
    door->SetTag("Entrada");
    engine::GameObject* host = m.world.engine().CreateObject("Anfitrion", &building->transform());
    host->AddComponent<RouteHostCharacter>();
    engine::GameObject* hostModel = m.world.engine().CreateObject("Cuerpo", &host->transform());
    hostModel->AddComponent<engine::MeshFilter>()->sharedMesh = engine::BuiltinMeshes::Get(engine::PrimitiveType::Cube);
    hostModel->AddComponent<engine::MeshRenderer>();
    hostModel->transform().SetLocalPosition({300, 0, 0});
    anchor = building->AddComponent<GeoAnchoredBuilding>();
    anchor->offsetMetersNorth = 60;
    instance = building->AddComponent<RouteBuildingInstance>();
    instance->Init(definition, nullptr, anchor);
    building->SetActive(true);
    manager = m.world.engine().CreateObject("RouteManager")->AddComponent<RouteManager>();
    m.world.Step(kDt);
    ASSERT_TRUE(anchor->HasGeo());
    ASSERT_GT(anchor->UnitsPerMeter(), 0);
    PlaceDoorEastOfEdge(10);
  }

  // Local x of a point `meters` east of the body's east edge (local +x).
  float EastOfEdge(double meters) const {
    return 10 + static_cast<float>(meters) * anchor->UnitsPerMeter() / std::fabs(building->transform().lossyScale().x);
  }
  void PlaceDoorEastOfEdge(double meters) { door->transform().SetLocalPosition({EastOfEdge(meters), 0, 0}); }
  // The player, in the building's space; the avatar put it elsewhere last frame.
  void PlacePlayer(engine::Vector3 local) { m.player->transform().SetPosition(building->transform().TransformPoint(local)); }
  void PlacePlayerEastOfEdge(double meters) { PlacePlayer({EastOfEdge(meters), 3, 0}); }
};

TEST_F(NearnessTest, TheEdgeIsMeasuredOnTheBodyAloneAndIsZeroInside) {
  PlacePlayerEastOfEdge(30);
  EXPECT_NEAR(manager->DistanciaAlEdificioMetros(instance), 30, 0.01);
  EXPECT_NEAR(manager->DistanciaALaEntradaMetros(instance), 20, 0.01);
  // North-east of the corner: both gaps count.
  const float north = 20 + 40 * anchor->UnitsPerMeter() / std::fabs(building->transform().lossyScale().z);
  PlacePlayer({EastOfEdge(30), 0, north});
  EXPECT_NEAR(manager->DistanciaAlEdificioMetros(instance), 50, 0.02);
  PlacePlayer({9, 0, -19});
  EXPECT_EQ(manager->DistanciaAlEdificioMetros(instance), 0);
}

TEST_F(NearnessTest, ThePlayerIsNearByTheEdgeOrByTheDoor) {
  struct Case {
    const char* what;
    double edge;
    bool withDoor = true;
    float buildingLimit = -1;  // the building's own interaction distance
    bool near = false;
  };
  const Case cases[] = {
      {"24 m from the edge", 24, false, -1, true},
      {"25 m from the edge", 25, false, -1, true},
      {"26 m from the edge, no door", 26, false, -1, false},
      {"30 m from the edge, 20 m from the door", 30, true, -1, true},
      {"30 m from the edge, no door", 30, false, -1, false},
      {"41 m from the edge, 31 m from the door", 41, true, -1, false},
      {"35 m from a building that allows 40", 35, false, 40, true},
      {"45 m from a building that allows 40", 45, false, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    door->SetTag(c.withDoor ? "Entrada" : "Untagged");
    definition->distanciaInteraccionMetros = c.buildingLimit;
    PlacePlayerEastOfEdge(c.edge);
    EXPECT_EQ(manager->EstaCercaParaInteractuar(instance), c.near);
  }
}

TEST_F(NearnessTest, WhatCannotBeMeasuredCountsAsNear) {
  PlacePlayerEastOfEdge(100);
  ASSERT_FALSE(manager->EstaCercaParaInteractuar(instance));
  manager->distanciaEntradaMetros = 0;  // the door rule off
  door->transform().SetPosition(m.player->transform().position());
  EXPECT_FALSE(manager->EstaCercaParaInteractuar(instance)) << "at the door, but the rule is off";

  building->transform().Find("Modelo")->gameObject().SetActive(false);
  EXPECT_EQ(manager->DistanciaAlEdificioMetros(instance), -1) << "nothing of the body is shown";
  EXPECT_TRUE(manager->EstaCercaParaInteractuar(instance));
  building->transform().Find("Modelo")->gameObject().SetActive(true);

  // A building whose anchor has no position yet.
  engine::GameObject* unplaced = m.world.engine().CreateObject("SinPosicion");
  unplaced->SetActive(false);
  auto* waiting = unplaced->AddComponent<GeoAnchoredBuilding>();
  auto* waitingInstance = unplaced->AddComponent<RouteBuildingInstance>();
  waitingInstance->Init(definition, nullptr, waiting);
  EXPECT_EQ(manager->DistanciaAlEdificioMetros(waitingInstance), -1);
  EXPECT_EQ(manager->DistanciaALaEntradaMetros(waitingInstance), -1);
  EXPECT_TRUE(manager->EstaCercaParaInteractuar(waitingInstance));
  EXPECT_TRUE(manager->EstaCercaParaInteractuar(nullptr));
}

}  // namespace
}  // namespace kemu::test
