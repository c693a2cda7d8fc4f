/*
 * Checks the static gate that decides whether input reaches the map world and whether the HUD
 * hides. The tests take blocks for several kinds of owner, let owners or scenes end, and read the
 * answers back; others time the suppression of world taps, the tap check over UI and the link to
 * dialogues. The gate is called through static functions, so tests share no handle to it, only a
 * fresh world and log capture from the fixture. Releases that depend on destruction, scene loads
 * or deadlines show only after the world has stepped.
 */
#include "game/map/map_input_gate.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "game/dialogue/dialogue_manager.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using engine::LogLevel;

const char* const kOrphan = "[MapInputGate] Se descarto un bloqueo huerfano";

// The log is declared before the world, so it is constructed first and destroyed last and is there
// for the world's whole life.
struct MapInputGateTest : ::testing::Test {
  engine::LogCapture log;
  test::TestWorld w;
  // Returns an engine component on a new object of its own. The gate can notice the destruction of
  // such an owner, unlike that of the plain structs used further down.
  engine::Component* MakeOwner(const char* name) {
    return w.engine().CreateObject(name)->AddComponent<engine::Component>();
  }
};

TEST_F(MapInputGateTest, BlockSequences) {
  auto* menu = MakeOwner("Menu");
  auto* loading = MakeOwner("Loading");
  MapInputGate::Block(menu, false);
  MapInputGate::Block(menu, true);  // same owner: one block, latest flag
  EXPECT_TRUE(MapInputGate::BlocksHud());
  MapInputGate::Block(loading, false);
  // One Unblock is enough after two Block calls: blocks are kept per owner, not counted. What
  // remains is the block of loading, taken with false, so the map stays blocked while BlocksHud
  // turns false.
  MapInputGate::Unblock(menu);
  EXPECT_TRUE(MapInputGate::IsBlocked());
  EXPECT_FALSE(MapInputGate::IsBlockedBy(menu));
  EXPECT_TRUE(MapInputGate::IsBlockedBy(loading));
  EXPECT_FALSE(MapInputGate::BlocksHud());
  MapInputGate::Unblock(loading);
  MapInputGate::Unblock(loading);  // no block: ignored
  EXPECT_FALSE(MapInputGate::IsBlocked());

  // A null owner is refused with an error, and no block is left that nobody could release.
  MapInputGate::Block(nullptr, true);
  EXPECT_EQ(log.count(LogLevel::Error, "[MapInputGate] Block sin dueno: pasa 'this'."), 1);
  EXPECT_FALSE(MapInputGate::IsBlocked());
}

TEST_F(MapInputGateTest, DestroyedOwnersArePurgedWithOneWarning) {
  auto* screen = MakeOwner("Notice");
  engine::GameObject* modal = w.engine().CreateObject("Modal");
  MapInputGate::Block(screen, true);
  MapInputGate::Block(modal, false);
  // One owner is a component that goes with its object, the other is a game object itself; both
  // kinds must be purged.
  w.engine().Destroy(&screen->gameObject());
  w.engine().Destroy(modal);
  EXPECT_TRUE(MapInputGate::IsBlocked());  // destruction takes effect at the end of the frame
  w.Step();
  EXPECT_FALSE(MapInputGate::IsBlocked());
  EXPECT_FALSE(MapInputGate::BlocksHud());
  EXPECT_EQ(log.count(LogLevel::Warning, kOrphan), 2);  // one per owner, once
}

// A plain owner (the description of an open minigame) cannot be watched; its
// block ends with the scene it was taken in rather than living on.
TEST_F(MapInputGateTest, PlainOwnersBlockEndsWithItsScene) {
  auto& scenes = w.engine().scenes();
  scenes.registry().Register("GeoLocalization", [](engine::Engine&, engine::Scene&) {});
  scenes.registry().Register("MainMenu", [](engine::Engine&, engine::Scene&) {});
  w.engine().Boot("GeoLocalization");
  // The struct lives on the stack until the test ends, so its block can't be released by its own
  // lifetime, only by the scene change.
  struct MinigameInfo {
    int id = 3;
  } info;
  MapInputGate::Block(&info, true);
  w.StepFrames(5);
  EXPECT_TRUE(MapInputGate::IsBlockedBy(&info));  // plain owners are never purged while their scene lives
  scenes.LoadSceneAsync("MainMenu");
  w.StepFrames(3);
  EXPECT_FALSE(MapInputGate::IsBlocked());
  EXPECT_EQ(log.count(LogLevel::Warning, kOrphan), 1);
}

