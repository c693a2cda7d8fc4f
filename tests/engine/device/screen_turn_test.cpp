// The headless screen turns as a phone does: a set delay after the
// orientation changes, at the start of the first frame that reaches it.

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/device/device_info.h"
#include "engine/scene/engine.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;

TEST(ScreenTurnTest, SizeSwapsOnceTheDelayHasPassed) {
  struct Caso {
    double delay;
    double pasos;  // seconds stepped, in quarters, after the lock
    bool girada;
  } casos[] = {
      {0, 0, true},  {0.5, 0.25, false}, {0.5, 0.5, true}, {ScreenNeverTurns, 100, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(::testing::Message() << "delay " << c.delay << ", after " << c.pasos << " s");
    TestWorld w;
    DeviceInfo& device = w.engine().device();
    ASSERT_TRUE(device.SetScreenTurnDelay(c.delay));
    w.Step(0.25);
    device.SetOrientation(ScreenOrientation::LandscapeLeft);
    w.StepFor(c.pasos, 0.25);
    EXPECT_EQ(device.orientation(), ScreenOrientation::LandscapeLeft) << "the setting itself is at once";
    EXPECT_EQ(device.screenWidth(), c.girada ? 2340 : 1080);
    EXPECT_EQ(device.screenHeight(), c.girada ? 1080 : 2340);
  }
}

TEST(ScreenTurnTest, ASetSafeAreaTurnsWithTheScreen) {
  DeviceInfo device({.systemMemoryMB = 0, .processorCount = 0, .screenTurnSeconds = 0});
  // Insets: left 10, bottom 80, right 20, top 60.
  device.SetSafeArea({10, 80, 1050, 2200});
  device.SetOrientation(ScreenOrientation::LandscapeLeft);  // the top goes to the left
  EXPECT_EQ(device.safeArea(), (Rect{60, 10, 2340 - 60 - 80, 1080 - 10 - 20}));
  device.SetOrientation(ScreenOrientation::LandscapeRight);  // half a turn: the top goes right
  EXPECT_EQ(device.safeArea(), (Rect{80, 20, 2340 - 80 - 60, 1080 - 20 - 10}));
  device.SetOrientation(ScreenOrientation::Portrait);
  EXPECT_EQ(device.safeArea(), (Rect{10, 80, 1050, 2200}));
  EXPECT_EQ(device.screenWidth(), 1080);
}

TEST(ScreenTurnTest, ALaterSettingReplacesAWaitingTurn) {
  TestWorld w;
  DeviceInfo& device = w.engine().device();
  device.SetScreenTurnDelay(0.5);
  device.SetOrientation(ScreenOrientation::LandscapeLeft);
  w.Step(0.25);
  device.SetOrientation(ScreenOrientation::Portrait);  // back before the turn came
  EXPECT_FALSE(device.screenTurnPending());
  device.SetOrientation(ScreenOrientation::AutoRotation);  // the device is held as it is
  w.StepFor(1, 0.25);
  EXPECT_EQ(device.screenWidth(), 1080);
  EXPECT_FALSE(device.screenTurnPending());

  LogCapture log;
  EXPECT_FALSE(device.SetScreenTurnDelay(-1));
  EXPECT_DOUBLE_EQ(device.screenTurnDelay(), 0.5);
  EXPECT_EQ(log.count(LogLevel::Warning, "Screen turn delay"), 1);
}

}  // namespace
}  // namespace engine
