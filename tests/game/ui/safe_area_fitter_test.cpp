/*
 * Checks that the fitter turns the device's safe area into anchors given as fractions of the
 * screen, and that it applies them again when the safe area or the orientation changes. The
 * fixture sets the safe area before adding the component, and later changes take a world step to
 * show. Offsets are never touched.
 */
#include "game/ui/safe_area_fitter.h"

#include <gtest/gtest.h>

#include "engine/device/device_info.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/rect_transform.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

struct SafeAreaFitterTest : ::testing::Test {
  test::TestWorld w;
  // Bound to the world above, which must therefore be declared first.
  engine::DeviceInfo& device = w.engine().device();
  engine::RectTransform* rect = nullptr;
  SafeAreaFitter* fitter = nullptr;
  void SetUp() override {
    engine::GameObject* canvas = w.engine().CreateObject("canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::RectTransform>();
    engine::GameObject* o = w.engine().CreateObject("SafeArea", &canvas->transform());
    rect = o->AddComponent<engine::RectTransform>();
    rect->StretchToParent();
    rect->SetOffsetMin({5, 6});
    device.SetSafeArea({0, 80, 1080, 2200});
    fitter = o->AddComponent<SafeAreaFitter>();
  }
};

TEST_F(SafeAreaFitterTest, AnchorsAreTheSafeAreasShareOfTheScreen) {
  EXPECT_FLOAT_EQ(rect->anchorMin.x, 0);
  // 80 / 2340 is 0.0342, and the top edge is (80 + 2200) / 2340 = 0.9744. No step has run yet, so
  // adding the component is enough to apply them.
  EXPECT_NEAR(rect->anchorMin.y, 0.0342, 1e-4);
  EXPECT_FLOAT_EQ(rect->anchorMax.x, 1);
  EXPECT_NEAR(rect->anchorMax.y, 0.9744, 1e-4);
  EXPECT_FLOAT_EQ(rect->offsetMin().x, 5) << "offsets are left as they are";
  EXPECT_FLOAT_EQ(rect->offsetMin().y, 6);

  device.SetSafeArea({0, 0, 540, 1170});
  w.Step();
  EXPECT_FLOAT_EQ(rect->anchorMax.x, 0.5f) << "a new safe area is followed";
  EXPECT_FLOAT_EQ(rect->anchorMax.y, 0.5f);
}

TEST_F(SafeAreaFitterTest, AnOrientationChangeAloneReapplies) {
  device.SetScreenTurnDelay(engine::ScreenNeverTurns);  // same size, same safe area
  // Overwrites the applied anchors, so that a later value of 0.9744 can only come from a new
  // application.
  rect->SetAnchors({0, 0}, {1, 1});
  w.Step();
  EXPECT_FLOAT_EQ(rect->anchorMax.x, 1) << "nothing changed, nothing applied";
  EXPECT_FLOAT_EQ(rect->anchorMax.y, 1);
  device.SetOrientation(engine::ScreenOrientation::LandscapeLeft);
  w.Step();
  EXPECT_NEAR(rect->anchorMax.y, 0.9744, 1e-4);
}

TEST_F(SafeAreaFitterTest, TheScreenTurningCarriesTheSafeAreaAlong) {
  device.SetScreenTurnDelay(0.5);
  // Once turned, the screen is 2340 wide, so the insets are divided by the width and the vertical
  // anchors span the full height.
  device.SetOrientation(engine::ScreenOrientation::LandscapeLeft);
  w.StepFor(1);
  // The top inset (60) is now on the left, the bottom one (80) on the right.
  EXPECT_NEAR(rect->anchorMin.x, 60.0 / 2340, 1e-5);
  EXPECT_NEAR(rect->anchorMax.x, (2340 - 80) / 2340.0, 1e-5);
  EXPECT_FLOAT_EQ(rect->anchorMin.y, 0);
  EXPECT_FLOAT_EQ(rect->anchorMax.y, 1);
}

}  // namespace
}  // namespace kemu
