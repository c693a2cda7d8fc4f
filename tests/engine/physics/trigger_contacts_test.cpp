/*
 * Checks which enter and exit calls trigger listeners get, in which order and in which part of the
 * frame, and then the overlap test for pairs of shapes. The fixture holds a trigger box and a
 * solid ball, each with a Recorder that writes into one shared log. A test moves or removes the
 * ball, steps the world so that contacts are compared anew, and reads the log. Because both sides
 * write to the same log, the order between them is checked too.
 */
#include "engine/physics/trigger_contacts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/collider_overlap.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/trigger_listener.h"
#include "engine/scene/engine.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Writes what its object hears, and its own Update and LateUpdate when asked.
struct Recorder : Component, TriggerListener {
  // Has to be set before the first callback, as the methods use it unchecked; Listen does so right
  // after adding the component.
  Log* log = nullptr;
  bool framePhases = false;
  // Runs after the entry has been written, so the log stays complete even if the handler destroys
  // the other object.
  std::function<void(Collider&)> onEnter;
  void OnTriggerEnter(Collider& other) override {
    log->push_back(name() + " enter " + other.name());
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit(Collider& other) override { log->push_back(name() + " exit " + other.name()); }
  void Update() override {
    if (framePhases) log->push_back("update");
  }
  void LateUpdate() override {
    if (framePhases) log->push_back("late");
  }
};

struct TriggerContactsTest : ::testing::Test {
  kemu::test::TestWorld w;
  Log log;
  BoxCollider* gate = nullptr;       // a trigger 2 units wide at the origin
  SphereCollider* walker = nullptr;  // a solid ball, radius 0.5, starting outside it
  Recorder* gateEars = nullptr;
  Recorder* walkerEars = nullptr;

