#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "engine/input/input_action.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;

struct InputTest : ::testing::Test {
  TestWorld w;
  Input& input = Input::For(w.engine());

  const Touch* Find(int id) const {
    for (const auto& t : input.touches())
      if (t.fingerId == id) return &t;
    return nullptr;
  }
};

TEST_F(InputTest, TouchPhasesOverAFingersLife) {
  input.touchscreenPresent = true;
  input.InjectTouch(7, TouchPhase::Began, {100, 200});
  w.Step();
  ASSERT_NE(Find(7), nullptr);
  EXPECT_EQ(Find(7)->phase, TouchPhase::Began);
  EXPECT_EQ(Find(7)->deltaPosition, (Vector2{0, 0}));
  EXPECT_TRUE(input.IsTouchSlotPressed(Find(7)->slot));

  w.Step();  // nothing injected: the layer says so
  EXPECT_EQ(Find(7)->phase, TouchPhase::Stationary);

  input.InjectTouch(7, TouchPhase::Moved, {103, 196});
  input.InjectTouch(7, TouchPhase::Moved, {110, 190});
  w.Step();
  EXPECT_EQ(Find(7)->phase, TouchPhase::Moved);
  EXPECT_EQ(Find(7)->deltaPosition, (Vector2{10, -10}));

  input.InjectTouch(7, TouchPhase::Moved, {110, 190});  // same place: no move
  w.Step();
  EXPECT_EQ(Find(7)->phase, TouchPhase::Stationary);

  input.InjectTouch(7, TouchPhase::Ended, {110, 190});
  w.Step();
  EXPECT_EQ(Find(7)->phase, TouchPhase::Ended);
  EXPECT_EQ(input.pressedTouchSlotCount(), 0);
  w.Step();
  EXPECT_EQ(Find(7), nullptr);
}

TEST_F(InputTest, ATapBetweenTwoFramesShowsBeganThenEnded) {
  input.touchscreenPresent = true;
  input.InjectTouch(1, TouchPhase::Began, {5, 5});
  input.InjectTouch(1, TouchPhase::Ended, {5, 5});
  w.Step();
  ASSERT_NE(Find(1), nullptr);
  EXPECT_EQ(Find(1)->phase, TouchPhase::Began);
  w.Step();
  EXPECT_EQ(Find(1)->phase, TouchPhase::Ended);

  input.InjectMouseButton(MouseButton::Left, true);
  input.InjectMouseButton(MouseButton::Left, false);
  w.Step();
  EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::Left));
  EXPECT_TRUE(input.GetMouseButton(MouseButton::Left));
  EXPECT_FALSE(input.GetMouseButtonUp(MouseButton::Left));
  w.Step();
  EXPECT_FALSE(input.GetMouseButton(MouseButton::Left));
  EXPECT_TRUE(input.GetMouseButtonUp(MouseButton::Left));
}

TEST_F(InputTest, FingersKeepDeviceOrderAndOwnSlots) {
  input.touchscreenPresent = true;
  input.InjectTouch(4, TouchPhase::Began, {1, 1});
  input.InjectTouch(2, TouchPhase::Began, {2, 2});
  w.Step();
  ASSERT_EQ(input.touches().size(), 2u);
  EXPECT_EQ(input.touches()[0].fingerId, 4);
  EXPECT_EQ(input.touches()[1].fingerId, 2);
  EXPECT_NE(input.touches()[0].slot, input.touches()[1].slot);
  EXPECT_EQ(input.pressedTouchSlotCount(), 2);
  input.InjectTouch(4, TouchPhase::Cancelled, {1, 1});
  w.Step();
  EXPECT_EQ(Find(4)->phase, TouchPhase::Cancelled);
  EXPECT_EQ(input.pressedTouchSlotCount(), 1);
}

TEST_F(InputTest, KeysAndWheelLastOneFrame) {
  input.InjectKey(Key::E, true);
  input.InjectMouseWheel({0, 2});
  input.InjectBack(true);
  w.Step();
  EXPECT_TRUE(input.GetKeyDown(Key::E));
  EXPECT_TRUE(input.GetKey(Key::E));
  EXPECT_TRUE(input.backPressed());
  EXPECT_EQ(input.mouseScrollDelta(), (Vector2{0, 2}));
  w.Step();
  EXPECT_FALSE(input.GetKeyDown(Key::E));
  EXPECT_TRUE(input.GetKey(Key::E));
  EXPECT_FALSE(input.backPressed());
  EXPECT_EQ(input.mouseScrollDelta(), (Vector2{0, 0}));
  input.InjectKey(Key::E, false);
  w.Step();
  EXPECT_TRUE(input.GetKeyUp(Key::E));
  EXPECT_FALSE(input.GetKey(Key::E));
}

TEST_F(InputTest, MouseAsTouchDrivesOneFinger) {
  input.mouseAsTouch = true;
  EXPECT_TRUE(input.hasTouchscreen());
  input.InjectMouseMove({50, 60});
  input.InjectMouseButton(MouseButton::Left, true);
  w.Step();
  ASSERT_NE(Find(Input::kMouseFingerId), nullptr);
  EXPECT_EQ(Find(Input::kMouseFingerId)->phase, TouchPhase::Began);
  input.InjectMouseMove({70, 60});
  w.Step();
  EXPECT_EQ(Find(Input::kMouseFingerId)->phase, TouchPhase::Moved);
  EXPECT_EQ(Find(Input::kMouseFingerId)->deltaPosition, (Vector2{20, 0}));
  input.InjectMouseButton(MouseButton::Left, false);
  w.Step();
  EXPECT_EQ(Find(Input::kMouseFingerId)->phase, TouchPhase::Ended);
  w.Step();
  EXPECT_TRUE(input.touches().empty());
}

TEST(InputPerEngineTest, EachEngineHasItsOwnInput) {
  TestWorld a;
  Input& ia = Input::For(a.engine());
  ia.InjectKey(Key::Space, true);
  {
    TestWorld b;  // current while it lives
    EXPECT_NE(&Input::Current(), &ia);
    b.Step();
    EXPECT_FALSE(Input::Current().GetKeyDown(Key::Space));
  }
  a.Step();
  EXPECT_TRUE(Input::For(a.engine()).GetKeyDown(Key::Space));
  EXPECT_EQ(&Input::For(a.engine()), &ia);
}

TEST(InputActionTest, PerformReachesListenersOnlyWhileEnabled) {
  InputAction action("interact");
  int performed = 0;
  action.performed.Subscribe([&] { ++performed; });
  EXPECT_FALSE(action.Perform());
  action.Enable();
  EXPECT_TRUE(action.Perform());
  EXPECT_EQ(performed, 1);
}

}  // namespace
}  // namespace engine
