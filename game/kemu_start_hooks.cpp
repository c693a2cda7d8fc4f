/*
 * Declares what the game runs at start-up and in which wave, and can put its process-wide state
 * back on request. Three helpers each fill one wave of a hook list: the resets, the work before
 * the first scene and the work after it. RegisterStartHooks adds all three to the engine's list,
 * while ResetProcessState runs the resets alone on a private one. Both take the resets from the
 * same table, so a new one is written once. The resets belong in the first wave, because later
 * hooks fill in state that they clear, such as KemuUIHooks.
 */
#include "game/kemu_start_hooks.h"

#include "engine/scene/engine.h"
#include "game/accounts/connectivity_service.h"
#include "game/accounts/kemu_backend_settings.h"
#include "game/accounts/kemu_parental_control.h"
#include "game/accounts/kemu_progreso_sync.h"
#include "game/accounts/kemu_session_keeper.h"
#include "game/accounts/kemu_session_store.h"
#include "game/core/addressable_scene_loader.h"
#include "game/core/dialogue_localization.h"
#include "game/core/game_manager.h"
#include "game/accessibility/kemu_accessibility_runtime.h"
#include "game/core/kemu_accessibility.h"
#include "game/core/kemu_audio_manager.h"
#include "game/core/kemu_device_memory.h"
#include "game/core/kemu_diagnostico_pantalla.h"
#include "game/core/kemu_haptics.h"
#include "game/core/kemu_scene_transition.h"
#include "game/core/kemu_sfx.h"
#include "game/core/kemu_sfx_runner.h"
#include "game/core/kemu_touch_guard.h"
#include "game/core/localization_settings.h"
#include "game/core/mobile_performance_bootstrap.h"
#include "game/core/screen_orientation_lock.h"
#include "game/core/ui_strings.h"
#include "game/dialogue/dialogue_camera_director.h"
#include "game/dialogue/dialogue_input_handler.h"
#include "game/dialogue/dialogue_text_key_resolver.h"
#include "game/dialogue/tap_to_open_dialogue.h"
#include "game/map/geo_anchor_origin.h"
#include "game/map/geo_anchored_building.h"
#include "game/map/kemu_tile_texture_optimizer.h"
#include "game/map/map_input_gate.h"
#include "game/map/map_memory_guardian.h"
#include "game/map/map_player_controller.h"
#include "game/map/map_zoom_scale_reference.h"
#include "game/minigames/minigame_music_bus.h"
#include "game/minigames/minigame_progress.h"
#include "game/minigames/minigame_session_score.h"
#include "game/minigames/minigame_theme_request.h"
#include "game/routes/baked_asset_text.h"
#include "game/routes/baked_street_network.h"
#include "game/routes/minijuego_abierto.h"
#include "game/routes/ors_shared_client.h"
#include "game/routes/route_host_character.h"
#include "game/ui/connectivity_gate_ui.h"
#include "game/ui/kemu_keyboard_dismiss.h"
#include "game/ui/kemu_language_selector.h"
#include "game/ui/kemu_language_selector_hooks.h"
#include "game/ui/kemu_main_menu_hooks.h"
#include "game/ui/kemu_modal_kit.h"
#include "game/ui/kemu_ui_hooks.h"

