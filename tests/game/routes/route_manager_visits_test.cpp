// Taps on route buildings, the gates they pass and the visits they make.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/store/preference_store.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "game/core/ui_strings.h"
#include "game/dialogue/interactive_dialogue.h"
#include "game/dialogue/tap_to_open_dialogue.h"
#include "game/minigames/minigame_session_score.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"
#include "tests/game/routes/route_manager_visits_fixture.h"

namespace kemu::test {
namespace {

using VisitsTest = VisitsFixture;

// ---- taps ----------------------------------------------------------------------------------

TEST_F(VisitsTest, OnlyAShortStillTapOnABuildingReachesIt) {
  Spawn(w.Route("r", {a, b}));  // not started: a tap makes the host say the start gate's line
  // Slot 0 is aimed at for the whole table, so the one thing that decides a case is how the touch
  // was made.
  AimAt(*Slot(0));
  engine::GameObject* panel = w.world.engine().CreateObject("Panel");
  panel->AddComponent<engine::Canvas>();
  panel->AddComponent<engine::RectTransform>();
  panel->AddComponent<engine::Image>();
  panel->SetActive(false);
  // The defaults describe a plain tap, so a row names just what it changes. Rows come in pairs
  // around a limit: 24 px still counts as still and 25 px does not, 0.4 s is still short and 0.41
  // s is too long.
  struct Case {
    const char* what;
    float moved = 0;
    double seconds = 0.1;
    bool overInterface = false;  // at the press only
    bool tap = true;
  };
  const Case cases[] = {
      {"a tap"},
      {"moved 24 px", 24},
      {"moved 25 px", 25, 0.1, false, false},
      {"held 0.4 s", 0, 0.4},
      {"held 0.41 s", 0, 0.41, false, false},
      {"pressed over the interface", 0, 0.1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel->SetActive(c.overInterface);
    input->InjectTouch(1, engine::TouchPhase::Began, kAimed);
    w.Step(0.01);
    // The panel is gone again before the release. If the tap is refused in the last row, it is
    // because of where the press began, as nothing covers the building when the finger lifts.
    panel->SetActive(false);
    input->InjectTouch(1, engine::TouchPhase::Ended, kAimed + engine::Vector2{c.moved, 0});
    // The release is queued first and then the step advances by the row's seconds, so this step's
    // length is the time the finger was held after the press was handled.
    w.Step(c.seconds);
    EXPECT_EQ(SpokenKey(), c.tap ? "ruta.gate_iniciar_hablado" : "");
    // The spoken gate has to end here, because a tap during a dialogue reaches no building and the
    // next row would then fail for the wrong reason.
    EndDialogue();
  }
}

TEST_F(VisitsTest, APressMadeDuringADialogueIsForgottenAndTapsWaitForItsEnd) {
  Spawn(w.Route("r", {a, b}));
  AimAt(*Slot(0));
  const auto other = MakeDialogue({"Otra cosa"}, "Amaru");
  w.dialogue->StartDialogue(other);
  // The press lands while the dialogue runs and the release comes after it was forced to end. The
  // touch is short and still, so by its shape alone it would count as a tap; it must be dropped
  // because of when it began.
  input->InjectTouch(1, engine::TouchPhase::Began, kAimed);
  w.Step(0.01);
  w.dialogue->ForceEndDialogue();
  input->InjectTouch(1, engine::TouchPhase::Ended, kAimed);
  w.Step(0.1);
  EXPECT_FALSE(Speaking()) << "the press belonged to the dialogue";

  // The second half keeps the dialogue open for press and release alike. Comparing with the very
  // object that was started shows that no gate line replaced it.
  w.dialogue->StartDialogue(other);
  Touch(0, 0.1);
  EXPECT_EQ(w.dialogue->currentDialogue(), other) << "a tap during a dialogue reaches no building";
}

TEST_F(VisitsTest, ATapToTalkCharacterGatedByTheRouteLeavesItsTapToTheRouteManager) {
  Spawn(w.Route("r", {a, b}));
  engine::GameObject* npc = w.world.engine().CreateObject("Vendedora");
  // The character stands 40 units in front of building b, and the camera is then placed another 40
  // back and 30 up, looking at the character. The tap therefore meets the character's collider
  // before the building.
  npc->transform().SetPosition(BodyCentre(*Slot(1)) + engine::Vector3{0, 0, -40});
  npc->AddComponent<engine::BoxCollider>()->size = {4, 4, 4};
  npc->AddComponent<InteractiveDialogue>()->dialogueData = MakeDialogue({"Fruta fresca"}, "Vendedora");
  npc->AddComponent<TapToOpenDialogue>()->gateByActiveRoute = true;
  AimAt(*Slot(1));
  camera->transform().SetPosition(npc->transform().position() + engine::Vector3{0, 30, -40});
  camera->transform().LookAt(npc->transform().position());
  Touch(0, 0.1);
  // Had the character opened its own dialogue, the line would be "Fruta fresca" and not this key.
  // The gate key shows that the tap went through the route manager, which refuses it before the
  // route starts.
  EXPECT_EQ(SpokenKey(), "ruta.gate_iniciar_hablado") << "the route is not started";
}

// ---- gates ---------------------------------------------------------------------------------

TEST_F(VisitsTest, EachGateIsSpokenByTheTappedBuildingsHost) {
  // A building with a dialogue of its own lends that dialogue's character name to its gates. The
  // others speak under their building id, with a localisation key such as "edificio.c"; for Luna
  // that key is empty.
  b->dialogue = MakeDialogue({"Soy la guardiana"}, "Luna");
  RouteManager& m = Spawn(w.Route("r", {a, b, c}));
  struct Case {
    const char* what;
    std::function<void()> tap;
    const char* key;
    std::vector<std::string> args;
    std::string speaker, speakerKey;
  };
  // The rows share one route manager and must keep this order. The first two need a route that has
  // not started, the next two a started one whose turn is a's, and the last an avatar that has
  // walked away.
  const Case cases[] = {
      {"before the start", [&] { m.NotifyBuildingTapped(Slot(0)); }, "ruta.gate_iniciar_hablado", {}, "a",
       "edificio.a"},
      {"before the start, through a tap-to-talk character", [&] { m.HandleGatedTap(&Slot(2)->gameObject()); },
       "ruta.gate_iniciar_hablado", {}, "c", "edificio.c"},
      {"not its turn, a named character speaks", [&] { m.NotifyBuildingTapped(Slot(1)); }, "ruta.gate_turno_hablado",
       {"a"}, "Luna", ""},
      {"not its turn", [&] { m.NotifyBuildingTapped(Slot(2)); }, "ruta.gate_turno_hablado", {"a"}, "c", "edificio.c"},
      {"too far", [&] { m.NotifyBuildingTapped(Slot(0)); }, "ruta.gate_lejos_hablado", {}, "a", "edificio.a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts the route on reaching the first turn row; the check on the started event keeps the
    // second turn row from starting it again. The avatar moves 80 m off just before the last row,
    // where a is tapped in its turn and distance alone stops it.
    if (std::string(c.key) == "ruta.gate_turno_hablado" && !m.routeStartedEventFired()) m.StartActiveRoute();
    if (std::string(c.key) == "ruta.gate_lejos_hablado") w.MoveAvatar(OffsetMeters({w.kPlayerLat, w.kPlayerLon}, -80, 0));
    c.tap();
    ASSERT_TRUE(Line());
    EXPECT_EQ(Line()->textKey, c.key);
    EXPECT_EQ(Line()->textArgs, c.args);
    EXPECT_EQ(w.dialogue->currentDialogue()->characterName, c.speaker);
    EXPECT_EQ(w.dialogue->currentDialogue()->characterNameKey, c.speakerKey);
    // Keeps a reference to the dialogue now running, so that the repeated tap can be checked by
    // identity. A gate spoken anew with the same text would be another object and would fail.
    const CharacterDialogueRef spoken = w.dialogue->currentDialogue();
    c.tap();
    EXPECT_EQ(w.dialogue->currentDialogue(), spoken) << "no gate while a dialogue runs";
    EndDialogue();
  }
  EXPECT_TRUE(objectivesReady.empty());
}

TEST_F(VisitsTest, WithNobodyToSpeakTheGatesAreLoggedAsNotices) {
  RouteManager& m = Spawn(w.Route("r", {a, b}));
  // Without a dialogue manager no host can speak, and the route manager falls back to the "_modal"
  // texts in the log. The fixture's pointer is cleared as well, since its object is being
  // destroyed.
  w.world.engine().Destroy(&w.dialogue->gameObject());
  w.dialogue = nullptr;
  w.Step();
  // Before the start the two entry points give different notices here: a tap through a character
  // logs "gate_activa_modal", a tap on the building "gate_iniciar_modal". When a host can speak,
  // both use the same line.
  m.HandleGatedTap(&Slot(0)->gameObject());
  m.NotifyBuildingTapped(Slot(0));
  m.StartActiveRoute();
  m.NotifyBuildingTapped(Slot(1));
  w.MoveAvatar(OffsetMeters({w.kPlayerLat, w.kPlayerLon}, -80, 0));
  m.NotifyBuildingTapped(Slot(0));
  std::vector<std::string> notices;
  // Keeps just the route manager's own warnings, in the order they were logged. The whole list is
  // compared, so a missing, repeated or extra notice fails.
  for (const engine::LogLine& line : w.log.lines())
    if (line.level == engine::LogLevel::Warning && line.text.starts_with("[RouteManager] ")) notices.push_back(line.text);
  const std::vector<std::string> expected = {
      "[RouteManager] " + UIStrings::Format("ruta.gate_activa_modal", {}),
      "[RouteManager] " + UIStrings::Format("ruta.gate_iniciar_modal", {}),
      "[RouteManager] " + UIStrings::Format("ruta.gate_turno_modal", {"a"}),
      "[RouteManager] " + UIStrings::Format("ruta.gate_lejos_modal", {}),
  };
  EXPECT_EQ(notices, expected);
}

// ---- visits --------------------------------------------------------------------------------

TEST_F(VisitsTest, ABuildingWithoutAMinigameIsVisitedAtOnceAndScoresNothing) {
  SignIn();
  MinigameSessionScore::Add(70);  // left by a minigame played before
  RouteManager& m = Spawn(w.Route("r", {a, b, c}));
  m.StartActiveRoute();
  m.NotifyBuildingTapped(Slot(0));
  EXPECT_EQ(objectivesReady, std::vector<std::string>{"a"});
  // A visit holds the building, how many are visited and how many the route has: the first of
  // three here. No gate was registered for a, so the tap completes it without waiting for a
  // minigame.
  EXPECT_EQ(visits, (std::vector<Visit>{{"a", 1, 3}}));
  EXPECT_TRUE(Slot(0)->IsVisited);
  EXPECT_EQ(m.CurrentBuildingIndex(), 1);
  // The saved flag is kept per user and route. After SignIn the key carries u7, while the reset
  // test below, which does not sign in, looks for u0.
  EXPECT_EQ(engine::Prefs::GetInt("RM_Visited_u7_r__anclada_a"), 1);
  const Pendiente* queued = Queued(11);
  ASSERT_NE(queued, nullptr);
  EXPECT_EQ(queued->puntaje, 0) << "the earlier minigame's score is not this building's";
  EXPECT_EQ(queued->tiempoEmpleado, 0);
}

TEST_F(VisitsTest, AGatedBuildingWaitsForItsMinigameAndCompletesOnce) {
  SignIn();
  RouteManager& m = Spawn(w.Route("r", {a}));
  m.RegisterGatedBuilding(a);
  // A null building is accepted and gates nothing; a alone still waits for its minigame.
  m.RegisterGatedBuilding(nullptr);
  m.StartActiveRoute();
  m.NotifyBuildingTapped(Slot(0));
  EXPECT_EQ(objectivesReady, std::vector<std::string>{"a"});
  EXPECT_TRUE(visits.empty()) << "the minigame has not reported";
  m.NotifyBuildingTapped(Slot(0));  // the player left the minigame and taps again
  EXPECT_EQ(objectivesReady, (std::vector<std::string>{"a", "a"}));

  MinigameSessionScore::Add(55);
  m.CompleteCurrentBuildingObjective();
  // The second report comes when the only building is already done. It must add no visit and must
  // not finish the route again, so one visit and one completion are expected.
  m.CompleteCurrentBuildingObjective();
  EXPECT_EQ(visits, (std::vector<Visit>{{"a", 1, 1}}));
  ASSERT_NE(Queued(11), nullptr);
  EXPECT_EQ(Queued(11)->puntaje, 55);
  EXPECT_EQ(completed, 1);
}

TEST_F(VisitsTest, TheSecondsTakenAreRoundedHalfToEven) {
  SignIn();
  RouteManager& m = Spawn(w.Route("r", {a, b, c}));
  // All three are gated so that each objective stays open until it is reported, which leaves time
  // to measure. Dropping the distance rule lets the loop tap b and c without walking the avatar
  // there.
  for (const auto& d : {a, b, c}) m.RegisterGatedBuilding(d);
  m.exigirCercania = false;
  m.StartActiveRoute();
  const struct {
    double seconds;
    // 2.5 goes down to 2 and 3.5 up to 4, the even neighbour in both cases, while 3.4 simply goes
    // to 3. Rounding halves up would give 3 for the first row, and cutting the fraction off would
    // give 3 for the second.
    std::int32_t reported, backendId;
  } cases[] = {{2.5, 2, 11}, {3.5, 4, 12}, {3.4, 3, 13}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].seconds);
    m.NotifyBuildingTapped(Slot(i));
    w.world.clock().Advance(cases[i].seconds);
    MinigameSessionScore::Add(10);  // every entry has a score to keep
    m.CompleteCurrentBuildingObjective();
    // Back to -1 once the objective is reported, so the next building's time starts from its own
    // tap.
    EXPECT_EQ(m.tiempoAperturaObjetivo(), -1);
    ASSERT_NE(Queued(cases[i].backendId), nullptr);
    EXPECT_EQ(Queued(cases[i].backendId)->tiempoEmpleado, cases[i].reported);
  }
}

// ---- mends ---------------------------------------------------------------------------------

TEST_F(VisitsTest, ABuildingDialogueThatDoesNotStartOpensTheObjectiveAtOnce) {
  a->dialogue = std::make_shared<CharacterDialogueSO>();  // no lines: the manager refuses it
  RouteManager& m = Spawn(w.Route("r", {a, b}));
  m.StartActiveRoute();
  m.NotifyBuildingTapped(Slot(0));
  EXPECT_EQ(objectivesReady, std::vector<std::string>{"a"});
  // Nothing may stay pending after the refusal. A leftover would be taken up by the next dialogue
  // to end, which the unrelated one below tries out.
  EXPECT_EQ(m.pendingVisitInstance(), nullptr);
  w.dialogue->StartDialogue(MakeDialogue({"Otra cosa"}, "Amaru"));
  EndDialogue();
  EXPECT_EQ(objectivesReady, std::vector<std::string>{"a"}) << "a later dialogue's end opens nothing";
  EXPECT_EQ(visits, (std::vector<Visit>{{"a", 1, 2}}));
}

TEST_F(VisitsTest, AResetWhileTheBuildingsDialoguePlaysDropsThePendingVisit) {
  a->dialogue = MakeDialogue({"Bienvenidos a la catedral"}, "Luna");
  // This transition would introduce b if the reset let a count as visited, so silence after the
  // reset is part of the proof.
  b->introTransitionDialogue = MakeDialogue({"Ahora vamos al puerto"});
  RouteManager& m = Spawn(w.Route("r", {a, b}));
  m.StartActiveRoute();
  m.NotifyBuildingTapped(Slot(0));
  ASSERT_EQ(m.pendingVisitInstance(), Slot(0));
  m.ResetActiveRoute();
  w.StepFor(2);
  EXPECT_EQ(m.pendingVisitInstance(), nullptr);
  EXPECT_TRUE(objectivesReady.empty());
  EXPECT_TRUE(visits.empty());
  EXPECT_FALSE(engine::Prefs::HasKey("RM_Visited_u0_r__anclada_a"));
  EXPECT_FALSE(Speaking()) << "no transition to b";
  EXPECT_EQ(m.CurrentBuildingIndex(), 0);
  w.dialogue->StartDialogue(MakeDialogue({"Otra cosa"}, "Amaru"));
  EndDialogue();
  EXPECT_TRUE(objectivesReady.empty()) << "nothing waits for a dialogue's end any more";
}

TEST_F(VisitsTest, TheBuildingsDialoguePlaysBeforeItsObjectiveOnlyTheFirstTime) {
  a->dialogue = MakeDialogue({"Bienvenidos a la catedral"}, "Luna");
  RouteManager& m = Spawn(w.Route("r", {a, b}));
  // The gate keeps a as the current building after its objective opens. Without it the visit would
  // complete at once, the turn would pass to b, and the second tap could not show that the
  // dialogue is skipped.
  m.RegisterGatedBuilding(a);
  m.StartActiveRoute();
  m.NotifyBuildingTapped(Slot(0));
  EXPECT_EQ(w.dialogue->currentDialogue(), a->dialogue);
  EXPECT_EQ(m.pendingVisitInstance(), Slot(0));
  EXPECT_TRUE(objectivesReady.empty());
  EndDialogue();
  EXPECT_EQ(objectivesReady, std::vector<std::string>{"a"});
  m.NotifyBuildingTapped(Slot(0));
  EXPECT_FALSE(Speaking()) << "shown once";
  EXPECT_EQ(objectivesReady, (std::vector<std::string>{"a", "a"}));
}

}  // namespace
}  // namespace kemu::test
