#include "game/kemu_start_hooks.h"

#include "engine/mapview/map_input_access.h"
#include "engine/mapview/map_input_hooks.h"
#include "engine/mapview/tile_manager.h"
#include "engine/render/texture_settings.h"
#include "engine/scene/engine.h"
#include "game/accounts/connectivity_service.h"
#include "game/core/dialogue_localization.h"
#include "game/core/kemu_device_memory.h"
#include "game/core/kemu_diagnostico_pantalla.h"
#include "game/core/kemu_scene_transition.h"
#include "game/core/kemu_touch_guard.h"
#include "game/core/localization_settings.h"
#include "game/core/mobile_performance_bootstrap.h"
#include "game/core/screen_orientation_lock.h"
#include "game/core/ui_strings.h"
#include "game/dialogue/dialogue_input_handler.h"
#include "game/map/geo_anchor_origin.h"
#include "game/map/kemu_tile_texture_optimizer.h"
#include "game/map/map_input_gate.h"
#include "game/map/map_player_controller.h"
#include "game/map/map_zoom_scale_reference.h"
#include "game/routes/baked_route_legs.h"
#include "game/routes/baked_street_network.h"
#include "game/routes/ors_shared_client.h"
#include "game/ui/connectivity_gate_ui.h"
#include "game/ui/kemu_keyboard_dismiss.h"

namespace kemu {
namespace {

using engine::HookWave;

void RegisterResets(engine::StartHooks& h) {
  const auto wave = HookWave::SubsystemRegistration;
  h.Add(wave, "KemuDeviceMemory.ResetStatics", KemuDeviceMemory::ResetStatics);
  h.Add(wave, "KemuDiagnosticoPantalla.ResetStatics", KemuDiagnosticoPantalla::ResetStatics);
  h.Add(wave, "KemuSceneTransition.ResetStatics", KemuSceneTransition::ResetStatics);
  h.Add(wave, "ScreenOrientationLock.ResetStatics", ScreenOrientationLock::ResetStatics);
  h.Add(wave, "UIStrings.ResetStatics", UIStrings::ResetStatics);
  h.Add(wave, "LocalizationSettings.ResetStatics", LocalizationSettings::ResetStatics);
  h.Add(wave, "DialogueLocalization.ResetStatics", DialogueLocalization::ResetStatics);
  h.Add(wave, "GeoAnchorOrigin.ResetForNewRun", GeoAnchorOrigin::ResetForNewRun);
  h.Add(wave, "MapInputGate.ResetStatics", MapInputGate::ResetStatics);
  h.Add(wave, "DialogueInputHandler.ResetStatics", DialogueInputHandler::ResetStatics);
  h.Add(wave, "MapInputHooks.Reset", engine::MapInputHooks::Reset);
  h.Add(wave, "ConnectivityService.ReiniciarEstado", ConnectivityService::ReiniciarEstado);
  h.Add(wave, "BakedStreetNetwork.Reset", BakedStreetNetwork::Reset);
  h.Add(wave, "BakedRouteLegs.Invalidate", BakedRouteLegs::Invalidate);
  h.Add(wave, "OrsSharedClient.Reset", [] { ResetSharedOrsHttpClient(); });
  h.Add(wave, "KemuTileTextureOptimizer.ReiniciarEstaticos", KemuTileTextureOptimizer::ReiniciarEstaticos);
  h.Add(wave, "TileManager.ResetStatics", engine::TileManager::ResetStatics);
  h.Add(wave, "TextureSettings.Reset", engine::TextureSettings::Reset);
  h.Add(wave, "MapInputAccess.Reset", engine::MapInputAccess::Reset);
  h.Add(wave, "MapZoomScaleReference.ResetStatics", MapZoomScaleReference::ResetStatics);
  h.Add(wave, "MapPlayerController.ResetStatics", MapPlayerController::ResetStatics);
}

void RegisterBeforeSceneLoad(engine::StartHooks& h) {
  const auto wave = HookWave::BeforeSceneLoad;
  h.Add(wave, "MobilePerformanceBootstrap.Init", MobilePerformanceBootstrap::Init);
  h.Add(wave, "ScreenOrientationLock.ForcePortraitOnBoot", ScreenOrientationLock::ForcePortraitOnBoot);
  h.Add(wave, "KemuSceneTransition.Inicializar", KemuSceneTransition::Inicializar);
  h.Add(wave, "ConnectivityService.Bootstrap", ConnectivityService::Bootstrap);
  h.Add(wave, "ConnectivityGateUI.Bootstrap", ConnectivityGateUI::Bootstrap);
  h.Add(wave, "KemuKeyboardDismiss.Arrancar", KemuKeyboardDismiss::Arrancar);
}

void RegisterAfterSceneLoad(engine::StartHooks& h) {
  const auto wave = HookWave::AfterSceneLoad;
  // Stands in for the map memory guard, which opens the forensic session
  // once it exists.
  h.Add(wave, "KemuDeviceMemory.StartForensics", KemuDeviceMemory::StartForensics);
  h.Add(wave, "KemuTouchGuard.Crear", KemuTouchGuard::Crear);
}

}  // namespace

void RegisterStartHooks(engine::Engine& engine) {
  engine::StartHooks& h = engine.startHooks();
  RegisterResets(h);
  RegisterBeforeSceneLoad(h);
  RegisterAfterSceneLoad(h);
}

}  // namespace kemu
