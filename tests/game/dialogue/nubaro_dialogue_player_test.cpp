/*
 * Drives a dialogue queue in a simulated world and checks when each request speaks, in what order,
 * and when it calls back. A request goes in through Play, waits for a free screen and a short
 * pause, then starts on the shared manager `m`. The manager's start event and the request's
 * callback both land in the fixture's event record, which Sequence turns into one string to
 * compare. A started dialogue stays open until a test ends it, so tests wait for an active
 * dialogue, end it, then step again to let the callback and the next start arrive.
 */
#include "game/dialogue/nubaro_dialogue_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "game/dialogue/character_animation_dialogue_connector.h"
#include "game/map/map_input_gate.h"
#include "game/routes/minijuego_abierto.h"
#include "game/ui/kemu_main_menu_hooks.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"

namespace kemu::test {
namespace {

// Stands in for a screen that holds the map (a modal, the loading screen, the menu).
class Pantalla : public engine::Component {};

// Used here only as the unit of timing slack: a start is seen on a frame, so measured times may
// lie a few frames off the exact value.
constexpr double kFrame = 1.0 / 60.0;
// The expected pause in seconds, written out here rather than read from the player. A change to
// the player's pause has to be matched here or the timing checks fail.
constexpr double kPausa = 0.45;

struct NubaroQueueTest : DialogueFixture {
  NubaroDialoguePlayer* player = nullptr;
  std::shared_ptr<CharacterDialogueSO> a = MakeDialogue({"Vamos al siguiente edificio."}, "Nubaro");
  std::shared_ptr<CharacterDialogueSO> b = MakeDialogue({"Ya casi llegamos."}, "Nubaro");

