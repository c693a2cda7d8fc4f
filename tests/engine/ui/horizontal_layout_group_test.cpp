/*
 * Checks how a horizontal group divides a row's width among its children. The fixture builds a
 * fresh canvas and row for each test; Child adds an element with chosen widths, and ExpectEdges
 * forces a rebuild before it compares positions, so a test first sets up children and group
 * options and then states the edges it expects. The cases cover spare and scarce width, alignment,
 * and children waiting to be destroyed.
 */
#include "engine/ui/canvas/horizontal_layout_group.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/vertical_layout_group.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;

// A row 300 x 100 with padding (left 10, right 20, top 5, bottom 15) and
// spacing 10: inner 270 x 80.
struct HorizontalLayoutGroupTest : ::testing::Test {
  TestWorld w;
  GameObject* row = nullptr;
  HorizontalLayoutGroup* group = nullptr;
  void SetUp() override {
    GameObject* canvas = w.engine().CreateObject("canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    row = w.engine().CreateObject("row", &canvas->transform());
    row->AddComponent<RectTransform>()->sizeDelta = {300, 100};
    group = row->AddComponent<HorizontalLayoutGroup>();
    group->padding = {10, 20, 5, 15};
    group->spacing = 10;
  }
  RectTransform* Child(float preferred, float min = -1) {
    GameObject* o = w.engine().CreateObject("c", &row->transform());
    auto* rt = o->AddComponent<RectTransform>();
    // The group overwrites the width of 1; the height of 30 counts as the preferred height once
    // height expansion is off.
    rt->sizeDelta = {1, 30};
    auto* le = o->AddComponent<LayoutElement>();
    le->preferredWidth = preferred;
    le->minWidth = min;
    return rt;
  }
  // Lays the row out; then each child's left edge (from the row's) and width.
  void ExpectEdges(const std::vector<RectTransform*>& children, const std::vector<float>& expected) {
    LayoutRebuilder::ForceRebuild(*row->GetComponent<RectTransform>());
    const Rect parent = row->GetComponent<RectTransform>()->CanvasRect();
    // Keeps the loop from reading past the end of `expected`. A failed ASSERT returns from this
    // helper alone, so the calling test goes on.
    ASSERT_EQ(children.size() * 2, expected.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(children[i]->CanvasRect().x - parent.x, expected[2 * i], 1e-3);
      EXPECT_NEAR(children[i]->CanvasRect().width, expected[2 * i + 1], 1e-3);
    }
  }
};

TEST_F(HorizontalLayoutGroupTest, ChildrenShareTheWidthBothWays) {
  RectTransform* a = Child(50);
  RectTransform* b = Child(100);
  // Room 260 for preferred 150: the 110 left over is shared equally.
  ExpectEdges({a, b}, {10, 105, 125, 155});
  const Rect parent = row->GetComponent<RectTransform>()->CanvasRect();
  EXPECT_FLOAT_EQ(a->CanvasRect().height, 80) << "expanded to the inner height";
  // y grows upwards, so the gap between the two top edges is the top padding.
  EXPECT_FLOAT_EQ(parent.yMax() - a->CanvasRect().yMax(), 5);

  // Preferred 400 for room 260, mins 50 + 100: each goes 0.44 of the way to its preferred.
  a->gameObject().GetComponent<LayoutElement>()->preferredWidth = 200;
  a->gameObject().GetComponent<LayoutElement>()->minWidth = 50;
  b->gameObject().GetComponent<LayoutElement>()->minWidth = 100;
  b->gameObject().GetComponent<LayoutElement>()->preferredWidth = 200;
  // (260 - 150) / (400 - 150) = 0.44, so a gets 50 + 0.44 x 150 = 116 and b gets 100 + 0.44 x 100
  // = 144, starting at 10 + 116 + 10.
  ExpectEdges({a, b}, {10, 116, 136, 144});
}

TEST_F(HorizontalLayoutGroupTest, AlignmentPlacesWhatTheChildrenLeaveFree) {
  group->childForceExpandWidth = false;
  group->childForceExpandHeight = false;
  group->childAlignment = TextAnchor::LowerRight;
  RectTransform* a = Child(50);
  RectTransform* b = Child(60);
  // The children need 50 + 10 + 60 = 120 of 270; the 150 left over lies before a, and b follows at
  // 160 + 50 + 10.
  ExpectEdges({a, b}, {10 + 150, 50, 220, 60});
  const Rect parent = row->GetComponent<RectTransform>()->CanvasRect();
  EXPECT_FLOAT_EQ(a->CanvasRect().height, 30) << "its preferred height";
  EXPECT_FLOAT_EQ(a->CanvasRect().y - parent.y, 15) << "on the bottom padding";
  group->childAlignment = TextAnchor::MiddleCenter;
  ExpectEdges({a, b}, {10 + 75, 50, 145, 60});
  // Half of the free height, (80 - 30) / 2 = 25, on top of the bottom padding.
  EXPECT_FLOAT_EQ(a->CanvasRect().y - parent.y, 15 + 25);
}

TEST_F(HorizontalLayoutGroupTest, ChildrenBeingDestroyedTakeNoPlace) {
  for (int i = 0; i < 5; ++i) Child(0);
  for (Transform* t : std::vector<Transform*>(row->transform().children())) w.engine().Destroy(&t->gameObject());
  RectTransform* a = Child(0);
  RectTransform* b = Child(0);
  ASSERT_EQ(row->transform().children().size(), 7u) << "the old ones stay until the frame ends";
  // Two children and one gap: (270 - 10) / 2 = 130 each. Counting the five old ones would leave
  // 210 for seven, 30 each.
  ExpectEdges({a, b}, {10, 130, 150, 130});
  w.Step();
  EXPECT_EQ(row->transform().children().size(), 2u);
}

}  // namespace
}  // namespace engine
