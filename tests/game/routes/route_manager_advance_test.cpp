// From one building to the next: the guide's transition, then the route;
// the closing dialogue, then completion; the watchdog when a transition
// does not lead to the route.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/store/preference_store.h"
#include "game/dialogue/nubaro_dialogue_player.h"
#include "game/map/map_input_gate.h"
#include "game/routes/minijuego_abierto.h"
#include "game/routes/route_guide_manager.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"
#include "tests/game/routes/route_manager_visits_fixture.h"

namespace kemu::test {
namespace {

// A screen over the map (a loading screen): the guide's queue waits for it to
// close, the watchdog does not.
const int kLoadingScreen = 0;

// Fixture for tapping through a route step by step. Advances are collected in a list that Started
// empties, so whatever a test finds there afterwards came from its own taps or from time passing.
struct AdvanceTest : VisitsFixture {
  // The route started towards its first building; what that raised is forgotten.
  RouteManager& Started(std::shared_ptr<RouteDefinition> route) {
    // With the nearness requirement off, a tap counts as a visit without the player being placed
    // beside the building.
    RouteManager& m = Spawn(std::move(route), [](RouteManager& rm) { rm.exigirCercania = false; });
    m.StartActiveRoute();
    w.Step();
    advances.clear();
    return m;
  }
  // Turns seconds into a number of frames, rounded down, and stops at the first advance. True
  // therefore means at some point within the time, not at its end.
  bool AdvancedWithin(double seconds) {
    return w.StepUntil([&] { return !advances.empty(); }, static_cast<int>(seconds / RouteGuideWorld::kDt));
  }
  // Both halves are needed: after a tap the guide already targets the next building while its
  // route is still inactive, so the target alone proves nothing.
  bool Traced(int slot) const {
    return w.guide->IsRouteActive() && w.guide->targetBuilding.get() == &Slot(slot)->gameObject();
  }
};

TEST_F(AdvanceTest, TheGuideSaysTheNextBuildingsTransitionBeforeTheRouteIsTraced) {
  b->introTransitionDialogue = MakeDialogue({"Ahora vamos al puerto"});
  RouteManager& m = Started(w.Route("r", {a, b}));
  m.NotifyBuildingTapped(Slot(0));
  EXPECT_EQ(w.guide->targetBuilding.get(), &Slot(1)->gameObject()) << "pointed at the next building at once";
  EXPECT_FALSE(w.guide->IsRouteActive());
  ASSERT_TRUE(w.StepUntil([&] { return Speaking(); }, 40));
  EXPECT_EQ(w.dialogue->currentDialogue(), b->introTransitionDialogue);
  EXPECT_TRUE(advances.empty()) << "the route waits for the transition";
  EndDialogue();
  ASSERT_TRUE(AdvancedWithin(1));
  // The id, the zero-based index and the number of buildings: b is at index 1 of 2.
  EXPECT_EQ(advances, (std::vector<Advance>{{"b", 1, 2}}));
  EXPECT_TRUE(Traced(1));
}

// The transition of b mentions the fountain, which was never spawned because its anchor is not
// ready. The route must then go from a straight to b in silence, and the advance counts 2
// buildings, not the 3 defined.
TEST_F(AdvanceTest, NoTransitionNamesABuildingTheAnchoredPlacementSkipped) {
  b->introTransitionDialogue = MakeDialogue({"Ya viste la fuente; ahora, el puerto"});
  auto unanchored = w.BuildingNear("fuente", 60, 60);
  unanchored->anclajeRealListo = false;
  RouteManager& m = Started(w.Route("r", {a, unanchored, b}));
  ASSERT_EQ(m.spawnedBuildings().size(), 2u);
  m.NotifyBuildingTapped(Slot(0));
  ASSERT_TRUE(AdvancedWithin(1));
  EXPECT_EQ(advances, (std::vector<Advance>{{"b", 1, 2}}));
  EXPECT_FALSE(Speaking());
  // The player may not exist at all when nothing was queued, so null passes as well as an idle
  // one.
  const NubaroDialoguePlayer* guide = NubaroDialoguePlayer::Instance();
  EXPECT_TRUE(guide == nullptr || !guide->EstaHablando());
}

TEST_F(AdvanceTest, TheRouteCompletesOnlyAfterTheClosingDialogue) {
  auto route = w.Route("r", {a});
  route->closingDialogue = MakeDialogue({"Fin de la ruta"});
  RouteManager& m = Started(route);
  ASSERT_TRUE(engine::Prefs::HasKey(RouteManager::ClaveGuiaActiva()));
  m.NotifyBuildingTapped(Slot(0));
  // The tap on the last building marks the route completed and removes the active guide key at
  // once; only the completion event, counted in completed, waits for the dialogue to end.
  EXPECT_TRUE(m.IsRouteCompleted());
  EXPECT_FALSE(engine::Prefs::HasKey(RouteManager::ClaveGuiaActiva()));
  EXPECT_FALSE(w.guide->IsRouteActive());
  ASSERT_TRUE(w.StepUntil([&] { return Speaking(); }, 40));
  EXPECT_EQ(w.dialogue->currentDialogue(), route->closingDialogue);
  EXPECT_EQ(completed, 0);
  EndDialogue();
  ASSERT_TRUE(w.StepUntil([&] { return completed > 0; }, 8));
  EXPECT_EQ(completed, 1);
}

TEST_F(AdvanceTest, TheWatchdogTracesTheRouteAfterSixSecondsOfFreeScreenAndOnlyOnce) {
  b->introTransitionDialogue = MakeDialogue({"Ahora vamos al puerto"});
  RouteManager& m = Started(w.Route("r", {a, b}));
  // Holding the gate keeps the guide's queue silent, so an advance during the block can only come
  // from the watchdog.
  MapInputGate::Block(static_cast<const void*>(&kLoadingScreen), false);
  m.NotifyBuildingTapped(Slot(0));
  w.StepFor(5.5);
  EXPECT_TRUE(advances.empty());
  // 5.5 + 0.75 = 6.25 s, just past the six-second limit, while the check before it falls just
  // short.
  w.StepFor(0.75);
  EXPECT_EQ(advances, (std::vector<Advance>{{"b", 1, 2}}));
  EXPECT_TRUE(Traced(1));
  EXPECT_TRUE(w.log.contains("[RouteManager] La transicion de Nubaro no trazo la ruta hacia 'b' en 6 s con la "
                             "pantalla libre: se traza ahora."));

  // The queue says the transition once the screen closes; its continuation
  // finds the route traced and asks for no second one.
  MapInputGate::Unblock(static_cast<const void*>(&kLoadingScreen));
  ASSERT_TRUE(w.StepUntil([&] { return Speaking(); }, 40));
  EXPECT_EQ(w.dialogue->currentDialogue(), b->introTransitionDialogue);
  EndDialogue();
  // Leaves time for the dialogue's continuation to run; a second trace would show up as a second
  // advance.
  w.StepFor(2);
  EXPECT_EQ(advances.size(), 1u) << "one route asked for";
  EXPECT_TRUE(Traced(1));
}

TEST_F(AdvanceTest, ADialogueOrAMinigameStartsTheWatchdogsFreeTimeAgain) {
  bool minigameOpen = false;
  // The lambda reads the local flag by reference, so a case opens or closes the minigame just by
  // setting it.
  MinijuegoAbierto::Get().lanzadorAbierto = [&] { return minigameOpen; };
  b->introTransitionDialogue = MakeDialogue({"Ahora vamos al puerto"});
  c->introTransitionDialogue = MakeDialogue({"Ahora vamos al fuerte"});
  RouteManager& m = Started(w.Route("r", {a, b, c}));
  NubaroDialoguePlayer::Ensure()->esperaMaximaCalma = 1000;  // the queue never speaks over the screen
  // Without auto-advance the interrupting dialogue stays up for its whole 3 s, until the case ends
  // it.
  w.dialogue->autoAdvanceEnabled = false;
  MapInputGate::Block(static_cast<const void*>(&kLoadingScreen), false);
  const struct {
    const char* what;
    std::function<void(bool)> busy;
  } cases[] = {
      {"a dialogue", [&](bool on) { on ? void(w.dialogue->StartDialogue(MakeDialogue({"Otra cosa"}, "Amaru")))
                                       : w.dialogue->ForceEndDialogue(); }},
      {"a minigame", [&](bool on) { minigameOpen = on; }},
  };
  // The second case continues from the first: slot 0 leads to b at index 1, then slot 1 leads to c
  // at index 2. Clearing the advances keeps each count at one.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].what);
    advances.clear();
    m.NotifyBuildingTapped(Slot(i));
    w.StepFor(4);
    cases[i].busy(true);
    w.StepFor(3);
    cases[i].busy(false);
    w.StepFor(5.25);  // 12.25 s after the visit, 5.25 s of them free since the screen was busy
    // This tells a restart from a pause: had the watchdog merely paused, 4 + 5.25 = 9.25 free
    // seconds would already have traced the route.
    EXPECT_TRUE(advances.empty());
    // Now 5.25 + 1.5 = 6.75 s have been free without a break, enough for the watchdog.
    w.StepFor(1.5);
    ASSERT_EQ(advances.size(), 1u);
    EXPECT_EQ(advances[0].index, i + 1);
  }
}

}  // namespace
}  // namespace kemu::test
