// Scroll views laid out from a layout file, geometry-changed notifications,
// the element scheduler on the engine's clock, and the displayed and
// attached tests the layout helpers rely on.

#include "engine/ui/document/scroll_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/document/document_layout.h"
#include "engine/ui/text/text_measure.h"
#include "tests/engine/ui/document/document_world.h"

namespace engine {
namespace {

using test::DocumentWorld;

constexpr const char* kLayout = R"({
  "name": "root", "classes": ["screen"],
  "children": [
    {"name": "list", "kind": "scroll", "classes": ["list"], "horizontalScroller": "hidden",
     "children": [
       {"name": "a", "classes": ["row"]},
       {"name": "b", "classes": ["row"]},
       {"name": "note", "kind": "label", "text": "Una nota bastante larga que se parte en varias líneas"}
     ]},
    {"name": "side", "kind": "scroll", "scrollMode": "horizontal", "verticalScroller": "visible",
     "children": [{"name": "wide", "classes": ["wide"]}]}
  ]
})";
constexpr const char* kSheet = R"(
.screen { width: 100%; height: 100%; }
ScrollView { height: 300px; flex-shrink: 0; padding: 10px; }
.scroll-view__content { padding: 5px; }
.scroll-view__vertical-scroller { width: 12px; }
.row { height: 100px; }
Label { font-size: 40px; }
.wide { width: 2000px; height: 50px; }
)";

struct Scrolls : DocumentWorld {
  UIDocument* d = nullptr;
  Scrolls() {
    Write("scroll.json", kLayout);
    Write("scroll.css", kSheet);
    d = AddDocument("scroll", "scroll");
  }
  ScrollView& View(const char* name) { return static_cast<ScrollView&>(Q(d, name)); }
};

TEST(ScrollViewTest, TheContentKeepsItsOwnSizeAndTheOffsetStaysWithinTheOverflow) {
  Scrolls w;
  ScrollView& list = w.View("list");
  ASSERT_EQ(list.kind(), ElementKind::ScrollView);
  EXPECT_EQ(DocumentWorld::Q(w.d, "a").parent(), &list.contentContainer()) << "children go to the content";

  // The viewport fills the view less its padding; the content is as wide as
  // the viewport and as tall as its rows and its label wrapped at that width.
  const Rect viewport = list.contentViewport().worldBound();
  EXPECT_FLOAT_EQ(viewport.height, 280);
  EXPECT_FLOAT_EQ(viewport.width, 1060);
  const float noteH = MeasureText("Una nota bastante larga que se parte en varias líneas", {40, FontFaceKind::Regular, 1050, true}).height;
  const Rect content = list.contentContainer().worldBound();
  EXPECT_FLOAT_EQ(content.width, 1060);
  EXPECT_NEAR(content.height, 200 + noteH + 10, 1e-3);
  ASSERT_GT(content.height, viewport.height);

  // The vertical scroller shows over the right edge while the content
  // overflows; the horizontal one was hidden in the layout.
  EXPECT_TRUE(list.verticalScroller().isShown());
  EXPECT_FLOAT_EQ(list.verticalScroller().worldBound().width, 12);
  EXPECT_FLOAT_EQ(list.verticalScroller().worldBound().xMax(), list.worldBound().xMax());
  EXPECT_FALSE(list.horizontalScroller().isShown());

  list.SetScrollOffset({0, 1e6f});
  w.world().Step();
  const float overflow = content.height - viewport.height;
  EXPECT_NEAR(list.scrollOffset().y, overflow, 1e-3);
  EXPECT_NEAR(list.contentContainer().worldBound().y, viewport.y - overflow, 1e-3);
  list.SetScrollOffset({-5, -5});
  w.world().Step();
  EXPECT_EQ(list.scrollOffset(), Vector2(0, 0));

  // Short content: no overflow, so an automatic scroller goes away.
  DocumentWorld::Q(w.d, "note").SetText("corta");
  w.world().Step();
  EXPECT_FALSE(list.verticalScroller().isShown());

  // Horizontal mode: the content is as wide as it needs, as tall as the
  // viewport; the vertical scroller shows because it was asked to.
  ScrollView& side = w.View("side");
  EXPECT_FLOAT_EQ(side.contentContainer().worldBound().width, 2000 + 10);
  EXPECT_FLOAT_EQ(side.contentContainer().worldBound().height, side.contentViewport().worldBound().height);
  EXPECT_TRUE(side.verticalScroller().isShown());
  EXPECT_TRUE(side.horizontalScroller().isShown());
}