namespace kemu {
namespace {

using engine::HookWave;

// One row of the reset table: the label given to the hook list and the function to call. The plain
// function pointer lets the table be constexpr, but it accepts only a function with no parameters
// and no result, or a lambda without captures. A setter such as DialogueTextKeyResolver::Set
// therefore sits in a small lambda that passes it an empty value.
struct ProcessReset {
  const char* name;
  void (*reset)();
};

// Every process-wide state of the game that outlives a scene, put back as a
// fresh process has it. Not listed: the scene singletons' instances, weak
// handles that read empty once their component is gone; identity serials
// (street-graph build stamps, list identities), which must never repeat; the
// code-drawn sprites, constants made once. The engine puts back its own
// statics whenever an engine is created or destroyed.
constexpr ProcessReset kProcessResets[] = {
    // core
    {"KemuDeviceMemory.ResetStatics", KemuDeviceMemory::ResetStatics},
    {"KemuAccessibility.ResetStatics", KemuAccessibility::ResetStatics},
    {"KemuHaptics.ResetStatics", KemuHaptics::ResetStatics},
    {"KemuDiagnosticoPantalla.ResetStatics", KemuDiagnosticoPantalla::ResetStatics},
    {"KemuSceneTransition.ResetStatics", KemuSceneTransition::ResetStatics},
    {"AddressableSceneLoader.ResetStatics", AddressableSceneLoader::ResetStatics},
    {"ScreenOrientationLock.ResetStatics", ScreenOrientationLock::ResetStatics},
    {"UIStrings.ResetStatics", UIStrings::ResetStatics},
    {"LocalizationSettings.ResetStatics", LocalizationSettings::ResetStatics},
    {"DialogueLocalization.ResetStatics", DialogueLocalization::ResetStatics},
    {"GameManager.ResetStatics", GameManager::ResetStatics},
    {"KemuAudioManager.ResetStatics", KemuAudioManager::ResetStatics},
    {"KemuSfx.ResetStatics", KemuSfx::ResetStatics},
    // dialogue
    {"DialogueInputHandler.ResetStatics", DialogueInputHandler::ResetStatics},
    {"DialogueTextKeyResolver.Set", [] { DialogueTextKeyResolver::Set({}); }},
    {"TapToOpenDialogue.ResetStatics", TapToOpenDialogue::ResetStatics},
    {"DialogueCameraDirector.ResetStatics", DialogueCameraDirector::ResetStatics},
    // map
    {"GeoAnchorOrigin.ResetForNewRun", GeoAnchorOrigin::ResetForNewRun},
    {"GeoAnchoredBuilding.ResetStatics", GeoAnchoredBuilding::ResetStatics},
    {"MapInputGate.ResetStatics", MapInputGate::ResetStatics},
    {"MapMemoryGuardian.ResetStatics", MapMemoryGuardian::ResetStatics},
    {"KemuTileTextureOptimizer.ReiniciarEstaticos", KemuTileTextureOptimizer::ReiniciarEstaticos},
    {"MapZoomScaleReference.ResetStatics", MapZoomScaleReference::ResetStatics},
    {"MapPlayerController.ResetStatics", MapPlayerController::ResetStatics},
    // accounts
    {"ConnectivityService.ReiniciarEstado", ConnectivityService::ReiniciarEstado},
    {"ConnectivityService.SetForensicLog", [] { ConnectivityService::SetForensicLog({}); }},
    {"KemuBackendSettings.Reset", KemuBackendSettings::Reset},
    {"KemuSessionStore.Reset", KemuSessionStore::Reset},
    {"KemuParentalControl.Reset", KemuParentalControl::Reset},
    {"KemuProgresoSync.ResetStatics", KemuProgresoSync::ResetStatics},
    {"KemuSessionKeeper.ResetStatics", KemuSessionKeeper::ResetStatics},
    // routes
    {"BakedAssetText.SetReader", [] { BakedAssetText::SetReader({}); }},
    {"BakedStreetNetwork.Reset", BakedStreetNetwork::Reset},
    {"OrsSharedClient.Reset", [] { ResetSharedOrsHttpClient(); }},
    {"RouteHostCharacter.ResetStatics", RouteHostCharacter::ResetStatics},
    {"MinijuegoAbierto.Reset", MinijuegoAbierto::Reset},
    // minigames (the fade overlay needs none: its weak handle reads empty
    // once its engine is gone, and a new one is built on the next fade)
    {"MinigameSessionScore.Reiniciar", MinigameSessionScore::Reiniciar},
    {"MinigameProgress.Reiniciar", MinigameProgress::Reiniciar},
    {"MinigameThemeRequest.Reiniciar", MinigameThemeRequest::Reiniciar},
    {"MinigameMusicBus.Reiniciar", MinigameMusicBus::Reiniciar},
    // ui
    {"KemuModalKit.ResetStatics", KemuModalKit::ResetStatics},
    {"KemuUIHooks.Reset", KemuUIHooks::Reset},
    {"KemuMainMenuHooks.Reset", KemuMainMenuHooks::Reset},
    {"KemuLanguageSelectorHooks.Reset", KemuLanguageSelectorHooks::Reset},
    {"KemuLanguageSelector.ReiniciarEstaticos", KemuLanguageSelector::ReiniciarEstaticos},
};

// Each row becomes a hook of its own, added in table order under its own label, so a failure can
// be logged by name and does not take the other rows with it. The KemuSfx row, for example, is
// added as "KemuSfx.ResetStatics" with KemuSfx::ResetStatics. A class that gains process-wide
// state needs a row in the table and no change here.
void RegisterResets(engine::StartHooks& h) {
  for (const ProcessReset& r : kProcessResets) h.Add(HookWave::SubsystemRegistration, r.name, r.reset);
}

// Added in the order written, to run once the resets are done and before the first scene is there.
// A hook placed here should therefore not look for objects of that scene; what depends on them
// belongs in RegisterAfterSceneLoad or must be looked up later, as anfitrionPersistente does.
void RegisterBeforeSceneLoad(engine::StartHooks& h) {
  const auto wave = HookWave::BeforeSceneLoad;
  h.Add(wave, "MobilePerformanceBootstrap.Init", MobilePerformanceBootstrap::Init);
  h.Add(wave, "ScreenOrientationLock.ForcePortraitOnBoot", ScreenOrientationLock::ForcePortraitOnBoot);
  h.Add(wave, "KemuSceneTransition.Inicializar", KemuSceneTransition::Inicializar);
  // Wrapped in a lambda, which takes no arguments and drops whatever the call may return.
  h.Add(wave, "KemuSfxRunner.Arrancar", [] { KemuSfxRunner::Arrancar(); });
  h.Add(wave, "ConnectivityService.Bootstrap", ConnectivityService::Bootstrap);
  h.Add(wave, "ConnectivityGateUI.Bootstrap", ConnectivityGateUI::Bootstrap);
  h.Add(wave, "KemuKeyboardDismiss.Arrancar", KemuKeyboardDismiss::Arrancar);
  h.Add(wave, "GameManager.VigilarCierre", GameManager::VigilarCierre);
  // Two lambdas at two moments. The outer one runs in this wave; assigning directly during
  // registration would come too early, since the KemuUIHooks reset of the first wave would wipe
  // the value again. The inner one runs whenever the host is asked for, so it finds the
  // GameManager of that moment and not one remembered from start-up.
  h.Add(wave, "KemuUIHooks.anfitrionPersistente", [] {
    KemuUIHooks::Get().anfitrionPersistente = []() -> engine::Component* { return GameManager::Existente(); };
  });
  // The assignment waits for the wave for the same reason: it has to follow the KemuUIHooks reset.
  // Only the function is stored here; nothing vibrates at start-up.
  h.Add(wave, "KemuUIHooks.hapticoError", [] { KemuUIHooks::Get().hapticoError = KemuHaptics::Error; });
}

// For what needs the first scene in place. The guardian is added ahead of the others, so keep it
// first when adding a hook to this wave.
void RegisterAfterSceneLoad(engine::StartHooks& h) {
  const auto wave = HookWave::AfterSceneLoad;
  // The guardian opens the forensic session as it is made.
  h.Add(wave, "MapMemoryGuardian.Bootstrap", MapMemoryGuardian::Bootstrap);
  h.Add(wave, "KemuTouchGuard.Crear", KemuTouchGuard::Crear);
  h.Add(wave, "KemuAccessibilityRuntime.Crear", KemuAccessibilityRuntime::Crear);
  h.Add(wave, "KemuSessionKeeper.Arrancar", KemuSessionKeeper::Arrancar);
}

}  // namespace

// Works on the process and not on an engine, so it needs none and leaves the hooks registered with
// one untouched. Only the first wave is run: services are not started again, and hooks the resets
// clear, such as hapticoError, stay empty until a real start runs the BeforeSceneLoad wave.
void ResetProcessState() {
  // Through a start-hook list of its own, so that a failing reset is logged
  // and the rest still run, exactly as in the first wave of a real start.
  engine::StartHooks resets;
  // The list is local and holds nothing but the resets, so running it cannot set off any start-up
  // work; it goes away when the function returns.
  RegisterResets(resets);
  resets.Run(HookWave::SubsystemRegistration);
}

// Only registers; the work happens when the engine runs its waves. It has to be called before the
// first of them, or the resets would miss their turn and state left by an earlier engine in the
// same process would carry over into the new run.
void RegisterStartHooks(engine::Engine& engine) {
  engine::StartHooks& h = engine.startHooks();
  RegisterResets(h);
  RegisterBeforeSceneLoad(h);
  RegisterAfterSceneLoad(h);
}

}  // namespace kemu
