/*
 * Runs the fade overlay shown around minigames inside a stepped test world and checks what a
 * player would see and be able to tap. A host component in an empty scene starts the fade
 * routines, each step of the world moves them on, and the tests read the result from the overlay's
 * canvas group. The overlay is created by the first fade, so the runner and its group can be read
 * only after one has started. Frame counts, tap blocking, the loss of the host and the loss of the
 * overlay are covered in turn.
 */
#include "game/minigames/minigame_transition.h"

#include <gtest/gtest.h>

#include <utility>

#include "engine/scene/engine.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/canvas_group.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/ui_hit_test.h"
#include "game/minigames/minigame_transition_runner.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using T = MinigameTransition;

struct MinigameTransitionTest : ::testing::Test {
  test::TestWorld w;
  engine::Component* host = nullptr;  // the launcher that asks for fades, in the open scene
  // Raised by the map button's click handler, so it counts the taps that really got through to the
  // map.
  int taps = 0;

  void SetUp() override {
    w.engine().scenes().registry().Register("Mapa", [](engine::Engine&, engine::Scene&) {});
    w.engine().Boot("Mapa");
    host = w.engine().CreateObject("Lanzador")->AddComponent<engine::Component>();
  }
  // Dereferences the runner, so a fade must have started and the overlay must still exist.
  engine::CanvasGroup& Grupo() { return *T::Runner()->grupo(); }
  // Runs a fade from the host, stepping `dt` until it ends; returns the
  // frames whose step moved the overlay, the calling frame included.
  int Fade(engine::Routine fade, double dt) {
    // Before the first fade there is no group to read, and 0 stands for the clear state in which a
    // new overlay starts.
    float before = T::Runner() ? Grupo().alpha : 0.0f;
    engine::RoutineHandle h = host->StartRoutine(std::move(fade));
    int frames = 0;
    // The bound of 200 frames ends the loop even if the routine never finishes.
    for (int i = 0; i < 200; ++i) {
      // The comparison comes before the running check, so the move that ends the fade is counted
      // too. The first pass sees what StartRoutine already moved, before any step here.
      if (Grupo().alpha != before) ++frames;
      before = Grupo().alpha;
      if (!h.IsRunning()) break;
      w.Step(dt);
    }
    return frames;
  }
  // A full-screen button on the map's own canvas, below the overlay.
  void AddMapButton() {
    engine::GameObject* root = w.engine().CreateObject("MapaCanvas");
    root->AddComponent<engine::Canvas>()->receivesPointerHits = true;
    root->AddComponent<engine::RectTransform>();
    engine::GameObject* b = w.engine().CreateObject("Boton", &root->transform());
    // The button fills its canvas so that the fixed point used by TapReachesMap() lands on it.
    b->AddComponent<engine::RectTransform>()->StretchToParent();
    b->AddComponent<engine::Image>()->raycastTarget = true;
    b->AddComponent<engine::Button>()->onClick.Subscribe([this] { ++taps; });
  }
  // Sends a real tap, so a true result also raises taps through the button's handler.
  bool TapReachesMap() { return engine::UIHitTest::Tap(w.engine(), {40, 40}); }
};

TEST_F(MinigameTransitionTest, FadeInAtStartUpBuildsTheOverlayOnceAndLeavesItClear) {
  w.Step();
  EXPECT_EQ(T::Runner(), nullptr) << "nothing before the first fade";
  // No step is needed before the checks below: the overlay exists as soon as StartRoutine returns.
  engine::RoutineHandle h = host->StartRoutine(T::FadeIn());
  MinigameTransitionRunner* runner = T::Runner();
  ASSERT_NE(runner, nullptr);
  engine::GameObject& root = runner->gameObject();
  EXPECT_EQ(root.name(), "MinigameTransition");
  EXPECT_TRUE(root.scene()->isPersistent());
  const auto* canvas = root.GetComponent<engine::Canvas>();
  // This is above the 1000 expected of the minigame chrome's canvas, which places the fade over
  // it.
  EXPECT_EQ(canvas->sortingOrder, 1500);
  EXPECT_TRUE(canvas->receivesPointerHits);
  const auto* scaler = root.GetComponent<engine::CanvasScaler>();
  EXPECT_EQ(scaler->uiScaleMode, engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  EXPECT_EQ(scaler->referenceResolution.x, 1080);
  EXPECT_EQ(scaler->referenceResolution.y, 1920);
  EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 0.5f);
  ASSERT_EQ(root.transform().children().size(), 1u);
  engine::GameObject& fundido = root.transform().children()[0]->gameObject();
  EXPECT_EQ(fundido.name(), "Fundido");
  const auto* rt = fundido.GetComponent<engine::RectTransform>();
  EXPECT_EQ(rt->anchorMin.x, 0);
  EXPECT_EQ(rt->anchorMax.y, 1);
  EXPECT_EQ(rt->sizeDelta.x, 0);
  const auto* img = fundido.GetComponent<engine::Image>();
  EXPECT_EQ(img->color.r, T::ColorFundido.r);
  // The image itself stays opaque; the fade shows through the group's alpha, which is what the
  // other tests read.
  EXPECT_EQ(img->color.a, 1);

  ASSERT_TRUE(w.StepUntil([&] { return !h.IsRunning(); }, 100));
  EXPECT_EQ(Grupo().alpha, 0);
  EXPECT_FALSE(Grupo().blocksRaycasts);
  EXPECT_FALSE(Grupo().interactable);
  host->StartRoutine(T::FadeOut());
  EXPECT_EQ(T::Runner(), runner) << "built once";
  EXPECT_EQ(w.engine().FindObjectsOfType<MinigameTransitionRunner>().size(), 1u);
}

