// The document component in a running engine: building once, refusing a
// broken sheet, joining and leaving the UI hit providers, and clicks from the
// event system travelling down then up the tree.

#include "engine/ui/document/ui_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/event_system.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/ui_hit_providers.h"
#include "engine/ui/canvas/ui_hit_test.h"
#include "tests/engine/ui/document/document_world.h"

namespace engine {
namespace {

using test::DocumentWorld;

// The centre of an element as the engine counts screen pixels (origin bottom left).
Vector2 ScreenCentre(UIDocument* d, const VisualElement& e) {
  // World bounds are in panel units with y growing downwards. Scaling turns them into pixels and
  // subtracting from the screen height flips y. With a scale of 2 and a panel 960 high, a box at y
  // 100 and 50 high has its centre at 125, which is 250 pixels from the top and 1920 - 250 = 1670
  // from the bottom.
  const Rect r = e.worldBound();
  const float s = d->panel()->scale();
  const float screenH = d->panel()->size().y * s;
  return {(r.x + r.width / 2) * s, screenH - (r.y + r.height / 2) * s};
}

// Adds an event system to the document world, which is what carries injected touches to the
// documents as clicks.
struct Clicks : DocumentWorld {
  EventSystem* events = nullptr;
  Clicks() { events = engine().CreateObject("EventSystem")->AddComponent<EventSystem>(); }
  void Touch(TouchPhase phase, Vector2 at) {
    // Press and release use the same finger number, so they belong to one touch. The step after
    // the injection gives each phase a frame of its own.
    Input::For(engine()).InjectTouch(1, phase, at);
    world().Step();
  }
  void Tap(Vector2 down, Vector2 up) {
    Touch(TouchPhase::Began, down);
    Touch(TouchPhase::Ended, up);
  }
  void Tap(Vector2 at) { Tap(at, at); }
};

TEST(UIDocumentTest, AClickTricklesDownThenBubblesThenClicksTheButton) {
  Clicks w;
  UIDocument* d = w.AddDocument();
  std::vector<std::string> order;
  // The returned handler outlives this call, so it copies the label pointer and refers to the
  // test's own list. An entry reads phase>listener:target; "down>root:close" is the root hearing,
  // on the way down, a click aimed at close.
  auto record = [&](const char* what) {
    return [&order, what](ClickEvent& e) {
      order.push_back(std::string(what) + ">" + e.currentTarget->name() + ":" + e.target->name());
    };
  };
  VisualElement& root = *d->rootVisualElement();
  VisualElement& header = DocumentWorld::Q(d, "header");
  VisualElement& close = DocumentWorld::Q(d, "close");
  root.RegisterCallback(record("up"));
  root.RegisterCallback(record("down"), TrickleDown::TrickleDown);
  header.RegisterCallback(record("up"));
  header.RegisterCallback(record("down"), TrickleDown::TrickleDown);
  close.RegisterCallback(record("up"));
  close.RegisterCallback(record("down"), TrickleDown::TrickleDown);
  // This signal is separate from the click callbacks and is expected after the last of them, once
  // the event has travelled back up to the root.
  close.clicked().Subscribe([&] { order.push_back("clicked"); });

  w.Tap(ScreenCentre(d, close));
  const std::vector<std::string> want = {"down>root:close", "down>header:close", "down>close:close", "up>close:close",
                                         "up>header:close", "up>root:close",     "clicked"};
  EXPECT_EQ(order, want);

  order.clear();
  // The press lands on close and the release on title, so the two ends disagree and neither the
  // callbacks nor the signal run.
  w.Tap(ScreenCentre(d, close), ScreenCentre(d, DocumentWorld::Q(d, "title")));
  EXPECT_TRUE(order.empty()) << "a release over another element clicks nothing";

  order.clear();
  // Registered after the recorder on the same element and phase. The recorder's
  // "down>header:close" is still logged, while close, the whole way up and the clicked signal are
  // cut off.
  const CallbackId stop = header.RegisterCallback([](ClickEvent& e) { e.StopPropagation(); }, TrickleDown::TrickleDown);
  w.Tap(ScreenCentre(d, close));
  EXPECT_EQ(order, (std::vector<std::string>{"down>root:close", "down>header:close"}));
  header.UnregisterCallback(stop);
}

// The button itself is left alone throughout: it counts as disabled because the footer around it
// starts out disabled, and enabling the footer is enough to bring it back.
TEST(UIDocumentTest, ADisabledContainerKeepsClicksFromWhatItHolds) {
  Clicks w;
  UIDocument* d = w.AddDocument();
  VisualElement& ok = DocumentWorld::Q(d, "ok");
  std::vector<std::string> seen;
  // Listening on the way down lets the root note the target and its state before the event gets to
  // the button.
  d->rootVisualElement()->RegisterCallback(
      [&](ClickEvent& e) { seen.push_back(e.target->name() + (e.target->enabledInHierarchy() ? "" : " disabled")); },
      TrickleDown::TrickleDown);
  int okListener = 0, okClicked = 0;
  ok.RegisterCallback([&](ClickEvent&) { ++okListener; });
  ok.clicked().Subscribe([&] { ++okClicked; });

  EXPECT_FALSE(ok.enabledInHierarchy());
  w.Tap(ScreenCentre(d, ok));
  EXPECT_EQ(seen, std::vector<std::string>{"ok disabled"}) << "the root still sees where the click went";
  EXPECT_EQ(okListener, 0);
  EXPECT_EQ(okClicked, 0);

  DocumentWorld::Q(d, "footer").SetEnabled(true);
  w.Tap(ScreenCentre(d, ok));
  EXPECT_EQ(okListener, 1);
  EXPECT_EQ(okClicked, 1);
}

TEST(UIDocumentTest, ShownDocumentsJoinTheHitProvidersAndLeaveThem) {
  DocumentWorld w;
  // The count is asked for without naming an engine, so the test compares with the value found at
  // the start and not with a fixed number.
  const std::size_t before = UIHitProviders::count();
  UIDocument* d = w.AddDocument();
  EXPECT_EQ(UIHitProviders::count(), before + 1);
  const Vector2 onTitle = ScreenCentre(d, DocumentWorld::Q(d, "title"));
  // Below the last block of the body only elements that ignore pointers lie.
  const Vector2 onNothing{540, 1920 - 1500};
  EXPECT_TRUE(UIHitTest::IsScreenPointOverUI(w.engine(), onTitle));
  // onNothing lies 1500 pixels below the top of a screen 1920 high, which is y 420 counted from
  // the bottom.
  EXPECT_FALSE(UIHitTest::IsScreenPointOverUI(w.engine(), onNothing)) << "the bare tree is no hit";

  DocumentWorld::Q(d, "title").style().visibility = Visibility::Hidden;
  // The inline change counts without a step in between, and the pick falls through to the parent
  // behind the title.
  EXPECT_EQ(d->PickAtScreen(onTitle), &DocumentWorld::Q(d, "header")) << "a hidden element is no hit";
  // Dropping the inline value hands visibility back to the sheet, so the later misses come from
  // switching the object off.
  DocumentWorld::Q(d, "title").style().visibility.reset();

  d->gameObject().SetActive(false);
  EXPECT_EQ(UIHitProviders::count(), before);
  EXPECT_FALSE(UIHitTest::IsScreenPointOverUI(w.engine(), onTitle));
  VisualElement* root = d->rootVisualElement();
  d->gameObject().SetActive(true);
  EXPECT_EQ(UIHitProviders::count(), before + 1);
  EXPECT_EQ(d->rootVisualElement(), root) << "a later enable keeps the tree";
  // Destruction is followed by a step before the count is read, unlike switching off, whose effect
  // is checked at once.
  w.engine().Destroy(&d->gameObject());
  w.world().Step();
  EXPECT_EQ(UIHitProviders::count(), before);
}

// Both documents use the same layout and sheet, so their close buttons lie at the same spot and
// the sorting order, 0 against 5, decides between them.
TEST(UIDocumentTest, TheHigherSortingOrderTakesTheClickAndCanvasesComeFirst) {
  Clicks w;
  UIDocument* low = w.AddDocument("fixture", "fixture", 0);
  UIDocument* high = w.AddDocument("fixture", "fixture", 5);
  int lowClicks = 0, highClicks = 0;
  DocumentWorld::Q(low, "close").clicked().Subscribe([&] { ++lowClicks; });
  DocumentWorld::Q(high, "close").clicked().Subscribe([&] { ++highClicks; });
  const Vector2 onClose = ScreenCentre(high, DocumentWorld::Q(high, "close"));
  w.Tap(onClose);
  EXPECT_EQ(highClicks, 1);
  EXPECT_EQ(lowClicks, 0);

  // A canvas image over the same spot takes the press; no document clicks.
  GameObject* canvasObject = w.engine().CreateObject("canvas");
  canvasObject->AddComponent<Canvas>();
  canvasObject->AddComponent<RectTransform>();
  GameObject* image = w.engine().CreateObject("image", &canvasObject->transform());
  // Anchors from corner to corner with no extra size stretch the image over the whole canvas, so
  // it covers the close button wherever that lies.
  image->AddComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
  image->GetComponent<RectTransform>()->sizeDelta = {};
  image->AddComponent<Image>();
  w.Tap(onClose);
  // Still 1 from the first tap: the second one reached neither document.
  EXPECT_EQ(highClicks, 1);
  EXPECT_EQ(lowClicks, 0);
}

TEST(UIDocumentTest, ABrokenSheetLeavesTheDocumentWithoutARootAndOneError) {
  DocumentWorld w;
  w.Write("ui/doc.json", kemu::test::ReadFile(DocumentWorld::FixtureFolder() + "/fixture.json"));
  w.Write("ui/doc.css", ".screen { width: 100%; }\n.bar {\n  heigth: 10px;\n}\n");
  // Capture starts before the document is added, because the error is logged while it is being
  // built.
  LogCapture log;
  UIDocument* d = w.AddDocument("ui/doc", "ui/doc");
  EXPECT_EQ(d->rootVisualElement(), nullptr);
  EXPECT_EQ(d->panel(), nullptr);
  EXPECT_EQ(log.count(LogLevel::Error, "ui/doc.css:3: unknown property \"heigth\""), 1) << log.lines().size();
  d->gameObject().SetActive(false);
  d->gameObject().SetActive(true);
  w.world().Step();
  EXPECT_EQ(log.count(LogLevel::Error, "heigth"), 1) << "refused once, not again at each enable";

  // A layout that cannot be found ends the same way as a broken sheet: no root, and one error
  // naming the path.
  UIDocument* missing = w.AddDocument("ui/none", "");
  EXPECT_EQ(missing->rootVisualElement(), nullptr);
  EXPECT_EQ(log.count(LogLevel::Error, "no layout at \"ui/none\""), 1);
}

}  // namespace
}  // namespace engine
