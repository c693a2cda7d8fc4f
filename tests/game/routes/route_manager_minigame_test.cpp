// The route with a real minigame launcher: a gated building waits for its
// minigame while the guide's queue and the watchdog wait for the minigame to
// close, and a route reset closes the minigame before the route's keys go.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/store/preference_store.h"
#include "game/dialogue/nubaro_dialogue_player.h"
#include "game/map/map_input_gate.h"
#include "game/minigames/minigame_music_bus.h"
#include "game/minigames/minigame_session_score.h"
#include "game/routes/minijuego_abierto.h"
#include "game/routes/route_guide_manager.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"
#include "tests/game/routes/route_manager_visits_fixture.h"

namespace kemu::test {
namespace {

struct MinigameRouteTest : VisitsFixture {
  // Building a opens the minigame; the route started towards it (its advance
  // forgotten); a's objective open and its minigame with it.
  RouteManager& OpenedAtA(std::shared_ptr<RouteDefinition> route) {
    RouteManager& m = Spawn(std::move(route), [](RouteManager& rm) { rm.exigirCercania = false; });
    AddLauncher(a);
    m.StartActiveRoute();
    w.Step();
    m.NotifyBuildingTapped(Slot(0));
    EXPECT_TRUE(MinigameSettled());
    EXPECT_TRUE(launcher->isOpen);
    advances.clear();
    return m;
  }
  bool Traced(int slot) const {
    return w.guide->IsRouteActive() && w.guide->targetBuilding.get() == &Slot(slot)->gameObject();
  }
};

// The minigame completes a's objective while it is open: the score reaches
// progress sync, and the guide's transition to b waits, two minutes and
// more, until the minigame has closed; the watchdog does not trace meanwhile.
TEST_F(MinigameRouteTest, TheGuideWaitsForTheOpenMinigameAndSpeaksOnceItCloses) {
  SignIn();
  b->introTransitionDialogue = MakeDialogue({"Ahora vamos al puerto"});
  RouteManager& m = OpenedAtA(w.Route("r", {a, b}));
  ASSERT_TRUE(m.IsGated(a));
  EXPECT_TRUE(visits.empty()) << "a gated building waits for its minigame";
  MinigameSessionScore::Add(120);
  m.CompleteCurrentBuildingObjective();
  ASSERT_EQ(visits.size(), 1u);
  ASSERT_NE(Queued(11), nullptr);
  EXPECT_EQ(Queued(11)->puntaje, 120);

  w.StepFor(125);
  EXPECT_FALSE(Speaking()) << "nothing is said over the minigame";
  EXPECT_TRUE(advances.empty()) << "nor does the watchdog trace the route";
  launcher->CloseCurrentMinigame();
  ASSERT_TRUE(MinigameSettled());
  ASSERT_TRUE(w.StepUntil([&] { return Speaking(); }, 40)) << "the queue outlives the minigame's scene";
  EXPECT_EQ(w.dialogue->currentDialogue(), b->introTransitionDialogue);
  EndDialogue();
  ASSERT_TRUE(w.StepUntil([&] { return !advances.empty(); }, 8));
  EXPECT_TRUE(Traced(1));
}

// The watchdog counts free screen only: a minigame open while it waits
// (here with a loading screen keeping the guide's queue from speaking)
// starts its six seconds again.
TEST_F(MinigameRouteTest, AnOpenMinigameStartsTheWatchdogsFreeTimeAgain) {
  static const int kLoadingScreen = 0;
  b->introTransitionDialogue = MakeDialogue({"Ahora vamos al puerto"});
  // Taken over the map scene: a plain owner's block ends with its scene.
  MapInputGate::Block(static_cast<const void*>(&kLoadingScreen), false);
  RouteManager& m = OpenedAtA(w.Route("r", {a, b, c}));
  NubaroDialoguePlayer::Ensure()->esperaMaximaCalma = 1000;
  m.CompleteCurrentBuildingObjective();
  w.StepFor(10);
  EXPECT_TRUE(advances.empty()) << "not while the minigame is open";
  launcher->CloseCurrentMinigame();
  ASSERT_TRUE(w.StepUntil([&] { return !launcher->isOpen; }, 80));
  w.StepFor(3);  // free seconds, and more while the next open fades out
  launcher->OpenMinigame(kMinigame, false, "");  // played again
  w.StepFor(3);
  launcher->CloseCurrentMinigame();
  ASSERT_TRUE(w.StepUntil([&] { return !launcher->isOpen; }, 80));
  w.StepFor(5.25);
  EXPECT_TRUE(advances.empty()) << "six free seconds have not passed since it closed";
  w.StepFor(1.5);
  EXPECT_EQ(advances, (std::vector<Advance>{{"b", 1, 3}}));
  EXPECT_TRUE(w.log.contains("[RouteManager] La transicion de Nubaro no trazo la ruta hacia 'b'"));
}

TEST_F(MinigameRouteTest, AResetClosesTheOpenMinigameBeforeTheRoutesKeysGo) {
  SignIn();
  RouteManager& m = Spawn(w.Route("r", {a, b}), [](RouteManager& rm) { rm.exigirCercania = false; });
  AddLauncher(b);
  m.StartActiveRoute();
  w.Step();
  m.NotifyBuildingTapped(Slot(0));  // a is not gated: visited at once
  const std::string visited = RouteManager::VisitedKey(m.CurrentRoute().get(), m.ModoAnclado(), a.get());
  ASSERT_TRUE(engine::Prefs::HasKey(visited));
  w.Step();
  m.NotifyBuildingTapped(Slot(1));
  ASSERT_TRUE(MinigameSettled());
  ASSERT_TRUE(launcher->isOpen);

  std::vector<bool> keptAtClose;
  MinigameMusicBus::OnDesvanecer().Subscribe([&](float) { keptAtClose.push_back(engine::Prefs::HasKey(visited)); });
  m.ResetActiveRoute();
  EXPECT_EQ(keptAtClose, std::vector<bool>{true}) << "the close starts before the visits are deleted";
  EXPECT_FALSE(engine::Prefs::HasKey(visited));
  ASSERT_TRUE(MinigameSettled());
  EXPECT_FALSE(launcher->isOpen);
  EXPECT_FALSE(MapInputGate::IsBlocked());
  EXPECT_EQ(m.CurrentBuildingIndex(), 0);
}

}  // namespace
}  // namespace kemu::test
