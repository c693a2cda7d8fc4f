#include "game/core/kemu_touch_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/input/input.h"
#include "engine/mapview/map_input_hooks.h"
#include "engine/scene/engine.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using engine::MapInputHooks;
using engine::TouchPhase;
using engine::Vector2;

constexpr double kDt = 0.1;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct KemuTouchGuardTest : ::testing::Test {
  test::TestWorld w;
  engine::Input& input = engine::Input::For(w.engine());
  KemuTouchGuard* guard = nullptr;

  void SetUp() override {
    input.touchscreenPresent = true;
    KemuTouchGuard::Crear();
    guard = KemuTouchGuard::instance();
  }
  int MapTouchCount() { return MapInputHooks::TouchCount(-1); }
  void Down(int id, Vector2 p) { input.InjectTouch(id, TouchPhase::Began, p); }
  void Move(int id, Vector2 p) { input.InjectTouch(id, TouchPhase::Moved, p); }
};

TEST_F(KemuTouchGuardTest, CrearMakesOnePersistentGuardThatFeedsTheMapView) {
  KemuTouchGuard::Crear();
  ASSERT_NE(guard, nullptr);
  EXPECT_EQ(w.engine().FindObjectsOfType<KemuTouchGuard>().size(), 1u);
  EXPECT_EQ(guard->gameObject().name(), "KemuTouchGuard");
  EXPECT_TRUE(guard->gameObject().scene()->isPersistent());
  EXPECT_TRUE(MapInputHooks::hasTouchCount());
  EXPECT_TRUE(MapInputHooks::hasInputPosition());

  // Going away, it clears only hooks that are still its own.
  int other = 0;
  MapInputHooks::SetInputPosition(&other, [] { return Vector2{1, 2}; });
  guard->SetEnabled(false);
  EXPECT_FALSE(MapInputHooks::hasTouchCount());
  EXPECT_EQ(MapInputHooks::InputPosition({}), (Vector2{1, 2}));
  EXPECT_EQ(KemuTouchGuard::instance(), nullptr);
}

TEST_F(KemuTouchGuardTest, StillFingerAloneIsDroppedAfterEightSeconds) {
  Down(1, {100, 100});
  w.Step(kDt);
  EXPECT_EQ(MapTouchCount(), 1);
  w.StepFor(7.9, kDt);  // 8.0 s still: not more than 8
  EXPECT_EQ(KemuTouchGuard::DedosReales(), 1);
  w.StepFor(0.2, kDt);  // 8.1 s
  EXPECT_EQ(MapTouchCount(), 0);
  EXPECT_EQ(KemuTouchGuard::DedosReales(), 0);
  Move(1, {101, 100});
  w.Step(kDt);
  EXPECT_EQ(MapTouchCount(), 1);
  EXPECT_EQ(KemuTouchGuard::DeltaPrimerDedo(), (Vector2{1, 0}));
}

