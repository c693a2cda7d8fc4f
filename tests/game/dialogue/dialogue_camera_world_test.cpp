// The dialogue camera's test scene is what its tests take it to be: the orbit
// drives the main camera, hosts stand before their buildings, and the guide's
// and a host's connectors claim only their own dialogues.
#include <gtest/gtest.h>

#include "engine/scene/game_object.h"
#include "tests/support/dialogue_camera_world.h"

namespace kemu {
namespace {

TEST(DialogueCameraWorld, OrbitDrivesTheCameraAndHostsStandBeforeTheirBuildings) {
  test::DialogueCameraWorld w;
  EXPECT_EQ(engine::Camera::main(), w.camera);
  // 45 degrees down at 60 units from the map's centre.
  const engine::Vector3 cam = w.camera->transform().position();
  EXPECT_NEAR(cam.y, 60 * 0.70710678f, 0.01f);

  test::HablanteDePrueba h = w.AddHost("Anfitrion", {0, 0, 30});
  w.Step();
  const engine::Vector3 p = h.object->transform().position();
  EXPECT_GT(p.z, 30 + test::DialogueCameraWorld::kBuildingSize.z / 2 - 0.01f) << "before the +z facade";
  EXPECT_NEAR(h.box->bounds().min().y, 0, 0.05f) << "feet on the ground";

  EXPECT_TRUE(h.connector->IsOwnDialogue(h.dialogue));
  EXPECT_FALSE(h.connector->IsOwnDialogue(w.guide.dialogue));
  EXPECT_TRUE(w.guide.connector->IsOwnDialogue(w.guide.dialogue));
  EXPECT_FALSE(w.guide.connector->IsOwnDialogue(h.dialogue));
}

}  // namespace
}  // namespace kemu
