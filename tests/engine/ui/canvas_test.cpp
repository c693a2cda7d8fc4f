/*
 * Checks canvas scaling, anchored rects, and which element a screen point hits or taps. Each test
 * builds a small tree from the fixture's helpers, then asks for scale factors and rects or sends
 * points through UIHitTest. No test steps the world, so a changed property has to show in the very
 * next query. Screen points and rects are in pixels counted from the bottom left, while sizes and
 * offsets are in canvas units, so the scale factor links the two.
 */
#include "engine/ui/canvas/canvas.h"

#include <gtest/gtest.h>

#include "engine/scene/engine.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/canvas_group.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/ui_hit_test.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;

struct CanvasTest : ::testing::Test {
  TestWorld w;
  void SetUp() override { w.engine().device().SetScreenSize(1080, 2340); }

  // The default reference equals the fixture's screen, giving scale 1, so units and pixels agree.
  // Passing {540, 1170} gives two pixels per unit instead.
  GameObject* MakeCanvas(int order, Vector2 ref = {1080, 2340}) {
    GameObject* o = w.engine().CreateObject("canvas");
    auto* c = o->AddComponent<Canvas>();
    c->sortingOrder = order;
    auto* s = o->AddComponent<CanvasScaler>();
    s->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    s->referenceResolution = ref;
    s->matchWidthOrHeight = 0.5f;
    o->AddComponent<RectTransform>();
    return o;
  }
  // With sizeDelta at zero the image covers just the box between its anchors. Equal anchors
  // therefore give an empty rect until the caller sets a size.
  Image* MakeImage(GameObject* parent, Vector2 anchorMin, Vector2 anchorMax) {
    GameObject* o = w.engine().CreateObject("img", &parent->transform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->sizeDelta = {};
    return o->AddComponent<Image>();
  }
};

TEST_F(CanvasTest, ScalerMatchesWidthAndHeightHalfAndHalf) {
  GameObject* c = MakeCanvas(0, {1080, 2340});
  EXPECT_NEAR(c->GetComponent<Canvas>()->scaleFactor(), 1.0f, 1e-5f);
  w.engine().device().SetScreenSize(540, 2340);
  // Half as wide, as tall: 2^((log2 0.5 + log2 1) / 2) = 0.7071.
  EXPECT_NEAR(c->GetComponent<Canvas>()->scaleFactor(), 0.70710678f, 1e-5f);
}

TEST_F(CanvasTest, AnchoredRectsAndOffsets) {
  GameObject* c = MakeCanvas(0);
  GameObject* o = w.engine().CreateObject("top", &c->transform());
  auto* rt = o->AddComponent<RectTransform>();
  // Anchors and pivot all sit at the top middle, so the left edge is 540 - 940 / 2 = 70 and the
  // top edge lies 515 below the screen's top.
  rt->SetAnchors({0.5f, 1}, {0.5f, 1});
  rt->pivot = {0.5f, 1};
  rt->sizeDelta = {940, 86};
  rt->anchoredPosition = {0, -515};
  Rect r = rt->ScreenRect();
  EXPECT_NEAR(r.x, 70, 1e-3);
  EXPECT_NEAR(r.yMax(), 2340 - 515, 1e-3);
  EXPECT_NEAR(r.height, 86, 1e-3);
  rt->StretchToParent();
  EXPECT_EQ(rt->offsetMin(), Vector2(0, 0));
  EXPECT_NEAR(rt->ScreenRect().width, 1080, 1e-3);
}

TEST_F(CanvasTest, HitTestHonoursSortOrderTargetsAndGroups) {
  GameObject* low = MakeCanvas(0);
  GameObject* high = MakeCanvas(999);
  Image* under = MakeImage(low, {0, 0}, {1, 1});
  // This image covers only the lower half, up to y = 1170. The point at y = 100 meets both images
  // and the higher sorting order wins; at y = 2000 only the lower canvas is there.
  Image* over = MakeImage(high, {0, 0}, {1, 0.5f});
  const Vector2 bottom{500, 100}, top{500, 2000};
  EXPECT_EQ(UIHitTest::RaycastAll(w.engine(), bottom).front(), over);
  EXPECT_EQ(UIHitTest::RaycastAll(w.engine(), top).front(), under);

  over->raycastTarget = false;
  EXPECT_EQ(UIHitTest::RaycastAll(w.engine(), bottom).front(), under);
  over->raycastTarget = true;
  // The group sits on the canvas object, so its flag has to reach the image below it.
  auto* group = high->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  EXPECT_EQ(UIHitTest::RaycastAll(w.engine(), bottom).front(), under);
  low->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  // Both canvases now let the point through, so there is no front hit to compare and the yes-or-no
  // query is used.
  EXPECT_FALSE(UIHitTest::IsScreenPointOverUI(w.engine(), bottom));
}

TEST_F(CanvasTest, TapClicksTheTopmostButtonOnlyWhenInteractable) {
  GameObject* c = MakeCanvas(0);
  Image* img = MakeImage(c, {0, 0}, {1, 1});
  auto* button = img->gameObject().AddComponent<Button>();
  int clicks = 0;
  button->onClick.Subscribe([&] { ++clicks; });
  EXPECT_TRUE(UIHitTest::Tap(w.engine(), {10, 10}));
  // The image still covers the point, but a group above the button turns it off: Tap reports false
  // and the click count stays at one.
  c->AddComponent<CanvasGroup>()->interactable = false;
  EXPECT_FALSE(UIHitTest::Tap(w.engine(), {10, 10}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(CanvasTest, RaycastPaddingMovesTheTouchZoneNotTheRect) {
  // Two pixels per canvas unit; a 32-unit icon in the middle: pixels 508..572 across.
  GameObject* c = MakeCanvas(0);
  auto* scaler = c->GetComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  scaler->scaleFactor = 2;
  Image* icon = MakeImage(c, {0.5f, 0.5f}, {0.5f, 0.5f});
  icon->rectTransform()->sizeDelta = {32, 32};
  // Nothing subscribes to this button, so the cases rely on what Tap returns.
  icon->gameObject().AddComponent<Button>();
  struct Case {
    const char* name;
    // Padding is in canvas units: negative values grow the touch zone, positive ones shrink it,
    // and the fourth value is the top.
    RaycastPadding padding;
    Vector2 point;
    bool taps;
  };
  // Eight units are 16 pixels, so the grown zone starts at 508 - 16 = 492, between the points 493
  // and 491. Upwards it reaches 1202 + 16 = 1218, which takes in 1210. Shrinking by 4 units moves
  // the left edge to 516, past 510. Taking 20 units off both sides of a 32-unit icon makes the
  // edges cross, and even the centre must then miss.
  const Case cases[] = {
      {"no padding, inside", {}, {510, 1170}, true},
      {"no padding, just left of the rect", {}, {500, 1170}, false},
      {"grown 8 units: inside the padding", {-8, -8, -8, -8}, {493, 1170}, true},
      {"grown 8 units: just beyond it", {-8, -8, -8, -8}, {491, 1170}, false},
      {"grown upwards only", {0, 0, 0, -8}, {540, 1210}, true},
      {"grown upwards only, not sideways", {0, 0, 0, -8}, {500, 1170}, false},
      {"shrunk 4 units: the rect's edge no longer takes taps", {4, 4, 4, 4}, {510, 1170}, false},
      {"shrunk past nothing", {20, 0, 20, 0}, {540, 1170}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    icon->raycastPadding = k.padding;
    EXPECT_EQ(UIHitTest::Tap(w.engine(), k.point), k.taps);
    EXPECT_NEAR(icon->rectTransform()->ScreenRect().width, 64, 1e-3) << "the drawing keeps its size";
  }
}

TEST_F(CanvasTest, NestedCanvasesBelongToTheOutermostAndTakeItsScale) {
  GameObject* holder = w.engine().CreateObject("ui root");  // no canvas: the outer canvas is still a root
  GameObject* outer = MakeCanvas(0, {540, 1170});           // two pixels per unit
  outer->transform().SetParent(&holder->transform(), false);
  GameObject* inner = w.engine().CreateObject("inner", &outer->transform());
  inner->AddComponent<RectTransform>()->StretchToParent();
  // This canvas has no scaler of its own, so the 2 expected below can only come from the outer
  // one.
  auto* innerCanvas = inner->AddComponent<Canvas>();
  Image* image = MakeImage(inner, {0, 0}, {0.5f, 0.5f});

  auto* outerCanvas = outer->GetComponent<Canvas>();
  EXPECT_EQ(outerCanvas->rootCanvas(), outerCanvas);
  EXPECT_EQ(innerCanvas->rootCanvas(), outerCanvas);
  EXPECT_EQ(image->canvas()->rootCanvas(), outerCanvas);
  EXPECT_FALSE(innerCanvas->isRootCanvas());
  EXPECT_NEAR(innerCanvas->scaleFactor(), 2, 1e-5);
  // The inner canvas is 540 units wide, the image half of that: 270 units, or 540 pixels at scale
  // 2.
  EXPECT_NEAR(image->rectTransform()->ScreenRect().width, 540, 1e-3) << "half the screen, in the root's pixels";
  const auto hits = UIHitTest::RaycastAll(w.engine(), {100, 100});
  // The image lies under two canvases but must be listed once, not once for each. The assert stops
  // the test before front() is read from an empty list.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits.front(), image);
}

TEST_F(CanvasTest, WorldSpaceCanvasesTakeNoScreenTaps) {
  // On screen this reference would give scale 2, so the 1 expected below shows that the scaler is
  // ignored in world space.
  GameObject* c = MakeCanvas(0, {540, 1170});
  auto* canvas = c->GetComponent<Canvas>();
  canvas->renderMode = Canvas::RenderMode::WorldSpace;
  // In world space the root's size comes from its own sizeDelta rather than from the screen.
  c->GetComponent<RectTransform>()->sizeDelta = {4, 3};
  GameObject* inner = w.engine().CreateObject("inner", &c->transform());
  inner->AddComponent<RectTransform>()->StretchToParent();
  auto* innerCanvas = inner->AddComponent<Canvas>();
  Image* image = MakeImage(inner, {0, 0}, {1, 1});
  image->gameObject().AddComponent<Button>();

  EXPECT_TRUE(innerCanvas->isWorldSpace()) << "a nested canvas takes its root's mode";
  EXPECT_EQ(canvas->scaleFactor(), 1) << "the scaler is for screens";
  EXPECT_EQ(canvas->rootRect(), (Rect{0, 0, 4, 3}));
  EXPECT_EQ(image->rectTransform()->CanvasRect(), (Rect{0, 0, 4, 3}));
  // The point (1, 1) would fall inside the 4 x 3 rect if read as canvas units, so the render mode
  // has to be what refuses it.
  EXPECT_FALSE(UIHitTest::Tap(w.engine(), {1, 1}));
  EXPECT_FALSE(UIHitTest::IsScreenPointOverUI(w.engine(), {1, 1}));
  // Changing only the mode makes the same button tappable, which shows that the earlier misses did
  // not come from the way the tree was built.
  canvas->renderMode = Canvas::RenderMode::ScreenSpaceOverlay;
  EXPECT_TRUE(UIHitTest::Tap(w.engine(), {1, 1}));
}

}  // namespace
}  // namespace engine