TEST_F(KemuTouchGuardTest, SecondFingerRules) {
  struct Case {
    const char* name;
    double stillBefore;  // seconds the first finger is still before the second lands
    bool firstMoves;     // the first finger keeps moving
    int countAtOnce;     // map touch count in the second finger's first frame
    int countAfter2s;    // and two seconds later (the second finger moving)
  };
  const Case cases[] = {
      {"still 2 s: dropped at once", 2.0, false, 1, 1},
      {"still 1 s: kept until 1.5 s quiet", 1.0, false, 2, 1},
      {"both moving: never dropped", 2.0, true, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Down(1, {100, 100});
    w.Step(kDt);
    float x = 100;
    for (double t = 0; t < c.stillBefore - 1e-9; t += kDt) {
      if (c.firstMoves) Move(1, {x += 3, 100});
      w.Step(kDt);
    }
    Down(2, {500, 500});
    w.Step(kDt);
    EXPECT_EQ(MapTouchCount(), c.countAtOnce);
    float y = 500;
    for (int i = 0; i < 20; ++i) {
      if (c.firstMoves) Move(1, {x += 3, 100});
      Move(2, {500, y += 3});
      w.Step(kDt);
    }
    EXPECT_EQ(MapTouchCount(), c.countAfter2s);
    EXPECT_EQ(guard->vivos().back().fingerId, 2);
    input.InjectTouch(1, TouchPhase::Ended, {x, 100});
    input.InjectTouch(2, TouchPhase::Ended, {500, y});
    w.StepFrames(2, kDt);
    EXPECT_EQ(MapTouchCount(), 0);
  }
}

TEST_F(KemuTouchGuardTest, PhaseChangesThatCountAsChange) {
  // Began, then stationary for 7 s: stationary frames change nothing.
  Down(1, {100, 100});
  w.Step(kDt);
  w.StepFor(7.0, kDt);
  // Under half a pixel, but the phase moves on from the one recorded: a change.
  Move(1, {100.3f, 100});
  w.Step(kDt);
  w.StepFor(7.5, kDt);
  EXPECT_EQ(KemuTouchGuard::DedosReales(), 1);
  w.StepFor(0.6, kDt);
  EXPECT_EQ(KemuTouchGuard::DedosReales(), 0);
}

TEST_F(KemuTouchGuardTest, NonFinitePositionsNeverReachTheMapView) {
  Down(1, {200, 300});
  w.Step(kDt);
  EXPECT_EQ(MapInputHooks::InputPosition({}), (Vector2{200, 300}));
  Move(1, {kNaN, 300});
  w.Step(kDt);
  EXPECT_EQ(MapInputHooks::InputPosition({}), (Vector2{200, 300}));
  input.InjectTouch(1, TouchPhase::Ended, {kNaN, 300});
  w.StepFrames(2, kDt);
  input.InjectMouseMove({0, 0});  // a touch device parks its mouse at the origin
  w.Step(kDt);
  EXPECT_EQ(MapInputHooks::InputPosition({}), (Vector2{200, 300}));
  input.touchscreenPresent = false;
  input.InjectMouseMove({std::numeric_limits<float>::infinity(), 5});
  w.Step(kDt);
  EXPECT_EQ(MapInputHooks::InputPosition({}), (Vector2{200, 300}));
  input.InjectMouseMove({40, 50});
  w.Step(kDt);
  EXPECT_EQ(MapInputHooks::InputPosition({}), (Vector2{40, 50}));
}

// Reads before the guard's own update in a frame get this frame's result.
TEST_F(KemuTouchGuardTest, FilterIsComputedOncePerFrameEvenWhenAskedEarly) {
  struct EarlyReader : engine::Component {
    int seen = -1;
    int executionOrder() const override { return -20000; }
    void Update() override { seen = KemuTouchGuard::DedosReales(); }
  };
  auto* reader = w.engine().CreateObject("Early")->AddComponent<EarlyReader>();
  w.Step(kDt);
  EXPECT_EQ(reader->seen, 0);
  Down(1, {10, 10});
  w.Step(kDt);
  EXPECT_EQ(reader->seen, 1);
  EXPECT_EQ(KemuTouchGuard::DedosReales(), 1);
  EXPECT_EQ(MapTouchCount(), 1);
}

TEST(KemuTouchGuardWithoutGuardTest, RawSlotsAndMouse) {
  test::TestWorld w;
  auto& input = engine::Input::For(w.engine());
  EXPECT_EQ(KemuTouchGuard::DedosReales(), 0);
  input.touchscreenPresent = true;
  input.InjectTouch(1, TouchPhase::Began, {1, 1});
  w.StepFor(9.0, kDt);  // a ghost for the guard, a pressed slot for the raw count
  EXPECT_EQ(KemuTouchGuard::DedosReales(), 1);
  EXPECT_EQ(KemuTouchGuard::DeltaPrimerDedo(), (Vector2{}));

  input.touchscreenPresent = false;
  KemuTouchGuard::Crear();
  input.InjectMouseButton(engine::MouseButton::Left, true);
  w.Step(kDt);
  EXPECT_EQ(MapInputHooks::TouchCount(-1), 1);
}

}  // namespace
}  // namespace kemu
