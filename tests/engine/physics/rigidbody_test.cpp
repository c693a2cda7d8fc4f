#include "engine/physics/rigidbody.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/fixed_update_listener.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/trigger_listener.h"
#include "engine/scene/engine.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

struct RigidbodyTest : ::testing::Test {
  kemu::test::TestWorld w;

  BoxCollider* Box(const std::string& name, Vector3 pos, Vector3 size) {
    GameObject* o = w.engine().CreateObject(name);
    o->transform().SetPosition(pos);
    auto* b = o->AddComponent<BoxCollider>();
    b->size = size;
    return b;
  }
  // A ball of radius 0.5 with a body; gravity off unless asked.
  Rigidbody* Ball(Vector3 pos, bool gravity = false) {
    GameObject* o = w.engine().CreateObject("Ball");
    o->transform().SetPosition(pos);
    o->AddComponent<SphereCollider>();
    auto* rb = o->AddComponent<Rigidbody>();
    rb->useGravity = gravity;
    return rb;
  }
};

TEST_F(RigidbodyTest, StepsFollowGameTimeInFixedStepsAndInterpolationShowsTheLeftover) {
  Rigidbody* plain = Ball({0, 0, 0});
  Rigidbody* smooth = Ball({0, 0, 5});
  smooth->interpolation = RigidbodyInterpolation::Interpolate;
  plain->velocity = smooth->velocity = {1, 0, 0};
  const auto& world = PhysicsWorld::For(w.engine());
  // Frames of 0.05 s: 2, 3, 2 steps due; the shown pose is the leftover's way
  // from the step before the latest to the latest (none left: the one before).
  struct Frame {
    std::int64_t steps;
    float x;       // simulated
    float shownX;  // interpolated
  };
  for (const Frame f : {Frame{2, 0.04f, 0.03f}, Frame{5, 0.10f, 0.08f}, Frame{7, 0.14f, 0.13f}}) {
    w.Step(0.05);
    EXPECT_EQ(world.stepCount(), f.steps);
    EXPECT_NEAR(plain->transform().position().x, f.x, 1e-5f);
    EXPECT_NEAR(smooth->position().x, f.x, 1e-5f);
    EXPECT_NEAR(smooth->transform().position().x, f.shownX, 1e-5f);
  }
  w.Step(0.005);  // none due: three quarters of the way from the step before
  EXPECT_EQ(world.stepCount(), 7);
  EXPECT_NEAR(smooth->transform().position().x, 0.135f, 1e-5f);
}

TEST_F(RigidbodyTest, AFallingBodyComesToRestOnTheGroundEvenWhenFast) {
  Box("Ground", {0, 0, 0}, {10, 1, 10});  // top at y = 0.5
  Box("Plank", {20, 0, 0}, {4, 0.1f, 4});  // top at y = 0.05
  Rigidbody* slow = Ball({0, 4, 0}, true);
  Rigidbody* fast = Ball({20, 3, 0}, true);
  fast->velocity = {0, -100, 0};  // 2 units a step: far more than the plank is thick
  w.StepFor(2.0);
  EXPECT_NEAR(slow->position().y, 1.0f, 1e-3f);
  EXPECT_NEAR(fast->position().y, 0.55f, 1e-3f);
  for (Rigidbody* rb : {slow, fast}) {
    EXPECT_TRUE(rb->grounded());
    EXPECT_NEAR(rb->velocity.y, 0.0f, 0.2f) << "each step's gravity is taken back by the ground";
    EXPECT_GE(rb->position().y, 0.5f);
  }
}

TEST_F(RigidbodyTest, ABodyStopsAtAWallAndSlidesAlongIt) {
  Box("Wall", {2.5f, 0, 0}, {1, 4, 10});  // face at x = 2
  Rigidbody* rb = Ball({0, 0, 0});
  rb->velocity = {2, 0, 1};
  w.StepFor(1.0);
  EXPECT_NEAR(rb->position().x, 1.5f, 1e-3f);
  EXPECT_NEAR(rb->position().z, 1.0f, 1e-3f);
  EXPECT_NEAR(rb->velocity.x, 0.0f, 1e-4f);
  EXPECT_FALSE(rb->grounded());
  // Moving the object by code puts the body there at once, through the wall.
  rb->transform().SetPosition({4, 0, 1});
  rb->velocity = {};
  w.Step();
  EXPECT_NEAR(rb->position().x, 4.0f, 1e-5f);
}

TEST_F(RigidbodyTest, FrozenAxesDoNotTurn) {
  struct Case {
    RigidbodyConstraints constraints;
    float yawAfterOneSecond;
  };
  for (const Case c : {Case{RigidbodyConstraints::None, 57.2958f}, Case{RigidbodyConstraints::FreezeRotationX, 57.2958f},
                       Case{RigidbodyConstraints::FreezeRotation, 0.0f}}) {
    Rigidbody* rb = Ball({0, 0, 0});
    rb->constraints = c.constraints;
    rb->angularVelocity = {0.5f, 1, 0};
    const std::int64_t before = PhysicsWorld::For(w.engine()).stepCount();
    w.StepUntil([&] { return PhysicsWorld::For(w.engine()).stepCount() - before >= 50; }, 200);
    const Quaternion yaw = Quaternion::AngleAxis(c.yawAfterOneSecond, Vector3::up());
    if (c.constraints == RigidbodyConstraints::None)
      EXPECT_GT(Quaternion::Angle(rb->rotation(), yaw), 10.0f) << "x turns too";
    else
      EXPECT_LT(Quaternion::Angle(rb->rotation(), yaw), 0.1f);
    rb->gameObject().SetActive(false);
  }
}

// Hears its object's fixed steps, frame phases and trigger contacts.
struct PhaseRecorder : Component, FixedUpdateListener, TriggerListener {
  Log* log = nullptr;
  void FixedUpdate() override { log->push_back("fixed"); }
  void Update() override { log->push_back("update"); }
  void LateUpdate() override { log->push_back("late"); }
  void OnTriggerEnter(Collider& other) override { log->push_back("enter " + other.name()); }
};

TEST_F(RigidbodyTest, TriggerContactsAreCheckedOnceAfterTheStepsOnTheSimulatedPose) {
  BoxCollider* zone = Box("Zone", {0, 0, 0.95f}, {2, 2, 0.2f});  // near face at z = 0.85
  zone->isTrigger = true;
  Rigidbody* rb = Ball({0, 0, 0});
  rb->interpolation = RigidbodyInterpolation::Interpolate;
  Log log;
  rb->gameObject().AddComponent<PhaseRecorder>()->log = &log;
  w.Step(0.02);
  rb->velocity = {0, 0, 10};  // 0.2 a step: touches the zone after the second step
  log.clear();
  w.Step(0.04);
  EXPECT_EQ(log, (Log{"update", "fixed", "fixed", "enter Zone", "late"}));
  EXPECT_NEAR(rb->position().z, 0.4f, 1e-5f);
  EXPECT_NEAR(rb->transform().position().z, 0.2f, 1e-5f) << "shown a step behind, clear of the zone";
  log.clear();
  w.Step(0.01);
  EXPECT_EQ(log, (Log{"update", "late"})) << "no step due, the contact stays";
}

}  // namespace
}  // namespace engine
