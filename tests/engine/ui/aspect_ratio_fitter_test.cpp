/*
 * Checks how AspectRatioFitter sizes and centres an element inside its parent panel. The fixture
 * builds a canvas whose units equal screen pixels, so the expected rects can be worked out by hand
 * from 1080 x 1920. The tests change the mode, ratio, pivot, panel or screen and read the result
 * back through CanvasRect. Changes made through the fitter's setters are checked at once, while a
 * resized panel or screen is checked after a world step.
 */
#include "engine/ui/canvas/aspect_ratio_fitter.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/rect_transform.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;

// A portrait canvas of 1080 x 1920 canvas units on a screen of that size, a
// panel filling it, and the fitted element inside the panel.
struct AspectRatioFitterTest : ::testing::Test {
  TestWorld w;
  RectTransform* panel = nullptr;
  RectTransform* rect = nullptr;
  AspectRatioFitter* fitter = nullptr;

  void SetUp() override {
    w.engine().device().SetScreenSize(1080, 1920);
    GameObject* root = w.engine().CreateObject("canvas");
    root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    root->AddComponent<RectTransform>();
    GameObject* p = w.engine().CreateObject("panel", &root->transform());
    panel = p->AddComponent<RectTransform>();
    panel->StretchToParent();
    GameObject* o = w.engine().CreateObject("video", &p->transform());
    rect = o->AddComponent<RectTransform>();
    fitter = o->AddComponent<AspectRatioFitter>();
  }
  void ExpectRect(float x, float y, float width, float height) {
    const Rect r = rect->CanvasRect();
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, width, 1e-3f);
    EXPECT_NEAR(r.height, height, 1e-3f);
  }
};

TEST_F(AspectRatioFitterTest, FitInParentGivesTheLargestCentredRectOfTheRatio) {
  struct Case {
    float ratio;
    Rect expected;
  };
  // At 16:9 the width is the limit: 1080 / (16/9) = 607.5 high, leaving (1920 - 607.5) / 2 =
  // 656.25 below. At 0.25 the height is the limit: 1920 * 0.25 = 480 wide, leaving 300 on each
  // side.
  const Case cases[] = {
      {16.0f / 9.0f, {0, 656.25f, 1080, 607.5f}},  // letter-boxed
      {0.5625f, {0, 0, 1080, 1920}},               // the screen's own shape fills it
      {0.25f, {300, 0, 480, 1920}},                // pillar-boxed
  };
  fitter->SetAspectMode(AspectRatioFitter::AspectMode::FitInParent);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio);
    fitter->SetAspectRatio(c.ratio);  // each change places the rect at once
    ExpectRect(c.expected.x, c.expected.y, c.expected.width, c.expected.height);
  }
}

TEST_F(AspectRatioFitterTest, StaysCentredWhateverThePivot) {
  // With the pivot in a corner, the fitter has to offset the position to keep the rect centred.
  // The mode is set last here, so that setter must place the rect too.
  rect->pivot = {0, 1};
  fitter->SetAspectRatio(16.0f / 9.0f);
  fitter->SetAspectMode(AspectRatioFitter::AspectMode::FitInParent);
  ExpectRect(0, 656.25f, 1080, 607.5f);
}

TEST_F(AspectRatioFitterTest, AParentResizeIsFollowedAfterTheFrame) {
  fitter->SetAspectMode(AspectRatioFitter::AspectMode::FitInParent);
  fitter->SetAspectRatio(16.0f / 9.0f);
  w.Step();
  // The panel loses 480 units of width, centred: 600 wide.
  panel->SetOffsetMin({240, 0});
  panel->SetOffsetMax({-240, 0});
  w.Step();
  ExpectRect(240, 960 - 168.75f, 600, 337.5f);
  // The screen turns to landscape: the canvas, and the panel with it, change shape.
  w.engine().device().SetScreenSize(1920, 1080);
  // The panel keeps its 240 insets on a canvas now 1920 x 1080, so it is 1440 x 1080 and the width
  // limits the fit to 1440 x 810.
  w.Step();
  const Rect parent = panel->CanvasRect();
  const Rect r = rect->CanvasRect();
  EXPECT_NEAR(r.width / r.height, 16.0f / 9.0f, 1e-3f);
  EXPECT_NEAR(r.x + r.width / 2, parent.x + parent.width / 2, 1e-3f);
  EXPECT_NEAR(r.y + r.height / 2, parent.y + parent.height / 2, 1e-3f);
  // Ratio and centre alone would also accept a rect that is too small; filling one side of the
  // parent shows it is the largest.
  EXPECT_TRUE(r.width == parent.width || r.height == parent.height);
}

TEST_F(AspectRatioFitterTest, NoneLeavesTheRectAndABadRatioIsRefused) {
  // No mode has been set yet, so the ratio is stored but the size must survive a step.
  rect->sizeDelta = {200, 100};
  fitter->SetAspectRatio(2.0f);
  w.Step();
  EXPECT_EQ(rect->sizeDelta, Vector2(200, 100));

  fitter->SetAspectMode(AspectRatioFitter::AspectMode::FitInParent);
  LogCapture log;
  // NaN and infinity get their own cases because a plain "ratio <= 0" test lets both through. Each
  // refusal logs one error and keeps 2.0, hence a height of 1080 / 2 = 540.
  for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    fitter->SetAspectRatio(bad);
  EXPECT_EQ(log.count(LogLevel::Error, "[AspectRatioFitter] video: the aspect ratio must be a positive number"), 4);
  EXPECT_FLOAT_EQ(fitter->aspectRatio(), 2.0f);
  ExpectRect(0, 690, 1080, 540);
}

TEST_F(AspectRatioFitterTest, AnInactiveElementIsPlacedWhenItIsShown) {
  rect->gameObject().SetActive(false);
  fitter->SetAspectMode(AspectRatioFitter::AspectMode::FitInParent);
  fitter->SetAspectRatio(16.0f / 9.0f);
  // Both setters ran while the object was inactive, so activation itself must place the rect, with
  // no step in between.
  rect->gameObject().SetActive(true);
  ExpectRect(0, 656.25f, 1080, 607.5f);
}

}  // namespace
}  // namespace engine
