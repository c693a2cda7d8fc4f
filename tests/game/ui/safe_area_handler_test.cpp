/*
 * Compares the two safe-area components side by side on equal panels. Both compute the same
 * anchors, but the handler also zeroes the offsets, and they differ in what makes them apply
 * again: orientation for the fitter, screen size for the handler, a new safe area for both. The
 * tests overwrite the anchors, change one input, step the world and see which panel was corrected.
 * The last test calls the anchor function directly with unusable screen sizes.
 */
#include "game/ui/safe_area_handler.h"

#include <gtest/gtest.h>

#include "engine/device/device_info.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/rect_transform.h"
#include "game/ui/safe_area_anchors.h"
#include "game/ui/safe_area_fitter.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

// One rectangle with each safe-area component, both starting from stretched
// rectangles with offsets of their own.
struct SafeAreaHandlerTest : ::testing::Test {
  test::TestWorld w;
  engine::DeviceInfo& device = w.engine().device();
  engine::GameObject* canvas = nullptr;
  engine::RectTransform* handled = nullptr;
  engine::RectTransform* fitted = nullptr;

  engine::RectTransform* Panel(const char* name) {
    engine::GameObject* o = w.engine().CreateObject(name, &canvas->transform());
    auto* rect = o->AddComponent<engine::RectTransform>();
    rect->StretchToParent();
    // Offsets that are not zero make it visible whether a component resets them.
    rect->SetOffsetMin({5, 6});
    rect->SetOffsetMax({-7, -8});
    return rect;
  }
  void SetUp() override {
    canvas = w.engine().CreateObject("canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::RectTransform>();
    // Keeps the screen from turning after an orientation change, so that orientation can vary
    // without the size or the safe area changing with it.
    device.SetScreenTurnDelay(engine::ScreenNeverTurns);
    device.SetSafeArea({0, 80, 1080, 2200});
    handled = Panel("Handled");
    fitted = Panel("Fitted");
    handled->gameObject().AddComponent<SafeAreaHandler>();
    fitted->gameObject().AddComponent<SafeAreaFitter>();
    w.Step();
  }
  // Spoils both rectangles' anchors so that a re-apply shows.
  void Spoil() {
    handled->SetAnchors({0, 0}, {1, 1});
    fitted->SetAnchors({0, 0}, {1, 1});
  }
  // Spoiled anchors have a top of 1, while the safe areas used here give at most about 0.974, so
  // 0.99 separates the two states.
  static bool Applied(const engine::RectTransform* r) { return r->anchorMax.y < 0.99f; }
};

TEST_F(SafeAreaHandlerTest, BothComponentsAnchorOnTheSafeAreasShareAndOnlyTheHandlerZeroesOffsets) {
  for (const engine::RectTransform* r : {handled, fitted}) {
    SCOPED_TRACE(r->gameObject().name());
    EXPECT_FLOAT_EQ(r->anchorMin.x, 0);
    EXPECT_NEAR(r->anchorMin.y, 0.0342, 1e-4);
    EXPECT_FLOAT_EQ(r->anchorMax.x, 1);
    EXPECT_NEAR(r->anchorMax.y, 0.9744, 1e-4);
  }
  EXPECT_EQ(handled->offsetMin(), engine::Vector2(0, 0));
  EXPECT_EQ(handled->offsetMax(), engine::Vector2(0, 0));
  EXPECT_EQ(fitted->offsetMin(), engine::Vector2(5, 6));
  EXPECT_EQ(fitted->offsetMax(), engine::Vector2(-7, -8));
}

TEST_F(SafeAreaHandlerTest, EachFollowsItsOwnTrigger) {
  // The first step after spoiling changes no input and must leave both panels spoiled. Without
  // this check, a component that applied itself every frame would pass the positive checks below.
  Spoil();
  w.Step();
  EXPECT_FALSE(Applied(handled)) << "nothing changed, nothing applied";
  EXPECT_FALSE(Applied(fitted));

  device.SetOrientation(engine::ScreenOrientation::LandscapeLeft);  // the screen keeps its size
  w.Step();
  EXPECT_TRUE(Applied(fitted)) << "an orientation change alone re-applies the fitter";
  EXPECT_FALSE(Applied(handled)) << "but not the handler";

  // Spoils again because the fitter has just corrected its panel, which would otherwise still
  // count as applied.
  Spoil();
  ASSERT_TRUE(device.SetScreenSize(1080, 2400));  // the set safe area stays
  w.Step();
  EXPECT_TRUE(Applied(handled)) << "a new screen size alone re-applies the handler";
  EXPECT_FALSE(Applied(fitted)) << "but not the fitter";
  // The safe area still ends at 80 + 2200 = 2280, now measured against the new height of 2400,
  // which gives 0.95.
  EXPECT_NEAR(handled->anchorMax.y, 2280.0 / 2400, 1e-5);

  Spoil();
  device.SetSafeArea({0, 0, 1080, 2300});
  w.Step();
  EXPECT_TRUE(Applied(handled)) << "a new safe area re-applies both";
  EXPECT_TRUE(Applied(fitted));
}

TEST(SafeAreaAnchorsTest, AScreenWithoutSizeLeavesTheRectangleAsItWas) {
  test::TestWorld w;
  engine::GameObject* o = w.engine().CreateObject("panel");
  auto* rect = o->AddComponent<engine::RectTransform>();
  rect->SetAnchors({0.1f, 0.2f}, {0.3f, 0.4f});
  // Covers a zero width, a zero height and negative sizes. Each must return false before anything
  // is written, since dividing by zero would put unusable numbers into the anchors.
  for (auto [width, height] : {std::pair{0, 2340}, {1080, 0}, {-1, -1}}) {
    EXPECT_FALSE(AnchorToSafeArea(*rect, {0, 80, 1080, 2200}, width, height));
    EXPECT_EQ(rect->anchorMin, engine::Vector2(0.1f, 0.2f)) << "no infinite or NaN anchors";
    EXPECT_EQ(rect->anchorMax, engine::Vector2(0.3f, 0.4f));
  }
}

}  // namespace
}  // namespace kemu
