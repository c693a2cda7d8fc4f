/*
 * Drives the player controller in a small physics world: the tests inject keys, step the clock and
 * read back the body's velocity, rotation and position. A key stays down until it is injected as
 * released, so held keys carry over from one step to the next. Keys and dialogues govern the
 * horizontal motion, while the vertical part is left to gravity and the ground.
 */
#include "game/core/ke_mu_player_controller.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/input/input.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/engine.h"
#include "game/dialogue/dialogue_manager.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"
#include "tests/support/test_world.h"

namespace kemu::test {
namespace {

using engine::Key;
using engine::Quaternion;
using engine::Vector3;

struct WalkerTest : ::testing::Test {
  TestWorld w;
  KeMuPlayerController* walker = nullptr;

  void SetUp() override {
    engine::GameObject* ground = w.engine().CreateObject("Ground");
    ground->AddComponent<engine::BoxCollider>()->size = {40, 1, 40};  // top at y = 0.5
    // The box is 2 high, so its underside starts at 0.6 and drops 0.1 onto the ground. The centre
    // then rests at 0.5 + 1 = 1.5.
    walker = Walker({0, 1.6f, 0});
  }
  KeMuPlayerController* Walker(Vector3 at) {
    engine::GameObject* o = w.engine().CreateObject("Walker");
    o->transform().SetPosition(at);
    o->AddComponent<engine::BoxCollider>()->size = {1, 2, 1};
    return o->AddComponent<KeMuPlayerController>();
  }
  void Hold(std::initializer_list<Key> keys, bool down = true) {
    for (Key k : keys) engine::Input::For(w.engine()).InjectKey(k, down);
  }
  // Leaves out y, which gravity changes whatever the keys do.
  static float Horizontal(Vector3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }
};

TEST_F(WalkerTest, KeysGiveAUnitDirectionAtTheMoveSpeedAndTheWalkerTurnsToIt) {
  EXPECT_TRUE(walker->body()->freezeRotation());
  EXPECT_EQ(walker->body()->interpolation, engine::RigidbodyInterpolation::Interpolate);
  struct Case {
    std::initializer_list<Key> keys;
    Vector3 velocity;  // horizontal part
    Vector3 facing;    // zero: the facing stays
  };
  // About 3.54 on each axis, which makes the length of the diagonal 5, the same as straight ahead.
  const float d = 5.0f / std::sqrt(2.0f);
  const Case cases[] = {
      {{Key::W, Key::D}, {d, 0, d}, {1, 0, 1}},                             // a diagonal is not faster
      {{Key::UpArrow, Key::LeftArrow}, {-d, 0, d}, {-1, 0, 1}},             // arrows alike
      {{Key::A, Key::D}, {0, 0, 0}, {}},                                    // opposed keys cancel
      {{Key::W, Key::S, Key::RightArrow}, {5, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    // The walker is not reset between cases, so "facing kept" means the facing left by the
    // previous case.
    const Quaternion before = walker->body()->rotation();
    Hold(c.keys);
    // One second covers at most 5 units, so four cases cannot carry the walker past the edge of
    // the ground, 20 units from the centre.
    w.StepFor(1.0);
    const Vector3 v = walker->body()->velocity;
    EXPECT_NEAR(v.x, c.velocity.x, 1e-4f);
    EXPECT_NEAR(v.z, c.velocity.z, 1e-4f);
    if (c.facing == Vector3{})
      EXPECT_LT(Quaternion::Angle(walker->body()->rotation(), before), 1e-3f) << "facing kept";
    else  // 0.2 of the remaining turn per step: nothing visible is left after a second
      EXPECT_LT(Quaternion::Angle(walker->body()->rotation(), Quaternion::LookRotation(c.facing)), 0.1f);
    // It walks on the ground box, neither sinking nor floating.
    EXPECT_TRUE(walker->body()->grounded());
    EXPECT_NEAR(walker->body()->position().y, 1.5f, 1e-3f);
    // Without the release these keys would add to those of the next case.
    Hold(c.keys, false);
    w.Step();
  }
}

TEST_F(WalkerTest, ADialogueStopsTheWalkerAtOnceWhileKeysAreHeld) {
  auto* manager = w.engine().CreateObject("DialogueManager")->AddComponent<DialogueManager>();
  // Otherwise the dialogue could move on by itself during the half second in which the walker must
  // stand still.
  manager->autoAdvanceEnabled = false;
  Hold({Key::W});
  w.StepFor(0.5);
  ASSERT_NEAR(walker->body()->velocity.z, 5.0f, 1e-4f);
  ASSERT_TRUE(manager->StartDialogue(MakeDialogue({"Hola"})));
  w.Step(0.02);
  EXPECT_EQ(walker->moveInput(), Vector3{});
  // Compared exactly: the walker must stop dead, not slow down.
  EXPECT_EQ(Horizontal(walker->body()->velocity), 0.0f);
  const float z = walker->body()->position().z;
  w.StepFor(0.5);
  EXPECT_EQ(walker->body()->position().z, z);
  manager->ForceEndDialogue();
  // W was never released, so walking resumes without a new key press.
  w.StepFor(0.1);
  EXPECT_GT(walker->body()->position().z, z) << "walks on once it ends";
}

TEST_F(WalkerTest, ReleasingTheKeysInTheAirKeepsTheFall) {
  // The ground ends at x = 20, so this one falls freely. Both walkers read the same keys; only
  // this one is checked.
  KeMuPlayerController* jumper = Walker({100, 50, 0});  // nothing below
  Hold({Key::D});
  w.StepFor(0.5);
  const Vector3 falling = jumper->body()->velocity;
  ASSERT_NEAR(falling.x, 5.0f, 1e-4f);
  // At 9.81 units per second squared, half a second of fall gives about -4.9, and the next 0.2 s
  // adds about 2 more. The limits of 4 and 1.5 leave room for the step size.
  ASSERT_LT(falling.y, -4.0f);
  Hold({Key::D}, false);
  w.StepFor(0.2);
  EXPECT_EQ(Horizontal(jumper->body()->velocity), 0.0f);
  EXPECT_LT(jumper->body()->velocity.y, falling.y - 1.5f) << "gravity went on adding";
  engine::Input::For(w.engine()).keyboardPresent = false;
  // The key is injected as down all the same, so the zero input comes from the missing keyboard.
  Hold({Key::D});
  w.StepFor(0.2);
  EXPECT_EQ(jumper->moveInput(), Vector3{}) << "no keyboard, no input";
}

}  // namespace
}  // namespace kemu::test