  // With auto-advance off and text speed 0, a dialogue does not end by itself during the waits
  // below. The start listener is added before the player exists, so no start can be missed.
  void SetUp() override {
    DialogueFixture::SetUp();
    m->defaultTextSpeed = 0;
    m->autoAdvanceEnabled = false;
    a->id = "nubaro_a";
    b->id = "nubaro_b";
    m->OnDialogueStarted.Subscribe([this](const CharacterDialogueRef& d) { Record("started:" + d->id); });
    player = NubaroDialoguePlayer::Ensure();
    ASSERT_NE(player, nullptr);
  }
  // Returns a callback that writes "cb:" plus the given name into the same record as the starts,
  // which makes their relative order comparable.
  NubaroDialoguePlayer::AlTerminar Callback(const std::string& what) {
    return [this, what] { Record("cb:" + what); };
  }
  Pantalla* AddScreen(const std::string& name) { return w.engine().CreateObject(name)->AddComponent<Pantalla>(); }
  // The assertion guards against ending nothing. As it sits in a helper, a failure leaves this
  // function only and the calling test runs on.
  void EndRunning() {
    ASSERT_TRUE(m->IsDialogueActive());
    m->ForceEndDialogue();
  }
  // The sequence of recorded starts and callbacks, in order.
  std::string Sequence() const {
    std::string s;
    // rfind with position 0 is a starts-with test, so other recorded events are left out. A start
    // of nubaro_a followed by its callback gives "started:nubaro_a cb:a", with no leading space.
    for (const auto& e : events)
      if (e.what.rfind("started:", 0) == 0 || e.what.rfind("cb:", 0) == 0) s += (s.empty() ? "" : " ") + e.what;
    return s;
  }
};

TEST_F(NubaroQueueTest, TwoRequestsInOneFramePlayInTurnEachAfterTheOneBeforeHasCalledBack) {
  // No step runs between the two calls, so both requests are in the player before it has had a
  // frame to work on the first.
  player->Play(a, Callback("a"));
  player->Play(b, Callback("b"));
  EXPECT_TRUE(player->EstaHablando());
  EXPECT_EQ(player->pendientes(), 1U) << "the first is being handled, the second waits";

  ASSERT_TRUE(w.StepUntil([&] { return m->IsDialogueActive(); }, 120));
  EXPECT_NEAR(TimeOf("started:nubaro_a"), kPausa, 2 * kFrame) << "the pause before speaking, on a free screen";
  w.StepFor(2.0);
  EXPECT_EQ(Sequence(), "started:nubaro_a") << "the second waits for the first to end";

  EndRunning();
  const double endA = Now();
  ASSERT_TRUE(w.StepUntil([&] { return m->IsDialogueActive(); }, 120));
  EXPECT_EQ(Sequence(), "started:nubaro_a cb:a started:nubaro_b");
  // The second request pauses anew, counted from the end of the first dialogue and not from the
  // moment it was queued, more than two seconds earlier.
  EXPECT_NEAR(TimeOf("started:nubaro_b") - endA, kPausa, 3 * kFrame);

  EndRunning();
  // The last callback is given two frames to arrive after the forced end; it is not expected
  // inside ForceEndDialogue itself.
  w.StepFrames(2);
  EXPECT_EQ(Sequence(), "started:nubaro_a cb:a started:nubaro_b cb:b");
  EXPECT_FALSE(player->EstaHablando());
  EXPECT_EQ(player->pendientes(), 0U);
}

TEST_F(NubaroQueueTest, TheScreenIsFreeWithoutDialogueAndWithoutBlocksButTheOpenMenusOwn) {
  Pantalla* menu = AddScreen("Menu");
  Pantalla* otra = AddScreen("Modal");
  // The first four flags set up the situation and `libre` is the expected answer. A block from the
  // menu is forgiven only while the hook reports that same menu as open: the open menu's own block
  // gives true, the same block with the menu closed gives false.
  struct Case {
    const char* what;
    bool dialogo, menuAbierto, menuBloquea, otraBloquea, libre;
  };
  const Case cases[] = {
      {"nothing", false, false, false, false, true},
      {"a dialogue runs", true, false, false, false, false},
      {"a foreign block", false, false, false, true, false},
      {"the open menu's own block", false, true, true, false, true},
      {"the open menu's block and a foreign one", false, true, true, true, false},
      {"a closed menu's block", false, false, true, false, false},
      {"the open menu, another screen blocks", false, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A null pointer is how the hook says that no menu is open.
    const engine::Component* abierto = c.menuAbierto ? menu : nullptr;
    KemuMainMenuHooks::Get().menuAbierto = [abierto] { return abierto; };
    if (c.dialogo) m->StartDialogue(MakeDialogue({"hola"}, "Luna"));
    if (c.menuBloquea) MapInputGate::Block(menu, false);
    if (c.otraBloquea) MapInputGate::Block(otra, true);
    EXPECT_EQ(NubaroDialoguePlayer::PantallaLibre(), c.libre);
    // Both blocks are released and any dialogue ended whatever the row set, so that each row
    // starts from a free screen.
    MapInputGate::Unblock(menu);
    MapInputGate::Unblock(otra);
    if (m->IsDialogueActive()) m->ForceEndDialogue();
  }
}

TEST_F(NubaroQueueTest, AForeignBlockHoldsTheGuideUntilItIsReleased) {
  Pantalla* modal = AddScreen("Modal");
  MapInputGate::Block(modal, false);
  player->Play(a, Callback("a"));
  // Ten seconds is far longer than the pause but below the 25 seconds after which the guide speaks
  // despite a block, so silence here is due to the block.
  w.StepFor(10.0);
  EXPECT_EQ(Sequence(), "");
  MapInputGate::Unblock(modal);
  const double freed = Now();
  ASSERT_TRUE(w.StepUntil([&] { return m->IsDialogueActive(); }, 120));
  EXPECT_NEAR(TimeOf("started:nubaro_a") - freed, kPausa, 3 * kFrame);
}

TEST_F(NubaroQueueTest, TheOpenMenuIsClosedAfterThePauseWithItsBlockAndTheGuideSpeaks) {
  Pantalla* menu = AddScreen("Menu");
  bool abierto = true;
  int cierres = 0;
  KemuMainMenuHooks::Get().menuAbierto = [&]() -> const engine::Component* { return abierto ? menu : nullptr; };
  // This fake releases the block only when asked to. The later check that the gate is free
  // therefore also proves that the player passed true.
  KemuMainMenuHooks::Get().cerrarMenu = [&](bool liberarBloqueo) {
    ++cierres;
    abierto = false;
    if (liberarBloqueo) MapInputGate::Unblock(menu);
  };
  MapInputGate::Block(menu, false);
  const double t0 = Now();
  player->Play(a, Callback("a"));
  // Stops at 0.40 s, just inside the 0.45 s pause, to show that the menu is not closed when the
  // request is made.
  w.StepFor(kPausa - 0.05);
  EXPECT_EQ(cierres, 0) << "the menu stays open through the pause";
  ASSERT_TRUE(w.StepUntil([&] { return m->IsDialogueActive(); }, 30));
  EXPECT_EQ(cierres, 1);
  EXPECT_FALSE(MapInputGate::IsBlocked()) << "closed with its block released";
  // Timed from the request: closing the menu adds no second pause.
  EXPECT_NEAR(TimeOf("started:nubaro_a") - t0, kPausa, 2 * kFrame);
}

TEST_F(NubaroQueueTest, UnderALoadingStyleBlockTheGuideSpeaksAfter25SecondsAnyway) {
  Pantalla* carga = AddScreen("MapLoadingScreen");
  MapInputGate::Block(carga, true);
  const double t0 = Now();
  player->Play(a, Callback("a"));
  // At 24.9 s the limit has not been reached. The start is then expected at 25.45 s, the limit
  // followed by the usual pause.
  w.StepFor(24.9);
  EXPECT_EQ(Sequence(), "");
  ASSERT_TRUE(w.StepUntil([&] { return m->IsDialogueActive(); }, 120));
  EXPECT_NEAR(TimeOf("started:nubaro_a") - t0, 25.0 + kPausa, 3 * kFrame);
  EXPECT_TRUE(MapInputGate::IsBlockedBy(carga)) << "the loading screen is still up";
}

TEST_F(NubaroQueueTest, TimeInsideAMinigameNeverCountsAndThe25SecondsStartAfresh) {
  Pantalla* minijuego = AddScreen("Minijuego");
  bool abierto = true;
  MinijuegoAbierto::Get().lanzadorAbierto = [&] { return abierto; };
  MapInputGate::Block(minijuego, true);
  player->Play(a, Callback("a"));
  // Two minutes is several times the 25 s limit, so time counted inside the minigame would have
  // made the guide speak here. The coarse 0.1 s step keeps the run short.
  w.StepFor(120.0, 0.1);
  EXPECT_EQ(Sequence(), "") << "nothing plays while the minigame is open";
  abierto = false;  // closed, but its screen still holds the map
  const double closed = Now();
  ASSERT_TRUE(w.StepUntil([&] { return m->IsDialogueActive(); }, 4000, 0.1));
  // The wider tolerance of 0.25 s allows for the 0.1 s steps, since 25.45 s does not fall on one
  // of them.
  EXPECT_NEAR(TimeOf("started:nubaro_a") - closed, 25.0 + kPausa, 0.25);
}

TEST_F(NubaroQueueTest, ARunningHostDialogueIsWaitedForThenTheGuidePauses) {
  auto host = MakeDialogue({"Bienvenidos al museo."}, "Luna");
  host->id = "anfitriona";
  // Started directly on the manager, bypassing the queue, so the player has to notice a dialogue
  // it did not start.
  ASSERT_TRUE(m->StartDialogue(host));
  player->Play(a, Callback("a"));
  w.StepFor(5.0);
  EXPECT_EQ(m->currentDialogue(), host) << "the host goes on";
  EndRunning();
  const double ended = Now();
  ASSERT_TRUE(w.StepUntil([&] { return m->IsDialogueActive(); }, 120));
  EXPECT_EQ(m->currentDialogue(), a);
  EXPECT_NEAR(TimeOf("started:nubaro_a") - ended, kPausa, 3 * kFrame);
}

// No frame is stepped in this test, so each count can only rise if the callback runs inside Play.
TEST_F(NubaroQueueTest, ADialogueWithoutLinesOrNoneCallsBackBeforePlayReturns) {
  auto vacio = std::make_shared<CharacterDialogueSO>();
  vacio->id = "nubaro_vacio";
  int llamadas = 0;
  player->Play(vacio, [&] { ++llamadas; });
  EXPECT_EQ(llamadas, 1);
  EXPECT_TRUE(log.contains("[NubaroDialoguePlayer] 'nubaro_vacio' no tiene lineas: se omite."));
  player->Play(nullptr, [&] { ++llamadas; });
  EXPECT_EQ(llamadas, 2);
  player->Play(nullptr);  // no callback: nothing to call
  EXPECT_FALSE(player->EstaHablando());
  EXPECT_EQ(log.countContaining("no tiene lineas"), 1) << "a missing dialogue is skipped silently";
}

TEST_F(NubaroQueueTest, AThrowingCallbackIsLoggedAndTheNextRequestStillPlays) {
  player->Play(a, [] { throw std::runtime_error("ruta rota"); });
  player->Play(b, Callback("b"));
  ASSERT_TRUE(w.StepUntil([&] { return m->IsDialogueActive(); }, 120));
  EndRunning();
  // Checks the current dialogue as well as the active state, so that the wait ends on the second
  // request and not on some other dialogue.
  ASSERT_TRUE(w.StepUntil([&] { return m->currentDialogue() == b && m->IsDialogueActive(); }, 120));
  EXPECT_EQ(log.count(engine::LogLevel::Error, "[NubaroDialoguePlayer]"), 1);
  EXPECT_TRUE(log.contains("ruta rota"));
  EndRunning();
  w.StepFrames(2);
  EXPECT_EQ(Sequence(), "started:nubaro_a started:nubaro_b cb:b");
  EXPECT_FALSE(player->EstaHablando());

  // A throwing callback of a skipped dialogue does not reach the caller either.
  EXPECT_NO_THROW(player->Play(nullptr, [] { throw std::runtime_error("otra"); }));
}

TEST_F(NubaroQueueTest, ARefusedStartIsSkippedWithAWarningAndTheCallbackStillRuns) {
  auto cambiante = MakeDialogue({"una linea"}, "Nubaro");
  cambiante->id = "nubaro_cambiante";
  // It still has a line here and so passes the check made in Play. Clearing the lines afterwards
  // reaches the queued request because both share the same object.
  player->Play(cambiante, Callback("x"));
  player->Play(b, Callback("b"));
  cambiante->lines.clear();  // the manager refuses it when its turn comes, after the pause
  // Allows more steps than elsewhere, because two pauses go by before anything is active: that of
  // the refused request and that of the next.
  ASSERT_TRUE(w.StepUntil([&] { return m->IsDialogueActive(); }, 240));
  EXPECT_TRUE(log.contains("[NubaroDialoguePlayer] DialogueManager no arranco 'nubaro_cambiante'."));
  EXPECT_EQ(Sequence(), "cb:x started:nubaro_b");
  EndRunning();
  w.StepFrames(2);
  EXPECT_EQ(Sequence(), "cb:x started:nubaro_b cb:b");
}

TEST_F(NubaroQueueTest, WithoutAManagerEachRequestIsSkippedAndCalledBack) {
  w.engine().Destroy(&m->gameObject());
  // The step lets the destruction take effect before the player looks for a manager.
  w.Step();
  player->Play(a, Callback("a"));
  player->Play(b, Callback("b"));
  w.StepFor(2.0);
  EXPECT_EQ(Sequence(), "cb:a cb:b");
  EXPECT_TRUE(log.contains("[NubaroDialoguePlayer] No hay DialogueManager en la escena: se omite 'nubaro_a'."));
  EXPECT_FALSE(player->EstaHablando());
}

TEST_F(NubaroQueueTest, TheDialogueIsAttachedToTheGuidesConnectorFoundByNameFragment) {
  engine::GameObject* guia = w.engine().CreateObject("Player_NUBARO_Modelo");
  guia->SetActive(false);  // inactive ones count too
  auto* connector = guia->AddComponent<CharacterAnimationDialogueConnector>();
  connector->MarkRuntimeManaged();
  // A second connector without the guide's name gives the search something to pass over.
  w.engine().CreateObject("Anfitriona")->AddComponent<CharacterAnimationDialogueConnector>()->MarkRuntimeManaged();

  player->Play(a, Callback("a"));
  ASSERT_TRUE(w.StepUntil([&] { return m->IsDialogueActive(); }, 120));
  EXPECT_TRUE(connector->IsOwnDialogue(a));
  EXPECT_FALSE(log.contains("No se encontro el conector"));

  EndRunning();
  // The fragment is read again for the second request. The log shows it in lower case, and the
  // upper-case NUBARO above matched too, so case does not matter.
  player->nombreDeNubaro = "Kiri";
  player->Play(b, Callback("b"));
  ASSERT_TRUE(w.StepUntil([&] { return m->IsDialogueActive(); }, 120)) << "it plays without the approach";
  EXPECT_FALSE(connector->IsOwnDialogue(b));
  EXPECT_TRUE(
      log.contains("[NubaroDialoguePlayer] No se encontro el conector de Nubaro (CharacterAnimationDialogueConnector "
                   "con 'kiri' en el nombre): 'nubaro_b' se reproduce sin acercamiento de camara."));
}

TEST_F(NubaroQueueTest, EnsureKeepsOneQueuePerScene) {
  EXPECT_EQ(NubaroDialoguePlayer::Instance(), player);
  EXPECT_EQ(NubaroDialoguePlayer::Ensure(), player);
  EXPECT_EQ(player->gameObject().name(), "NubaroDialoguePlayer");
  // Adding the component by hand bypasses Ensure. The newcomer gives way and the first stays the
  // instance, which takes a step to show.
  w.engine().CreateObject("Otro")->AddComponent<NubaroDialoguePlayer>();
  w.Step();
  EXPECT_EQ(NubaroDialoguePlayer::Instance(), player);
  ASSERT_NE(w.engine().Find("Otro"), nullptr) << "only the component goes, not its object";
  EXPECT_EQ(w.engine().Find("Otro")->GetComponent<NubaroDialoguePlayer>(), nullptr);

  w.engine().Destroy(&player->gameObject());
  w.Step();
  EXPECT_EQ(NubaroDialoguePlayer::Instance(), nullptr);
  EXPECT_NE(NubaroDialoguePlayer::Ensure(), nullptr) << "made anew on the next use";
}

}  // namespace
}  // namespace kemu::test