  void SetUp() override {
    GameObject* g = w.engine().CreateObject("Gate");
    gate = g->AddComponent<BoxCollider>();
    gate->size = {2, 2, 2};
    gate->isTrigger = true;
    gateEars = Listen(g);
    GameObject* p = w.engine().CreateObject("Walker");
    p->transform().SetPosition({5, 0, 0});
    walker = p->AddComponent<SphereCollider>();
    walkerEars = Listen(p);
    // One frame with the ball well outside, so each test starts without a contact and with an
    // empty log.
    w.Step();
  }
  Recorder* Listen(GameObject* o) {
    auto* r = o->AddComponent<Recorder>();
    r->log = &log;
    return r;
  }
  // Only moves the object; the contact is noticed in the next step.
  void WalkTo(float x) { walker->transform().SetPosition({x, 0, 0}); }
  std::size_t contacts() { return TriggerContacts::For(w.engine()).contactCount(); }
};

TEST_F(TriggerContactsTest, BothSidesHearEnterAndExitOnceEachBetweenUpdateAndLateUpdate) {
  // Two solid colliders in contact raise nothing: neither is a trigger.
  GameObject* rock = w.engine().CreateObject("Rock");
  // The rock shares its centre with the walker, so the two surely overlap.
  rock->transform().SetPosition({5, 0, 0});
  rock->AddComponent<BoxCollider>();
  gateEars->framePhases = true;
  w.Step();
  EXPECT_EQ(log, (Log{"update", "late"}));

  log.clear();
  WalkTo(1.4f);  // 0.4 from the gate's face: touching
  w.Step();
  EXPECT_EQ(log, (Log{"update", "Gate enter Walker", "Walker enter Gate", "late"}));
  EXPECT_TRUE(TriggerContacts::For(w.engine()).AreTouching(*gate, *walker));
  gateEars->framePhases = false;
  log.clear();
  WalkTo(0.2f);
  w.StepFrames(5);
  EXPECT_TRUE(log.empty()) << "staying inside raises nothing more";

  // The gate's face is at x = 1, so 2 units away is well beyond the radius of 0.5. Three frames
  // show that the exit, too, is heard only once.
  WalkTo(3);
  w.StepFrames(3);
  EXPECT_EQ(log, (Log{"Gate exit Walker", "Walker exit Gate"}));
  EXPECT_EQ(contacts(), 0u);
}

TEST_F(TriggerContactsTest, AColliderThatLeavesIsHeardLeavingByTheOtherSideOnly) {
  struct Case {
    const char* how;
    void (*leave)(Engine&, SphereCollider&);
    void (*comeBack)(SphereCollider&);  // null: gone for good
  };
  const Case cases[] = {
      {"object destroyed", [](Engine& e, SphereCollider& c) { e.Destroy(&c.gameObject()); }, nullptr},
      {"collider destroyed", [](Engine& e, SphereCollider& c) { e.Destroy(&c); }, nullptr},
      {"collider disabled", [](Engine&, SphereCollider& c) { c.SetEnabled(false); },
       [](SphereCollider& c) { c.SetEnabled(true); }},
      {"object deactivated", [](Engine&, SphereCollider& c) { c.gameObject().SetActive(false); },
       [](SphereCollider& c) { c.gameObject().SetActive(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // The cases that destroy the collider leave no walker behind, so the next one needs a new ball
    // and a new listener.
    if (!walker) {
      GameObject* p = w.engine().CreateObject("Walker");
      walker = p->AddComponent<SphereCollider>();
      walkerEars = Listen(p);
    }
    WalkTo(0);
    w.Step();
    log.clear();
    c.leave(w.engine(), *walker);
    w.StepFrames(2);
    // The walker's side stays silent even where its Recorder lives on, as when just the collider
    // is disabled.
    EXPECT_EQ(log, (Log{"Gate exit Walker"}));
    EXPECT_EQ(contacts(), 0u);
    log.clear();
    if (c.comeBack) {
      c.comeBack(*walker);
      w.Step();
      EXPECT_EQ(log, (Log{"Gate enter Walker", "Walker enter Gate"})) << "back in, it enters again";
      // Leaves the gate so that the next case begins with a new contact; the exits logged here are
      // cleared before that case looks at the log.
      WalkTo(5);
      w.Step();
    } else {
      // The collider is gone and the pointer would dangle; null tells the next round to build
      // another.
      walker = nullptr;
    }
  }
}

TEST_F(TriggerContactsTest, AListenerMayDestroyTheOtherSideAtOnce) {
  // The gate hears the contact first, so the walker vanishes between the two enter calls. The gate
  // still gets its exit within the same step, and enter and exit stay paired. The fixture's walker
  // pointer is dead from here on and must not be used.
  gateEars->onEnter = [this](Collider& other) { w.engine().DestroyImmediate(&other.gameObject()); };
  WalkTo(0);
  w.Step();
  EXPECT_EQ(log, (Log{"Gate enter Walker", "Gate exit Walker"})) << "the walker is gone before it hears anything";
  EXPECT_EQ(contacts(), 0u);
  w.StepFrames(2);
  EXPECT_EQ(log.size(), 2u);
}

TEST(CollidersOverlapTest, ShapesCountNotTheirBoxes) {
  kemu::test::TestWorld w;
  auto sphere = [&](Vector3 at, float r) {
    GameObject* o = w.engine().CreateObject("s");
    o->transform().SetPosition(at);
    auto* s = o->AddComponent<SphereCollider>();
    s->radius = r;
    return s;
  };
  auto box = [&](Vector3 at, float yaw) {
    GameObject* o = w.engine().CreateObject("b");
    o->transform().SetPosition(at);
    o->transform().SetEulerAngles({0, yaw, 0});
    auto* b = o->AddComponent<BoxCollider>();
    b->size = {2, 2, 2};
    return b;
  };
  BoxCollider* origin = box({0, 0, 0}, 0);
  struct Case {
    const char* what;
    Collider* a;
    Collider* b;
    bool overlap;
  };
  // The corner cases have overlapping bounds but separate shapes. The ball at (1.4, 1.4) is 0.4 *
  // 1.414 = 0.57 from the box's edge, more than its radius of 0.5, although its bounds begin at
  // 0.9. The box turned by 45 degrees reaches 1.414 along x: from 2.3 its edge comes to 0.89,
  // inside the face at 1. Exact touching counts as overlap, as with two radii of 1 at distance 2.
  const Case cases[] = {
      {"spheres touching", sphere({0, 5, 0}, 1), sphere({2, 5, 0}, 1), true},
      {"spheres apart", sphere({0, 9, 0}, 1), sphere({2.01f, 9, 0}, 1), false},
      {"sphere in a box's corner gap", origin, sphere({1.4f, 1.4f, 0}, 0.5f), false},
      {"sphere on a box's face", origin, sphere({1.4f, 0, 0}, 0.5f), true},
      {"turned box in the corner gap", origin, box({2.2f, 0, 2.2f}, 45), false},
      {"turned box's edge inside", origin, box({2.3f, 0, 0}, 45), true},
      {"boxes side by side, touching", origin, box({2, 0, 0}, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CollidersOverlap(*c.a, *c.b), c.overlap);
    // Swapped arguments must give the same answer, also for a box paired with a sphere.
    EXPECT_EQ(CollidersOverlap(*c.b, *c.a), c.overlap);
  }
}

}  // namespace
}  // namespace engine
