// Nothing one run leaves in the game's process-wide state reaches the next:
// every static service is disturbed in one world and found as at start-up in
// the next.

#include "game/kemu_start_hooks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/net/http_client.h"
#include "game/accounts/connectivity_service.h"
#include "game/core/dialogue_localization.h"
#include "game/core/game_manager.h"
#include "game/core/kemu_audio_manager.h"
#include "game/core/kemu_audio_runner.h"
#include "game/core/kemu_device_memory.h"
#include "game/core/kemu_diagnostico_pantalla.h"
#include "game/core/kemu_haptics.h"
#include "game/core/kemu_scene_transition.h"
#include "game/core/kemu_touch_guard.h"
#include "game/core/localization_settings.h"
#include "game/core/screen_orientation_lock.h"
#include "game/core/ui_strings.h"
#include "game/dialogue/dialogue_input_handler.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/dialogue/dialogue_text_key_resolver.h"
#include "game/dialogue/tap_to_open_dialogue.h"
#include "game/map/geo_anchor_origin.h"
#include "game/map/geo_anchored_building.h"
#include "game/map/gps_location_service.h"
#include "game/map/kemu_tile_texture_optimizer.h"
#include "game/map/map_input_gate.h"
#include "game/map/map_player_controller.h"
#include "game/map/map_zoom_scale_reference.h"
#include "game/minigames/minigame_music_bus.h"
#include "game/minigames/minigame_progress.h"
#include "game/minigames/minigame_session_score.h"
#include "game/minigames/minigame_theme_request.h"
#include "game/minigames/minigame_transition.h"
#include "game/routes/baked_asset_text.h"
#include "game/routes/baked_route_legs.h"
#include "game/routes/baked_street_network.h"
#include "game/routes/ors_shared_client.h"
#include "game/ui/connectivity_gate_ui.h"
#include "game/ui/kemu_keyboard_dismiss.h"
#include "game/ui/kemu_modal_kit.h"
#include "game/ui/kemu_ui_hooks.h"
#include "tests/game/core/core_test_world.h"

