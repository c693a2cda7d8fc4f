// The minigame launcher over a small map scene: what it switches off and
// brings back, which trigger opens what, the wait for portrait at a close,
// a scene that does not load, the restart, and one sequence at a time.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/event_system.h"
#include "game/map/map_input_gate.h"
#include "game/minigames/minigame_progress.h"
#include "game/minigames/minigame_session_score.h"
#include "game/minigames/minigame_theme_request.h"
#include "game/routes/minijuego_abierto.h"
#include "game/routes/route_manager.h"
#include "game/routes/route_minigame_launcher.h"
#include "tests/support/test_world.h"

namespace kemu::test {
namespace {

constexpr double kDt = 1.0 / 60;
constexpr const char* kMapa = "Mapa";
constexpr const char* kCount = "Count";
constexpr const char* kBotella = "Botella";

using Trigger = RouteMinigameLauncher::Trigger;

// Each call makes a new asset, even for the same id. The launcher matches buildings by the object,
// so a test must keep the pointer it put in its triggers. The asset path is what the launcher's
// warnings print.
std::shared_ptr<BuildingDefinition> Edificio(const std::string& id) {
  auto b = std::make_shared<BuildingDefinition>();
  b->buildingId = id;
  b->assetPath = "KeMuRoutes/Edificios/" + id;
  return b;
}

// The map scene: an enabled and a disabled camera, a canvas, an event
// system, a playing and a stopped source, a route manager and the launcher;
// beside it a persistent camera. Two minigame scenes, each with a disabled
// depth-only camera and a disabled listener.
struct LauncherTest : ::testing::Test {
  TestWorld w;
  engine::LogCapture log;
  // Fill this before Load: building the map copies it into the launcher, and later changes here do
  // not reach it.
  std::vector<Trigger> triggers;

  engine::Camera *mapCamera = nullptr, *offCamera = nullptr, *persistentCamera = nullptr;
  engine::Canvas* canvas = nullptr;
  engine::GameObject* eventSystem = nullptr;
  engine::AudioSource *music = nullptr, *silent = nullptr;
  RouteManager* manager = nullptr;
  RouteMinigameLauncher* launcher = nullptr;

  engine::Engine& E() { return w.engine(); }

  void BuildMap(engine::Engine& e) {
    engine::GameObject* cam = e.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    mapCamera = cam->AddComponent<engine::Camera>();
    offCamera = e.CreateObject("Camara apagada")->AddComponent<engine::Camera>();
    offCamera->SetEnabled(false);
    canvas = e.CreateObject("HUD")->AddComponent<engine::Canvas>();
    eventSystem = e.CreateObject("EventSystem");
    eventSystem->AddComponent<engine::EventSystem>();
    music = e.CreateObject("Musica")->AddComponent<engine::AudioSource>();
    // Starts the music without a call from the test; Load checks that it plays, because the pause
    // and resume checks depend on it.
    music->playOnAwake = true;
    silent = e.CreateObject("Silencio")->AddComponent<engine::AudioSource>();
    manager = e.CreateObject("RouteManager")->AddComponent<RouteManager>();
    engine::GameObject* object = e.CreateObject("RouteMinigameLauncher");
    // The object stays inactive until the triggers are set, so that the launcher never wakes with
    // an empty list.
    object->SetActive(false);
    launcher = object->AddComponent<RouteMinigameLauncher>();
    launcher->triggers = triggers;
    object->SetActive(true);
  }
  static void BuildMinigame(engine::Engine& e) {
    engine::GameObject* root = e.CreateObject("Raiz");
    engine::GameObject* cam = e.CreateObject("Camara", &root->transform());
    auto* camera = cam->AddComponent<engine::Camera>();
    // A depth-only camera leaves the old colours on screen, so the hidden map's last picture would
    // show behind the minigame. Camera and listener also start disabled, which means the launcher
    // has to put all three right after loading.
    camera->clearFlags = engine::CameraClearFlags::Depth;
    camera->SetEnabled(false);
    cam->AddComponent<engine::AudioListener>()->SetEnabled(false);
  }