// Taken before any scene is active (a start hook, a loading screen), a plain
// owner's block has no scene to end with: it lasts until unblocked.
TEST_F(MapInputGateTest, PlainOwnersBlockTakenWithoutASceneLastsUntilUnblocked) {
  auto& scenes = w.engine().scenes();
  scenes.registry().Register("GeoLocalization", [](engine::Engine&, engine::Scene&) {});
  scenes.registry().Register("MainMenu", [](engine::Engine&, engine::Scene&) {});
  // The case depends on this: with a scene already active, the block would be tied to it and end
  // with it.
  ASSERT_EQ(scenes.activeScene(), nullptr);
  struct Arranque {
    int paso = 1;
  } arranque;
  MapInputGate::Block(&arranque, false);
  w.engine().Boot("GeoLocalization");
  scenes.LoadSceneAsync("MainMenu");
  w.StepFrames(5);
  EXPECT_TRUE(MapInputGate::IsBlockedBy(&arranque)) << "no scene ending releases it";
  MapInputGate::Unblock(&arranque);
  EXPECT_FALSE(MapInputGate::IsBlocked());
  EXPECT_EQ(log.count(LogLevel::Warning, kOrphan), 0);
}

TEST_F(MapInputGateTest, SuppressionFrames) {
  struct Case {
    const char* name;
    std::vector<float> calls;
    // Frame count at 1/60 s: 0.15 s is 9 frames, the ninth landing on the deadline and still
    // suppressed, the tenth past it. For 0 s the frame rule alone gives 2.
    int suppressedFrames;  // frames after the call that are still suppressed, at 60 fps
  };
  const Case cases[] = {
      {"0 s: this frame and the next two", {0}, 2},
      {"-1 behaves as 0", {-1}, 2},
      {"0.15 s", {0.15f}, 9},
      {"0.15 then 0.05 keeps the later deadline", {0.15f, 0.05f}, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w.Step();
    for (float s : c.calls) MapInputGate::SuppressWorldTaps(s);
    EXPECT_TRUE(MapInputGate::IsWorldTapSuppressed());
    int frames = 0;
    // The cap ends the loop if suppression never lifts. The break comes before the increment, so
    // only suppressed frames are counted.
    while (frames < 100) {
      w.Step(1.0 / 60.0);
      if (!MapInputGate::IsWorldTapSuppressed()) break;
      ++frames;
    }
    EXPECT_EQ(frames, c.suppressedFrames);
  }
  // A long frame does not cut the frame rule short.
  MapInputGate::SuppressWorldTaps(0);
  // Two seconds pass any time deadline, yet only one of the two following frames has gone by.
  w.Step(2.0);
  EXPECT_TRUE(MapInputGate::IsWorldTapSuppressed());
}

TEST_F(MapInputGateTest, ShouldSuppressWorldTapOverUIBlocksOrSuppression) {
  w.engine().device().SetScreenSize(1000, 2000);
  auto* canvasObj = w.engine().CreateObject("Canvas");
  canvasObj->AddComponent<engine::Canvas>();
  canvasObj->AddComponent<engine::RectTransform>();
  auto* button = w.engine().CreateObject("Button", &canvasObj->transform());
  auto* rt = button->AddComponent<engine::RectTransform>();
  // With a zero size delta the button fills its anchors: the full width and a tenth of the 2000 px
  // height, 200 px. The point at y 100 is on it, the one at y 1000 is not.
  rt->SetAnchors({0, 0}, {1, 0.1f});
  rt->sizeDelta = {};
  button->AddComponent<engine::Image>();
  w.Step(1.0);
  EXPECT_TRUE(MapInputGate::ShouldSuppressWorldTap({500, 100}));
  EXPECT_FALSE(MapInputGate::ShouldSuppressWorldTap({500, 1000}));
  auto* menu = MakeOwner("Menu");
  // The same free point is now refused because of the block alone; after Unblock, because of the
  // timed suppression alone.
  MapInputGate::Block(menu, false);
  EXPECT_TRUE(MapInputGate::ShouldSuppressWorldTap({500, 1000}));
  MapInputGate::Unblock(menu);
  MapInputGate::SuppressWorldTaps(0.15f);
  EXPECT_TRUE(MapInputGate::ShouldSuppressWorldTap({500, 1000}));
}

TEST_F(MapInputGateTest, DialogueHidesTheLowerHudOnly) {
  auto* manager = w.engine().CreateObject("DialogueManager")->AddComponent<DialogueManager>();
  manager->StartDialogue(test::MakeDialogue({"hola"}));
  EXPECT_TRUE(MapInputGate::HudShouldHide());
  EXPECT_FALSE(MapInputGate::TopHudShouldHide());
  EXPECT_FALSE(MapInputGate::IsBlocked());
  manager->ForceEndDialogue();
  bool framing = true;
  // The dialogue has ended, so only the probe can make the next check true. The probe holds a
  // local by reference and must be unset before the test returns.
  MapInputGate::SetFramingProbe([&] { return framing; });
  EXPECT_TRUE(MapInputGate::DialogoOAcercamiento());
  MapInputGate::SetFramingProbe(nullptr);  // unset: never framing
  EXPECT_FALSE(MapInputGate::HudShouldHide());
}

}  // namespace
}  // namespace kemu