namespace kemu {
namespace {

using test::CoreWorld;
using test::CoreWorldOptions;
using test::TempFolder;
using test::WriteFile;

// The first run: its own authored UI string and dialogue translation, on a
// small phone.
CoreWorldOptions FirstRun(const TempFolder& res) {
  // The files must exist before the world that reads them is made. Their key and dialogue id are
  // meant for this run alone, so finding either in the next run would reveal a table kept from
  // here.
  WriteFile(res.path() + "/KeMuLocalization/UI/prueba.json", R"([{"key": "prueba.texto", "es": "primera"}])");
  WriteFile(res.path() + "/KeMuLocalization/Dialogues/prueba.json",
            R"({"sourceDialogue": "dlg-prueba", "lines": [{"textEN": "Hello"}]})");
  CoreWorldOptions o;
  o.world.systemMemoryMB = 2048;
  o.world.processorCount = 2;
  o.resourcesRoot = res.path();
  return o;
}

// The next run: the shipped resources, on a large phone.
CoreWorldOptions NextRun() {
  // Memory and core count both differ from the first run's, so a device tier kept from that run
  // can be told from a fresh one.
  CoreWorldOptions o;
  o.world.systemMemoryMB = 8000;
  o.world.processorCount = 8;
  return o;
}

// Counted at namespace scope because the tap test that raises it is installed in the first world
// and the count is read in the second.
int g_controlTaps = 0;
// Only its address is used, as the identity of the blocker; the value plays no part.
int g_plainOwner = 0;  // a block owner that no scene watches

// Statics that a run sets and that its engine's shutdown does not undo.
void LeaveStaticsBehind() {
  // These three reads make the services load from this run's resources and device, so that there
  // is something stale to find later. An ASSERT that fails here returns from this helper only; the
  // calling test goes on.
  ASSERT_EQ(UIStrings::Get("prueba.texto"), "primera");
  ASSERT_NE(DialogueLocalization::GetTranslation(std::string_view("dlg-prueba")), nullptr);
  ASSERT_EQ(KemuDeviceMemory::Tier(), KemuDeviceMemory::ComputeTier(2048, 2));
  KemuDiagnosticoPantalla::Configurar(true);
  ScreenOrientationLock::OnOrientationApplied().Subscribe([](engine::ScreenOrientation) {});
  LocalizationSettings::SetLanguage(DialogueLanguage::German);
  LocalizationSettings::OnLanguageChanged().Subscribe([](DialogueLanguage) {});
  // Claims every tap as one on a control and counts it: the first call raises the count to 1, and
  // 1 > 0 gives true.
  DialogueInputHandler::SetControlTapTest([](engine::Vector2) { return ++g_controlTaps > 0; });
  // Answers every key with the same word, which no shipped text lookup should give back in the
  // next run.
  DialogueTextKeyResolver::Set([](const std::string&, const std::vector<std::string>&) { return "resuelto"; });
  TapToOpenDialogue::SetGatedTapHandler([](engine::GameObject&) { return true; });
  // The origin is latched once and then kept, so one left over from here would stop the next run
  // from anchoring on its own first fix.
  GeoAnchorOrigin::LatchIfNeeded(10, 20);
  GeoAnchoredBuilding::EscalaOffsetsPruebas = 0.125f;
  MapInputGate::Block(&g_plainOwner, true);  // no scene is active: it lasts until unblocked
  MapInputGate::SuppressWorldTaps(600);
  MapInputGate::SetFramingProbe([] { return true; });
  KemuTileTextureOptimizer::Activar(512, 6, 6);
  KemuTileTextureOptimizer::TopePorPresion = 700;
  KemuTileTextureOptimizer::ModoCargaInicial = true;
  MapZoomScaleReference::Configure(3);
  ConnectivityService::ReportarTraficoOk();
  // The factory throws, and the shared client must then be null. Asking for it right away makes
  // the failure happen in this run, so a remembered failure would be carried into the next.
  ResetSharedOrsHttpClient([]() -> engine::HttpClient& { throw std::runtime_error("sin cliente"); });
  ASSERT_EQ(GetSharedOrsHttpClient(), nullptr);
  // Reports every asset as absent. The network has to be asked for while this reader is in place,
  // so that its negative answer is what could be left behind.
  BakedAssetText::SetReader([](std::string_view) -> std::optional<std::string> { return std::nullopt; });
  ASSERT_FALSE(BakedStreetNetwork::Available()) << "read through the run's reader";
  KemuModalKit::Options modal;
  modal.title = "abierto";
  // The dialog is left open on purpose; the next run must find no current one.
  ASSERT_NE(KemuModalKit::Show(modal), nullptr);
  KemuUIHooks::Get().hapticoError = [] {};
  // Called with the hook in place, so that the hook, the count and the last pattern all have
  // something to be cleared of.
  KemuHaptics::Error();
  MinigameSessionScore::SetContext("juego_contar.nubaro");
  // Twelve points under a named context: the next run must see the current score and the best
  // score at 0, and no context.
  MinigameSessionScore::Add(12);
  MinigameSessionScore::OnChanged().Subscribe([](int) {});
  MinigameProgress::Set(2, 5, "minijuego.ronda_de");
  MinigameProgress::OnChanged().Subscribe([] {});
  MinigameThemeRequest::Set("nubaro");
  MinigameMusicBus::OnDesvanecer().Subscribe([](float) {});
  // No matching end follows in this run, so the duck count and the lowered target are still in
  // force when the world goes away.
  KemuAudioManager::BeginDuck(0.25f);
  KemuAudioManager::OnGeneralVolumeChanged().Subscribe([](float) {});
  // Registers a source that belongs to this engine. It dies with the engine, so an entry that
  // stayed in the register would point to a component that no longer exists.
  KemuAudioManager::SetMusicVolume(
      engine::Engine::Current().CreateObject("Musica")->AddComponent<engine::AudioSource>(), 0.5f);
}

void ExpectStaticsAsAtStartUp(CoreWorld& w) {
  // A key that is in no table comes back in square brackets, so this result means missing, where
  // "primera" would mean the old table is still in use.
  EXPECT_EQ(UIStrings::Get("prueba.texto"), "[prueba.texto]") << "the table is read again from this run's resources";
  EXPECT_EQ(DialogueLocalization::GetTranslation(std::string_view("dlg-prueba")), nullptr);
  EXPECT_EQ(KemuDeviceMemory::Tier(), KemuDeviceMemory::ComputeTier(8000, 8)) << "the tier is this device's";
  EXPECT_FALSE(KemuDiagnosticoPantalla::Activo());
  EXPECT_TRUE(ScreenOrientationLock::OnOrientationApplied().Empty());
  EXPECT_EQ(LocalizationSettings::CurrentLanguage(), DialogueLanguage::Spanish);
  EXPECT_TRUE(LocalizationSettings::OnLanguageChanged().Empty());
  // Drives a real pointer advance through a new handler. Had the first run's tap test survived,
  // this call would have raised the counter to 1.
  w.engine().CreateObject("Entrada")->AddComponent<DialogueInputHandler>()->HandlePointerAdvance({1, 1});
  EXPECT_EQ(g_controlTaps, 0) << "the last run's dialogue box is not asked";
  // The resolver left by the first run would answer "resuelto" here; the shipped Spanish text
  // shows that the usual lookup is back.
  EXPECT_EQ(DialogueTextKeyResolver::Resolve("comun.entendido", {}), "Entendido");
  EXPECT_FALSE(TapToOpenDialogue::HasGatedTapHandler()) << "taps on characters open their dialogue again";
  EXPECT_FALSE(GeoAnchorOrigin::HasOrigin);
  EXPECT_FLOAT_EQ(GeoAnchoredBuilding::EscalaOffsetsPruebas, 1);
  EXPECT_FALSE(MapInputGate::IsBlocked());
  EXPECT_FALSE(MapInputGate::IsWorldTapSuppressed());
  EXPECT_FALSE(MapInputGate::DialogoOAcercamiento());
  EXPECT_FALSE(KemuTileTextureOptimizer::Activo());
  EXPECT_EQ(KemuTileTextureOptimizer::TopePorPresion, 0);
  EXPECT_FALSE(KemuTileTextureOptimizer::ModoCargaInicial);
  EXPECT_FLOAT_EQ(MapZoomScaleReference::ReferenceUnitsPerMeter(), MapZoomScaleReference::DefaultUnitsPerMeter);
  EXPECT_EQ(ConnectivityService::ultimoTraficoOk(), -100);
  // Comparing with this engine's own client rules out both leftovers: the factory that throws,
  // which gives null, and a client of the engine that has gone.
  EXPECT_EQ(GetSharedOrsHttpClient(), &w.engine().http());
  EXPECT_TRUE(BakedStreetNetwork::Available()) << "the shipped network";
  EXPECT_NE(BakedRouteLegs::Load(), nullptr);
  EXPECT_EQ(KemuModalKit::Current(), nullptr);
  EXPECT_FALSE(KemuUIHooks::Get().hapticoError);
  EXPECT_EQ(KemuHaptics::Conteo(), 0);
  EXPECT_EQ(KemuHaptics::UltimoPatron(), "");
  EXPECT_EQ(MinigameSessionScore::Current(), 0);
  EXPECT_EQ(MinigameSessionScore::Best(), 0);
  EXPECT_EQ(MinigameSessionScore::Context(), std::nullopt);
  EXPECT_TRUE(MinigameSessionScore::OnChanged().Empty());
  EXPECT_EQ(MinigameProgress::Total(), 0);
  EXPECT_TRUE(MinigameProgress::OnChanged().Empty());
  EXPECT_EQ(MinigameThemeRequest::Pending(), std::nullopt);
  EXPECT_TRUE(MinigameMusicBus::OnDesvanecer().Empty());
  EXPECT_EQ(KemuAudioManager::duckConteo(), 0);
  EXPECT_FLOAT_EQ(KemuAudioManager::duckObjetivo(), 1);
  EXPECT_TRUE(KemuAudioManager::OnGeneralVolumeChanged().Empty());
  EXPECT_EQ(KemuAudioManager::fuentesRegistradas(), 0u);
  EXPECT_FALSE(GameManager::cerrando()) << "the last run's teardown closed its manager, not this run's";
}

// The scene singletons and the persistent services a start makes.
using InstanceFn = const void* (*)();
// The lambdas capture nothing, so they convert to plain function pointers, and returning const
// void* lets unrelated types share one table. The test walks it twice: every entry must be
// non-null in the first run and null in the next. A new entry therefore also needs its object made
// in the first run. GameManager is read through Existente, because the test uses Instance() to
// make it.
const std::pair<const char*, InstanceFn> kInstances[] = {
    {"GPSLocationService", []() -> const void* { return GPSLocationService::Instance(); }},
    {"DialogueManager", []() -> const void* { return DialogueManager::Instance(); }},
    {"MapPlayerController", []() -> const void* { return MapPlayerController::Instance(); }},
    {"ConnectivityService", []() -> const void* { return ConnectivityService::Instance(); }},
    {"KemuSceneTransition", []() -> const void* { return KemuSceneTransition::Instancia(); }},
    {"MinigameTransition", []() -> const void* { return MinigameTransition::Runner(); }},
    {"KemuTouchGuard", []() -> const void* { return KemuTouchGuard::instance(); }},
    {"KemuKeyboardDismiss", []() -> const void* { return KemuKeyboardDismiss::Instancia(); }},
    {"ConnectivityGateUI", []() -> const void* { return ConnectivityGateUI::Instancia(); }},
    {"KemuDiagnosticoPantalla", []() -> const void* { return KemuDiagnosticoPantalla::Instancia(); }},
    {"GameManager", []() -> const void* { return GameManager::Existente(); }},
    {"KemuAudioRunner", []() -> const void* { return KemuAudioRunner::instancia(); }},
};

TEST(ProcessStateTest, TwoWorldsInARowShareNothing) {
  engine::LogCapture log;
  // Globals outlive a test, so the count is put back for the case where tests are repeated in one
  // process.
  g_controlTaps = 0;
  // Declared outside the inner scope so that the folder outlives the world that reads from it.
  TempFolder firstResources;
  {
    // The inner block ends this world, engine included, before the next one is built; the two must
    // not overlap.
    CoreWorld w(FirstRun(firstResources));
    LeaveStaticsBehind();
    // The scene singletons of the run, and the persistent services its start makes.
    engine::Engine& e = w.engine();
    e.CreateObject("GPS")->AddComponent<GPSLocationService>();
    e.CreateObject("Dialogos")->AddComponent<DialogueManager>();
    e.CreateObject("Mapa")->AddComponent<MapPlayerController>();
    e.CreateObject("Conexion")->AddComponent<ConnectivityService>();
    KemuSceneTransition::Inicializar();
    // The fade is a routine and needs a component to run on, so a bare one is made for it.
    // Starting it is what gives MinigameTransition its runner.
    w.engine().CreateObject("Anfitrion")->AddComponent<engine::Component>()->StartRoutine(MinigameTransition::FadeOut());
    KemuTouchGuard::Crear();
    KemuKeyboardDismiss::Arrancar();
    ConnectivityGateUI::Bootstrap();
    GameManager::Instance();
    // Proves that every instance did exist. Without this, a null in the next run could simply mean
    // that it was never made.
    for (const auto& [name, instance] : kInstances) ASSERT_NE(instance(), nullptr) << name;
    // Runs a frame with everything in place, so the first world ends after its components have
    // been at work and not merely created.
    w.world().Step();
  }
  CoreWorld w(NextRun());
  // The second world is not stepped first, so what is checked is the state that start-up leaves
  // and not something a frame put right.
  ExpectStaticsAsAtStartUp(w);
  for (const auto& [name, instance] : kInstances) EXPECT_EQ(instance(), nullptr) << name;
}

}  // namespace
}  // namespace kemu