  // The map scene loaded and started.
  void Load() {
    engine::SceneRegistry& registry = E().scenes().registry();
    // The builders run on every load of their scene. A restart therefore gets new objects with the
    // same disabled, depth-only camera, and the launcher must correct it again.
    registry.Register(kMapa, [this](engine::Engine& e, engine::Scene&) { BuildMap(e); });
    for (const char* name : {kCount, kBotella})
      registry.Register(name, engine::SceneDef{[](engine::Engine& e, engine::Scene&) { BuildMinigame(e); }, 0.2});
    engine::GameObject* persistent = E().CreateObject("Camara persistente");
    // Moves this camera out of reach of scene changes and outside the map scene, so it can show
    // that the launcher leaves foreign objects alone.
    E().DontDestroyOnLoad(persistent);
    persistentCamera = persistent->AddComponent<engine::Camera>();
    ASSERT_TRUE(E().scenes().LoadSceneNow(kMapa));
    w.Step(kDt);
    ASSERT_TRUE(music->isPlaying());
  }

  bool Settled(int maxFrames = 600) {
    // Up to 600 frames of 1/60 s, that is 10 s of game time, for the running sequence to end.
    // False means that it is still going.
    return w.StepUntil([&] { return !launcher->SequenceRunning(); }, maxFrames, kDt);
  }
  void Open(const std::string& scene, bool landscape = false, const std::string& tema = "") {
    launcher->OpenMinigame(scene, landscape, tema);
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(launcher->isOpen);
  }
  void Close() {
    launcher->CloseCurrentMinigame();
    ASSERT_TRUE(Settled());
  }

