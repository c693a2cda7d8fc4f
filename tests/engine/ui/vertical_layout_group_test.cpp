/*
 * Tests how a vertical group places and sizes its children, and how the height of wrapped text is
 * measured. The fixture builds a canvas holding a 500-wide stack whose height comes from its
 * content; a test adds children, forces a rebuild and then reads the resulting rects.
 */
#include "engine/ui/canvas/vertical_layout_group.h"

#include <gtest/gtest.h>

#include "engine/scene/engine.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;

struct VerticalLayoutGroupTest : ::testing::Test {
  TestWorld w;
  GameObject* stack = nullptr;
  void SetUp() override {
    GameObject* canvas = w.engine().CreateObject("canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    stack = w.engine().CreateObject("stack", &canvas->transform());
    auto* rt = stack->AddComponent<RectTransform>();
    rt->sizeDelta = {500, 0};
    auto* g = stack->AddComponent<VerticalLayoutGroup>();
    // Left, right, top, bottom: a child is 500 - 10 - 30 = 460 wide.
    g->padding = {10, 30, 40, 20};
    g->spacing = 5;
    stack->AddComponent<ContentSizeFitter>();
  }
  RectTransform* Child(float preferred) {
    GameObject* o = w.engine().CreateObject("c", &stack->transform());
    auto* rt = o->AddComponent<RectTransform>();
    o->AddComponent<LayoutElement>()->preferredHeight = preferred;
    return rt;
  }
};

TEST_F(VerticalLayoutGroupTest, StacksActiveChildrenTopDownAndFitsTheParent) {
  RectTransform* a = Child(100);
  RectTransform* hidden = Child(999);
  hidden->gameObject().SetActive(false);
  RectTransform* ignored = Child(999);
  ignored->gameObject().GetComponent<LayoutElement>()->ignoreLayout = true;
  RectTransform* b = Child(50);
  b->gameObject().GetComponent<LayoutElement>()->minHeight = 60;
  LayoutRebuilder::ForceRebuild(*stack->GetComponent<RectTransform>());

  // Top padding, a, one gap, b, bottom padding: 225. The inactive and ignored children add neither
  // height nor spacing, and b counts 60 because its minimum exceeds its preferred 50.
  EXPECT_FLOAT_EQ(stack->GetComponent<RectTransform>()->sizeDelta.y, 40 + 100 + 5 + 60 + 20);
  const Rect parent = stack->GetComponent<RectTransform>()->CanvasRect();
  const Rect ra = a->CanvasRect(), rb = b->CanvasRect();
  EXPECT_FLOAT_EQ(ra.x - parent.x, 10);
  EXPECT_FLOAT_EQ(ra.width, 460);
  // Canvas y grows upwards, so a top edge is y + height.
  EXPECT_FLOAT_EQ(parent.y + parent.height - (ra.y + ra.height), 40);
  EXPECT_FLOAT_EQ(ra.y - (rb.y + rb.height), 5);
  EXPECT_FLOAT_EQ(rb.height, 60);
  EXPECT_FLOAT_EQ(rb.y - parent.y, 20);
}

TEST_F(VerticalLayoutGroupTest, WrappedTextGrowsWithItsLength) {
  GameObject* o = w.engine().CreateObject("t", &stack->transform());
  o->AddComponent<RectTransform>();
  auto* t = o->AddComponent<Text>();
  t->fontSize = 20;
  t->text = "corto";
  const float una = MeasuredTextHeight(*t, 460);
  t->text = std::string(200, 'x');
  // An "x" is about 11.84 wide at size 20, so 38 fit in 460 and 200 need six lines; three is a
  // loose bound.
  EXPECT_GT(MeasuredTextHeight(*t, 460), 3 * una);
  t->horizontalOverflow = HorizontalWrapMode::Overflow;
  EXPECT_FLOAT_EQ(MeasuredTextHeight(*t, 460), una);
  t->text.clear();
  // Empty text takes no height, not one line's.
  EXPECT_FLOAT_EQ(MeasuredTextHeight(*t, 460), 0);
}

}  // namespace
}  // namespace engine