// A frame's step is capped at 1/30 s, so slow frames stretch a fade to nine
// frames or more instead of skipping it.
TEST_F(MinigameTransitionTest, FadeFrameCountsFollowTheCappedStep) {
  struct Case {
    const char* what;
    double dt;
    int frames;
  };
  // 17 steps of 1/60 s span about 0.283 s and 9 steps of 1/30 s span 0.3 s. A 0.5 s step counts as
  // 1/30 s, so the last case also needs 9 frames instead of finishing in one.
  for (const Case c : {Case{"60 fps", 1.0 / 60.0, 17}, Case{"30 fps", 1.0 / 30.0, 9}, Case{"hitches", 0.5, 9}}) {
    SCOPED_TRACE(c.what);
    w.Step(c.dt);  // the calling frame's step is this one
    EXPECT_EQ(Fade(T::FadeOut(), c.dt), c.frames);
    EXPECT_EQ(Grupo().alpha, 1);
    EXPECT_TRUE(Grupo().blocksRaycasts);
    // The way back waits for smooth frames before it moves.
    const double smooth = 1.0 / 60.0;
    EXPECT_EQ(Fade(T::FadeIn(), smooth), 17);
    EXPECT_EQ(Grupo().alpha, 0);
    EXPECT_FALSE(Grupo().blocksRaycasts);
  }
}

TEST_F(MinigameTransitionTest, TapsAreBlockedFromTheFadeOutUntilTheFadeInEnds) {
  AddMapButton();
  w.Step();
  ASSERT_TRUE(TapReachesMap());
  engine::RoutineHandle out = host->StartRoutine(T::FadeOut());
  EXPECT_FALSE(TapReachesMap()) << "blocked from the first step";
  ASSERT_TRUE(w.StepUntil([&] { return !out.IsRunning(); }, 100));
  // The fade-out has already ended; these idle frames show that the overlay keeps blocking until a
  // fade-in is asked for.
  w.StepFrames(30);
  EXPECT_FALSE(TapReachesMap()) << "opaque and blocking until faded in";
  engine::RoutineHandle in = host->StartRoutine(T::FadeIn());
  w.StepFrames(8);
  EXPECT_GT(Grupo().alpha, 0);
  EXPECT_FALSE(TapReachesMap());
  ASSERT_TRUE(w.StepUntil([&] { return !in.IsRunning(); }, 100));
  EXPECT_TRUE(TapReachesMap());
  // Only the taps before the fade-out and after the fade-in count; the three made in between left
  // the counter alone.
  EXPECT_EQ(taps, 2);
}

TEST_F(MinigameTransitionTest, AFadeOutlivesTheObjectThatAskedForIt) {
  host->StartRoutine(T::FadeOut());
  // The host goes before the world has stepped once, so the rest of the fade has to run on
  // something that does not die with it.
  w.engine().Destroy(&host->gameObject());
  w.StepFrames(20);
  EXPECT_EQ(Grupo().alpha, 1);
}

TEST_F(MinigameTransitionTest, AFadeRebuildsADestroyedOverlay) {
  host->StartRoutine(T::FadeOut());
  w.StepFrames(20);
  w.engine().Destroy(&T::Runner()->gameObject());
  // Runner() is asked again only after this step, which lets the destruction complete.
  w.Step();
  ASSERT_EQ(T::Runner(), nullptr);
  engine::RoutineHandle in = host->StartRoutine(T::FadeIn());
  ASSERT_NE(T::Runner(), nullptr);
  // The destroyed overlay was opaque, but its alpha is not carried over, and the fade-in must
  // still end normally from a clear start.
  EXPECT_EQ(Grupo().alpha, 0) << "a new overlay starts clear";
  ASSERT_TRUE(w.StepUntil([&] { return !in.IsRunning(); }, 100));
  EXPECT_FALSE(Grupo().blocksRaycasts);
}

}  // namespace
}  // namespace kemu