  const engine::Scene* Loaded(const char* name) {
    // Gives null both for a name the scene system does not know and for a scene that is not loaded
    // yet, so callers need one check.
    const engine::Scene* s = w.engine().scenes().GetSceneByName(name);
    return s && s->isLoaded() ? s : nullptr;
  }
  engine::Camera* MinigameCamera() {
    const engine::Scene* s = Loaded(kCount);
    if (!s) return nullptr;
    // The camera sits on a child of the root and starts disabled; passing true widens the search
    // to inactive objects as well.
    return s->GetRootObjects().front()->GetComponentInChildren<engine::Camera>(true);
  }
  std::string ActiveScene() { return E().scenes().activeScene()->name(); }
  engine::GameObject* Chrome() const { return launcher->chromeHandle ? launcher->chromeHandle->Root() : nullptr; }
  // Counts by the start of the log line, which the restart's message shares. Read it before a test
  // restarts a minigame, or the restart is counted as an opening.
  int Opened() const { return log.countContaining("[RouteMinigameLauncher] Minijuego '"); }
  int Closed() const { return log.countContaining("[RouteMinigameLauncher] Minijuego cerrado, mapa restaurado."); }
  // The map scene as it is before a minigame opens.
  void ExpectMapOn() {
    // The canvas is left out on purpose of this list: the first test destroys it while the
    // minigame is open, and its pointer must not be read after that.
    EXPECT_TRUE(mapCamera->enabled());
    EXPECT_FALSE(offCamera->enabled()) << "a camera that was off stays off";
    EXPECT_TRUE(eventSystem->activeSelf());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(silent->state(), engine::AudioSource::State::Stopped) << "a stopped source is not started";
    EXPECT_FALSE(MapInputGate::IsBlocked());
    EXPECT_EQ(ActiveScene(), kMapa);
    EXPECT_EQ(Chrome(), nullptr);
    EXPECT_FALSE(launcher->isOpen);
  }
};

TEST_F(LauncherTest, OpenSwitchesOffExactlyTheMapSceneAndCloseBringsItBack) {
  Load();
  launcher->OpenMinigame(kCount, false, "");
  // The call only begins the sequence. The flag and the hidden map come frames later, so a caller
  // cannot take the return of OpenMinigame as a sign that the minigame is there.
  EXPECT_FALSE(launcher->isOpen) << "not before the screen is covered";
  ASSERT_TRUE(Settled());

  EXPECT_TRUE(launcher->isOpen);
  EXPECT_TRUE(MinijuegoAbierto::Ahora()) << "the probe the guide's queue and the watchdog read";
  EXPECT_FALSE(mapCamera->enabled());
  EXPECT_FALSE(canvas->enabled());
  EXPECT_FALSE(eventSystem->activeSelf());
  EXPECT_TRUE(music->isPaused());
  EXPECT_EQ(silent->state(), engine::AudioSource::State::Stopped);
  EXPECT_TRUE(persistentCamera->enabled()) << "only the map scene's objects";
  // Just mapCamera is remembered. Were the camera that was already off in the list too, the close
  // would switch it on.
  EXPECT_EQ(launcher->disabledMainCameras.size(), 1u) << "the camera already off is not remembered";
  ASSERT_NE(MinigameCamera(), nullptr);
  EXPECT_TRUE(MinigameCamera()->enabled());
  EXPECT_EQ(MinigameCamera()->clearFlags, engine::CameraClearFlags::Skybox) << "a depth-only camera clears the map";
  EXPECT_TRUE(Loaded(kCount)->GetRootObjects().front()->GetComponentInChildren<engine::AudioListener>(true)->enabled());
  EXPECT_EQ(ActiveScene(), kCount);
  EXPECT_TRUE(MapInputGate::IsBlockedBy(launcher));
  EXPECT_TRUE(MapInputGate::TopHudShouldHide());
  EXPECT_NE(Chrome(), nullptr);
  EXPECT_TRUE(log.contains("[RouteMinigameLauncher] Minijuego 'Count' abierto en pantalla completa."));

  // The position is taken while paused and compared after 3 s. Equal times show a real pause,
  // where a stop and a new start would lose the place.
  const double pausedAt = music->time();
  w.StepFor(3.0, kDt);
  // The launcher remembers map objects across the whole minigame and has to cope with one that is
  // gone when it restores them.
  E().Destroy(&canvas->gameObject());  // the map scene loses an object meanwhile
  MinigameSessionScore::Add(40);
  EXPECT_EQ(music->time(), pausedAt);
  launcher->CloseCurrentMinigame();
  ASSERT_TRUE(w.StepUntil([&] { return music->isPlaying(); }, 600, kDt));
  // The wait above notices the music at the end of a frame, by which time it may have played a
  // little; two frames, about 0.03 s, are allowed for that.
  EXPECT_NEAR(music->time(), pausedAt, 2 * kDt) << "the music goes on where it paused";
  ASSERT_TRUE(Settled());

  ExpectMapOn();
  EXPECT_EQ(Loaded(kCount), nullptr);
  EXPECT_FALSE(MinijuegoAbierto::Ahora());
  EXPECT_TRUE(launcher->currentSceneName.empty());
  EXPECT_FALSE(MinigameSessionScore::Context().has_value());
  EXPECT_FALSE(MinigameThemeRequest::Pending().has_value());
  EXPECT_EQ(MinigameProgress::Total(), 0);
  EXPECT_EQ(MinigameSessionScore::Current(), 40) << "the last score stays for the route manager";
  EXPECT_EQ(Closed(), 1);
}

TEST_F(LauncherTest, TheFirstTriggerOfTheBuildingWithASceneOpensIt) {
  const auto catedral = Edificio("catedral"), museo = Edificio("museo"), vacio = Edificio("vacio");
  // The first row for catedral has no scene and is passed over, the second opens, and the third is
  // never reached. The first row asks for landscape and the second does not, so the orientation
  // checked below also tells which row was used.
  triggers = {{catedral, "", true, ""},
              {catedral, kCount, false, "noche"},
              {catedral, kBotella, false, ""},
              {museo, kBotella, false, ""},
              {vacio, "", false, ""}};
  Load();
  w.Step(kDt);
  EXPECT_TRUE(manager->IsGated(catedral));
  EXPECT_TRUE(manager->IsGated(museo));
  EXPECT_FALSE(manager->IsGated(vacio)) << "a trigger without a scene gates nothing";
  EXPECT_TRUE(log.contains("[RouteMinigameLauncher] El disparador de 'KeMuRoutes/Edificios/vacio' no nombra "
                           "ninguna escena de minijuego: se ignora."));

  // Matched by the asset itself: another asset of the same id opens nothing.
  manager->OnBuildingObjectiveReady.Invoke(nullptr, Edificio("catedral"));
  // An event without a building must match no trigger and start no sequence.
  manager->OnBuildingObjectiveReady.Invoke(nullptr, nullptr);
  w.Step(kDt);
  EXPECT_FALSE(launcher->SequenceRunning());

  // Raises the route manager's event directly, the same one the launcher listens to, so no route
  // has to be set up or walked.
  manager->OnBuildingObjectiveReady.Invoke(nullptr, catedral);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(launcher->currentSceneName, kCount);
  EXPECT_FALSE(launcher->currentLandscape);
  EXPECT_EQ(Loaded(kBotella), nullptr);
  manager->OnBuildingObjectiveReady.Invoke(nullptr, museo);  // while open: nothing
  w.StepFor(1.0, kDt);
  EXPECT_EQ(Loaded(kBotella), nullptr);
  EXPECT_EQ(Opened(), 1);
}

TEST_F(LauncherTest, TheScoreContextIsTheSceneWithItsTheme) {
  Load();
  const struct {
    const char* tema;
    const char* context;
  } cases[] = {{"noche", "Count.noche"}, {"", "Count"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.context);
    // Leaves a score from before, so that the zero read after opening proves a reset.
    MinigameSessionScore::Add(5);
    launcher->OpenMinigame(kCount, false, c.tema);
    // These three are read before any frame has run: score, context and theme are set inside the
    // OpenMinigame call itself, ahead of the fade. The context joins scene and theme with a dot,
    // and an empty theme leaves the dot out.
    EXPECT_EQ(MinigameSessionScore::Current(), 0) << "reset as it opens";
    EXPECT_EQ(MinigameSessionScore::Context().value_or(""), c.context);
    EXPECT_EQ(MinigameThemeRequest::Pending().value_or(""), c.tema);
    ASSERT_TRUE(Settled());
    // The next row needs a closed launcher, as an open one ignores a request to open.
    Close();
  }
}

TEST_F(LauncherTest, ClosingALandscapeMinigameWaitsForPortraitAtMostTwoSecondsThenMore) {
  Load();
  // From the close request to the closed flag, the screen taking `turn`
  // seconds to turn back; the portrait case waits for no turn.
  auto closeSeconds = [&](bool landscape, double turn) {
    // Opening uses a 0.5 s turn, and the 1 s of steps after it lets the screen become wide before
    // the close is timed. The row's own delay is set just before the request, so it affects the
    // way back alone.
    E().device().SetScreenTurnDelay(0.5);
    Open(kCount, landscape);
    w.StepFor(1.0, kDt);
    EXPECT_EQ(E().device().screenWidth() > E().device().screenHeight(), landscape);
    E().device().SetScreenTurnDelay(turn);
    const double from = engine::Time::unscaledTime();
    launcher->CloseCurrentMinigame();
    // The checks in this lambda are EXPECT ones because it returns a value, and an ASSERT needs a
    // function returning void.
    EXPECT_TRUE(w.StepUntil([&] { return !launcher->isOpen; }, 600, kDt));
    const double closed = engine::Time::unscaledTime() - from;
    EXPECT_TRUE(Settled());
    EXPECT_EQ(E().device().orientation(), engine::ScreenOrientation::Portrait);
    return closed;
  };
  // A portrait close serves as the baseline. Subtracting it removes the fades and unloading common
  // to both, leaving just the extra wait for the turn.
  const double portrait = closeSeconds(false, 0.5);
  const struct {
    const char* what;
    // With a turn of 0.5 s the extra is 0.5 + 0.7 = 1.2 s. If the screen never turns, the wait
    // gives up after 2 s and the extra is 2.0 + 0.7 = 2.7 s. Three frames, 0.05 s, are allowed
    // either way.
    double turn, wait;
  } cases[] = {{"turned after 0.5 s", 0.5, 0.5 + 0.7}, {"never turned", engine::ScreenNeverTurns, 2.0 + 0.7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(closeSeconds(true, c.turn) - portrait, c.wait, 3 * kDt);
  }
  // The requested orientation is already portrait here, while the size still says wide. The two
  // can differ, which is why the close needs an upper limit on its wait. This row comes last
  // because it leaves the screen wide.
  EXPECT_GT(E().device().screenWidth(), E().device().screenHeight()) << "the screen that never turns stays wide";
}

TEST_F(LauncherTest, AMinigameThatDoesNotLoadStillGetsAChromeThatClosesIt) {
  Load();
  // No builder is registered under this name, so the load fails. The launcher still counts as
  // open, since otherwise the player would face a hidden map with no way back.
  launcher->OpenMinigame("NoEstaEnLaCompilacion", false, "");
  ASSERT_TRUE(Settled());
  EXPECT_TRUE(launcher->isOpen);
  EXPECT_FALSE(mapCamera->enabled()) << "the map stays hidden under the chrome";
  ASSERT_NE(Chrome(), nullptr);
  auto* close = Chrome()->GetComponentInChildren<engine::Button>();
  ASSERT_NE(close, nullptr);
  // Goes through the chrome's own button and not the launcher's method, to show that the button is
  // wired even when no scene lies behind it.
  ASSERT_TRUE(close->Click());
  ASSERT_TRUE(Settled());
  ExpectMapOn();
}

TEST_F(LauncherTest, ARestartReloadsTheSceneBehindTheFadeAndKeepsTheMapHidden) {
  Load();
  Open(kCount, true, "noche");
  const int firstHandle = Loaded(kCount)->handle();
  // Ids, not addresses: a new chrome may well be built where the old one was.
  ASSERT_NE(Chrome(), nullptr);
  const engine::ObjectId firstChrome = Chrome()->id();
  MinigameSessionScore::Add(25);
  launcher->RestartCurrentMinigame();
  bool mapSeen = false;
  // Looks at every frame of the restart, because a map shown for a single frame would not be seen
  // by a check at the end. The loop has no frame limit of its own; an earlier failure ends it.
  while (launcher->SequenceRunning() && !HasFailure()) {
    w.Step(kDt);
    mapSeen = mapSeen || mapCamera->enabled() || !MapInputGate::IsBlockedBy(launcher) || !launcher->isOpen;
  }
  EXPECT_FALSE(mapSeen);
  ASSERT_NE(Loaded(kCount), nullptr);
  EXPECT_NE(Loaded(kCount)->handle(), firstHandle) << "a fresh copy of the scene";
  EXPECT_EQ(ActiveScene(), kCount);
  EXPECT_EQ(MinigameCamera()->clearFlags, engine::CameraClearFlags::Skybox);
  ASSERT_NE(Chrome(), nullptr);
  EXPECT_NE(Chrome()->id(), firstChrome);
  EXPECT_EQ(MinigameSessionScore::Context().value_or(""), "Count.noche");
  EXPECT_EQ(MinigameThemeRequest::Pending().value_or(""), "noche");
  EXPECT_EQ(MinigameSessionScore::Current(), 25) << "the reloaded game resets its own score";
  EXPECT_EQ(E().device().orientation(), engine::ScreenOrientation::LandscapeLeft);
  EXPECT_TRUE(log.contains("[RouteMinigameLauncher] Minijuego 'Count' reiniciado."));
  Close();
  ExpectMapOn();
}

TEST_F(LauncherTest, ASecondCloseWhileOneRunsIsIgnored) {
  Load();
  Open(kCount);
  launcher->CloseCurrentMinigame();
  w.Step(kDt);
  launcher->CloseCurrentMinigame();
  ASSERT_TRUE(Settled());
  // Two more seconds give a second close that had merely been put off the chance to run and be
  // counted.
  w.StepFor(2.0, kDt);
  EXPECT_EQ(Closed(), 1);
  ExpectMapOn();
  launcher->CloseCurrentMinigame();  // nothing open, nothing loaded
  EXPECT_FALSE(launcher->SequenceRunning());
}

TEST_F(LauncherTest, AClosedFlagOverALoadedSceneIsReconciledByTheClose) {
  Load();
  Open(kCount);
  // Forces the flag out of step with the loaded scene. A close that trusted the flag alone would
  // return at once and leave the minigame over the map.
  launcher->isOpen = false;
  launcher->CloseCurrentMinigame();
  EXPECT_TRUE(log.contains("[RouteMinigameLauncher] Estado inconsistente detectado en CloseCurrentMinigame "
                           "(isOpen=false con escena cargada). Reconciliando antes de cerrar."));
  ASSERT_TRUE(Settled());
  EXPECT_EQ(Loaded(kCount), nullptr);
  ExpectMapOn();
}

// One sequence at a time. A second open during the first one's fade would
// switch the map off again with the first already off, remembering nothing to
// bring back; a restart during a close would load the minigame again over
// the map the close brings back.
TEST_F(LauncherTest, AnOpenDuringAnOpensFadeAndARestartDuringACloseAreIgnored) {
  Load();
  launcher->OpenMinigame(kCount, false, "");
  w.StepFrames(3, kDt);
  // Three frames, 0.05 s, are still within the fade. This makes sure that the second request
  // really arrives before the first has opened.
  ASSERT_FALSE(launcher->isOpen);
  launcher->OpenMinigame(kBotella, false, "");
  ASSERT_TRUE(Settled());
  EXPECT_EQ(launcher->currentSceneName, kCount);
  EXPECT_EQ(Loaded(kBotella), nullptr);
  EXPECT_EQ(Opened(), 1);

  launcher->CloseCurrentMinigame();
  w.StepFrames(3, kDt);
  // The flag stays true until the close is done, so the restart cannot be refused by looking at
  // it; the running sequence has to be what stops it.
  ASSERT_TRUE(launcher->isOpen) << "still closing";
  launcher->RestartCurrentMinigame();
  ASSERT_TRUE(Settled());
  w.StepFor(2.0, kDt);
  EXPECT_EQ(Loaded(kCount), nullptr) << "no minigame over the restored map";
  ExpectMapOn();
}

TEST_F(LauncherTest, ACloseAskedForWhileAnOpenRunsClosesOnceItHasOpened) {
  Load();
  launcher->OpenMinigame(kCount, false, "");
  w.Step(kDt);
  launcher->CloseCurrentMinigame();  // a route reset during the first fade
  // Waits for the closing message as well as for a quiet launcher, since the launcher may be idle
  // for a moment between the two sequences. Unlike a second close during a close, this request is
  // kept and carried out after the opening.
  ASSERT_TRUE(w.StepUntil([&] { return Closed() == 1 && !launcher->SequenceRunning(); }, 600, kDt));
  EXPECT_EQ(Opened(), 1);
  EXPECT_EQ(Loaded(kCount), nullptr);
  ExpectMapOn();
}

}  // namespace
}  // namespace kemu::test