TEST(ScrollViewTest, GeometryChangesAreRaisedOncePerChangedBoxAfterTheLayout) {
  Scrolls w;
  ScrollView& list = w.View("list");
  VisualElement& a = DocumentWorld::Q(w.d, "a");
  std::vector<GeometryChangedEvent> heard;
  Rect bAtRaise{};
  a.geometryChanged().Subscribe([&](const GeometryChangedEvent& e) {
    heard.push_back(e);
    bAtRaise = DocumentWorld::Q(w.d, "b").worldBound();
  });
  w.world().StepFrames(3);
  EXPECT_TRUE(heard.empty()) << "nothing moved";

  a.style().height = 150;
  w.world().Step();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].target, &a);
  EXPECT_FLOAT_EQ(heard[0].oldRect.height, 100);
  EXPECT_FLOAT_EQ(heard[0].newRect.height, 150);
  EXPECT_FLOAT_EQ(bAtRaise.y, heard[0].newRect.yMax()) << "raised once the whole tree was laid out";

  // The content (before the row in tree order) changes in the same pass, and
  // its listener destroys the row: the row is not told.
  heard.clear();
  bool removed = false;
  list.contentContainer().geometryChanged().Subscribe([&](const GeometryChangedEvent&) {
    if (removed) return;
    removed = true;
    list.contentContainer().RemoveChild(a);
  });
  a.style().height = 10;
  w.world().Step();
  EXPECT_TRUE(removed);
  EXPECT_TRUE(heard.empty());
}

TEST(ScrollViewTest, ScheduledItemsRunOnALaterFrameOnceDueAndCanBeCancelled) {
  Scrolls w;
  VisualElement& a = DocumentWorld::Q(w.d, "a");
  std::vector<std::string> ran;
  a.Schedule([&] { ran.push_back("now"); }, 0);
  const ScheduledItemId late = a.Schedule([&] { ran.push_back("late"); }, 100);
  const ScheduledItemId dropped = a.Schedule([&] { ran.push_back("dropped"); }, 0);
  a.CancelScheduled(dropped);
  EXPECT_FALSE(a.HasScheduled(dropped));
  EXPECT_TRUE(a.HasScheduled(late));

  w.world().Step(0.05);
  EXPECT_EQ(ran, std::vector<std::string>{"now"});
  w.world().Step(0.04);
  EXPECT_EQ(ran.size(), 1u) << "90 ms of 100";
  w.world().Step(0.02);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "late"}));
  EXPECT_FALSE(a.HasScheduled(late));

  // An item cancelling another due in the same pass; a detached element's
  // items wait until it is attached again.
  ScheduledItemId second = 0;
  a.Schedule([&] { a.CancelScheduled(second); }, 0);
  second = a.Schedule([&] { ran.push_back("second"); }, 0);
  auto loose = std::make_unique<VisualElement>(ElementKind::Element, "loose");
  loose->Schedule([&] { ran.push_back("loose"); }, 0);
  ran.clear();
  w.world().StepFrames(3);
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(loose->attachedToPanel());
  VisualElement& attached = w.d->rootVisualElement()->Add(std::move(loose));
  EXPECT_TRUE(attached.attachedToPanel());
  w.world().Step();
  EXPECT_EQ(ran, std::vector<std::string>{"loose"});
}

TEST(ScrollViewTest, DisplayedFollowsTheAncestorsAndTheInlineStyle) {
  Scrolls w;
  VisualElement& a = DocumentWorld::Q(w.d, "a");
  ScrollView& list = w.View("list");
  EXPECT_TRUE(a.isDisplayed());
  list.style().display = DisplayStyle::None;
  EXPECT_FALSE(a.isDisplayed()) << "an inline change counts before the next layout";
  w.world().Step();
  EXPECT_FALSE(a.isDisplayed());
  list.style().display = DisplayStyle::Flex;
  w.world().Step();
  EXPECT_TRUE(a.isDisplayed());
}

}  // namespace
}  // namespace engine
