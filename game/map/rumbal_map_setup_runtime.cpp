// The map set-up's runtime half: zoom preload, readiness gate, zoom and pan
// limits, GPS recentring, one-finger turns and tile housekeeping.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "engine/base/log.h"
#include "engine/device/device_info.h"
#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/store/preference_store.h"
#include "game/core/kemu_device_memory.h"
#include "game/core/kemu_touch_guard.h"
#include "game/dialogue/dialogue_camera_director.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/map/geo_anchor_origin.h"
#include "game/map/gps_location_service.h"
#include "game/map/kemu_tile_texture_optimizer.h"
#include "game/map/map_geo_metrics.h"
#include "game/map/map_input_gate.h"
#include "game/map/map_memory_guardian.h"
#include "game/map/map_player_controller.h"
#include "game/map/map_zoom_scale_reference.h"
#include "game/map/rumbal_map_setup.h"

namespace kemu {
namespace {

using Optimizer = KemuTileTextureOptimizer;

// The avatar counts as followed while the map's centre is within this of it.
constexpr double kFollowToleranceMeters = 2.0;

// The format must take exactly one double. snprintf cuts a longer text to 31 characters plus the
// terminator instead of running past the buffer.
std::string Decimal(double v, const char* format) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// Without a dialogue manager this answers false, so scenes that have no dialogue behave as if none
// were active.
bool DialogueActive() {
  DialogueManager* d = DialogueManager::Instance();
  return d && d->IsDialogueActive();
}

// Null while no engine is current. Every caller tests the result before reading the mouse or the
// fingers.
engine::Input* CurrentInput() {
  engine::Engine* e = engine::Engine::CurrentOrNull();
  return e ? &engine::Input::For(*e) : nullptr;
}

}  // namespace

// --- read-outs ----------------------------------------------------------------------------

bool RumbalMapSetup::EsPrimeraCarga() { return engine::Prefs::GetInt(PrefMapaCargado, 0) == 0; }

// The larger of the two values applies on a first load, so a shorter first-load setting can't
// undercut the normal wait. With the defaults that is 28 seconds until a clean load has been
// stored, and 18 afterwards.
float RumbalMapSetup::MaxEsperaEfectiva() const {
  return EsPrimeraCarga() ? std::max(maxWaitSeconds, maxWaitPrimeraVezSeconds) : maxWaitSeconds;
}

// A missing map and a manager that throws both read as 0, which the readiness check and the quiet
// wait treat as nothing pending.
int RumbalMapSetup::ContarTilesPendientes(const engine::MapView* map) {
  if (!map) return 0;
  try {
    return map->tileManager().PendingCount();
  } catch (const std::exception&) {
    return 0;
  }
}

double RumbalMapSetup::SegundosDesdeInicio() const { return engine::Time::unscaledTime() - interactionStartTime_; }

// --- start and end --------------------------------------------------------------------------

void RumbalMapSetup::IniciarTiempoDeEjecucion() {
  // Both clocks start from the same instant: the readiness time counts from here, and the first
  // timed unload comes one full tileUnloadInterval later.
  interactionStartTime_ = engine::Time::unscaledTime();
  lastTileUnloadTime_ = interactionStartTime_;
  runtimeStarted_ = true;
  ConfigurarEscalaDeReferencia();
  if (GPSLocationService* gps = GPSLocationService::Instance()) {
    // The old subscription is dropped before the new one is made, so a second call can't leave two
    // handlers running for one fix.
    if (GPSLocationService* old = gps_.get()) old->OnLocationUpdated.Unsubscribe(gpsId_);
    gps_.Reset(gps);
    // The handler captures this component, so the subscription must end before the component does.
    // TerminarTiempoDeEjecucion does that through gps_ and gpsId_.
    gpsId_ = gps->OnLocationUpdated.Subscribe([this](float lat, float lon) { OnGPSUpdate(lat, lon); });
  }
  // Takes the present mouse position as the starting point. Otherwise the first Update would
  // measure its delta from the field's initial value and could see a large false drag.
  if (engine::Input* input = CurrentInput()) ultimoRaton_ = input->mousePosition();
  StartRoutine(PrecargarZoom());
}

void RumbalMapSetup::TerminarTiempoDeEjecucion() {
  if (GPSLocationService* gps = gps_.get()) gps->OnLocationUpdated.Unsubscribe(gpsId_);
  gps_.Reset();
  gpsId_ = 0;
}

// Author-sized models keep their size at the reference zoom on this device's
// mesh, whatever its grade: the reference is measured, not assumed.
void RumbalMapSetup::ConfigurarEscalaDeReferencia() {
  // The latitude comes from the anchor origin if there is one, then from the GPS service, and from
  // the map's centre only when neither exists. It matters because the units per metre depend on
  // it.
  double lat = map_ ? map_->center().lat : 0;
  if (GeoAnchorOrigin::HasOrigin) {
    lat = GeoAnchorOrigin::OriginLat;
  } else if (GPSLocationService* gps = GPSLocationService::Instance()) {
    lat = gps->Latitude();
  }
  MapZoomScaleReference::Configure(static_cast<float>(UnidadesPorMetroDeReferencia(lat)));
}

// --- zoom preload ------------------------------------------------------------------------------

engine::Routine RumbalMapSetup::PrecargarZoom() {
  // With nothing to preload the flag is set at once. If it stayed false, the readiness check could
  // never be clean and would run to the maximum wait.
  if (effectiveNivelesPrecarga <= 0 || !map_) {
    precargaCompleta = true;
    co_return;
  }
  co_await engine::NextFrame{};  // the avatar sets the starting zoom meanwhile
  if (!map_) co_return;
  // Read once and kept for the whole routine, because DeclararListo may store the clean-load
  // preference while the routine is suspended.
  const bool primera = EsPrimeraCarga();
  const float zBase = map_->zoom();
  int nivelPrevio = static_cast<int>(std::floor(zBase));
  int niveles = 0;
  co_await EsperarTilesQuietos(primera ? 9.0 : 6.0);
  // With a start zoom of 20, minZoom 19 and three levels, the first pass loads 19. The second
  // computes max(19, 18) = 19, which isn't below the previous level, so the loop ends with one
  // level counted. A start at 19 loads no extra level.
  for (int i = 1; i <= effectiveNivelesPrecarga && !mapInteractionReady; ++i) {
    const float z = std::max(MinimoEfectivo(), std::floor(zBase) - static_cast<float>(i));
    const int nivel = static_cast<int>(std::floor(z));
    if (nivel >= nivelPrevio || !map_) break;
    map_->SetZoom(z);
    map_->Redraw();
    // With the default of 8 seconds per level, a first load waits up to 12 seconds here and a
    // later one up to 8.
    co_await EsperarTilesQuietos(segundosPorNivelPrecarga * (primera ? 1.5 : 1.0));
    nivelPrevio = nivel;
    ++niveles;
  }
  if (!map_) co_return;
  // The levels were loaded by moving the visible map, so the starting zoom has to be put back on
  // both paths, including when readiness cut the loop short.
  map_->SetZoom(zBase);
  map_->Redraw();
  if (mapInteractionReady) {
    engine::Log::Info("[MapSetup] Precarga cortada por tiempo: zoom devuelto a " + Decimal(zBase, "%.1f") + " tras " +
                      std::to_string(niveles) + " nivel(es).");
    co_return;
  }
  // The return to the starting zoom may request tiles again, so the preload isn't called complete
  // until those are quiet too or the limit passes.
  co_await EsperarTilesQuietos(segundosPorNivelPrecarga);
  precargaCompleta = true;
  engine::Log::Info("[MapSetup] Precarga de zoom lista: " + std::to_string(niveles) + " nivel(es) por debajo de " +
                    Decimal(zBase, "%.1f") + " ya residentes en memoria.");
}

engine::Routine RumbalMapSetup::EsperarTilesQuietos(double limiteSec) {
  // Two frames pass before the first count, so that a zoom or redraw just ordered has time to show
  // up as pending tiles. The time limit starts after them.
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  const double inicio = engine::Time::unscaledTime();
  // Three quiet checks in a row are required, and any pending tile or queued texture starts the
  // count again. Quiet, quiet, busy, quiet, quiet, quiet therefore ends at the sixth check. A
  // single quiet frame may just be a gap between requests.
  int quietos = 0;
  while (engine::Time::unscaledTime() - inicio < limiteSec && !mapInteractionReady) {
    if (Optimizer::Pendientes() > 0) Optimizer::VaciarCola();
    if (ContarTilesPendientes(map_.get()) > 0 || Optimizer::Pendientes() > 0) {
      quietos = 0;
    } else if (++quietos >= 3) {
      break;
    }
    co_await engine::NextFrame{};
  }
}

// --- readiness ------------------------------------------------------------------------------------

void RumbalMapSetup::ComprobarListo() {
  const double t = SegundosDesdeInicio();
  if (Optimizer::Pendientes() > 0) Optimizer::VaciarCola();
  const int pending = ContarTilesPendientes(map_.get());
  const int queued = Optimizer::Pendientes();
  // All four conditions must hold in the same frame. With 3 tiles pending at 12 seconds a later
  // load keeps waiting, since 12 is under 18. At 18 seconds it is declared ready with clean false.
  const bool clean = pending == 0 && queued == 0 && precargaCompleta && t >= minSettleSeconds;
  if (!clean && t < MaxEsperaEfectiva()) return;
  DeclararListo(t, pending, queued, clean);
}

void RumbalMapSetup::DeclararListo(double t, int pending, int queued, bool clean) {
  // Read before the preference is written below. Afterwards it would be false on every clean load,
  // and the log would never report a clean first one.
  const bool primera = EsPrimeraCarga();
  // A load ended by the timeout leaves the preference alone, so the next run still counts as a
  // first load and keeps the longer waits.
  if (clean) {
    engine::Prefs::SetInt(PrefMapaCargado, 1);
    engine::Prefs::Save();
  }
  // This flag also ends the preload: its level loop and its quiet waits test it, and the routine
  // then restores the starting zoom.
  mapInteractionReady = true;
  precargaCompleta = true;
  Optimizer::ModoCargaInicial = false;
  // Under a memory trim the guardian keeps one download at a time and takes
  // this count as the one to put back; raising it here would undo the trim,
  // and the restore would bring back the load's count.
  if (!MapMemoryGuardian::TomarDescargas(effectiveMaxDownloads))
    engine::TileManager::SetMaxConcurrentDownloads(effectiveMaxDownloads);
  // Update runs Mantenimiento before the readiness check, so the zoom range is already on the view
  // when gestures become possible.
  if (auto* input = input_.get()) input->SetEnabled(true);
  const std::string segundos = Decimal(t, "%.1f");
  engine::Log::Info("[MapSetup] Mapa listo en " + segundos + "s (descargas=" + std::to_string(pending) + ", cola=" +
                    std::to_string(queued) + ", precarga=" + (clean ? "completa" : "INCOMPLETA por timeout") +
                    ", descargas en juego=" + std::to_string(effectiveMaxDownloads) + ")");
  KemuDeviceMemory::Log("MapaListo " + segundos + "s | descargas=" + std::to_string(pending) +
                        " | cola=" + std::to_string(queued) + " | " + (clean ? "completa" : "POR TIMEOUT") +
                        " | primeraVez=" + (primera ? "True" : "False"));
}

// --- per frame ---------------------------------------------------------------------------------------

int RumbalMapSetup::DedosActivos() const {
  // Counts fingers only. Without a touchscreen it is 0, and the mouse buttons are tested
  // separately by AlgoPulsado and Update.
  engine::Input* input = CurrentInput();
  return input && input->hasTouchscreen() ? KemuTouchGuard::DedosReales() : 0;
}

bool RumbalMapSetup::AlgoPulsado() const {
  if (DedosActivos() > 0) return true;
  engine::Input* input = CurrentInput();
  return input &&
         (input->GetMouseButton(engine::MouseButton::Left) || input->GetMouseButton(engine::MouseButton::Right));
}

void RumbalMapSetup::Update() {
  if (!runtimeStarted_) return;
  const double now = engine::Time::unscaledTime();
  // The stored time starts at -999, so the first Update runs this at once and later ones at most
  // once a second.
  if (now - lastBuildingsGuardTime_ >= 1.0) {
    lastBuildingsGuardTime_ = now;
    QuitarEdificiosProcedurales();
  }
  engine::Input* input = CurrentInput();
  const int dedos = DedosActivos();
  const bool pressed = AlgoPulsado();
  const engine::Vector2 raton = input ? input->mousePosition() : engine::Vector2{};
  const engine::Vector2 deltaRaton = raton - ultimoRaton_;
  // Stored every frame, before any early return, so the first drag after a blocked or two-finger
  // frame doesn't receive all the movement made meanwhile.
  ultimoRaton_ = raton;
  MigaDeZoom(dedos);
  // Placed ahead of the readiness and input-gate returns, because tiles need unloading during the
  // load and while input is blocked as well.
  MantenimientoDeTiles(pressed);
  if (!mapInteractionReady) {
    Mantenimiento(pressed);
    ComprobarListo();
    return;
  }
  // From here on a closed gate stops the orbit guard, the range upkeep and the one-finger turn
  // together.
  if (MapInputGate::IsBlocked()) return;
  GuardiaDeOrbita();
  const bool izquierdo = input && input->GetMouseButton(engine::MouseButton::Left);
  const bool derecho = input && input->GetMouseButton(engine::MouseButton::Right);
  if (dedos >= 2 || derecho) return;  // the pinch has the frame
  // Once the map is ready, upkeep runs only with nothing held, so the zoom and centre corrections
  // don't pull against a gesture in progress.
  if (dedos == 0 && !izquierdo) {
    Mantenimiento(pressed);
    return;
  }
  GiroConUnDedo(input && input->hasTouchscreen() ? KemuTouchGuard::DeltaPrimerDedo() : deltaRaton);
}

// Only horizontal movement turns the camera. At the default sensitivity of 0.1, a 50-pixel drag
// adds 5 to the yaw.
void RumbalMapSetup::GiroConUnDedo(engine::Vector2 delta) {
  auto* orbit = orbit_.get();
  if (!orbit || std::fabs(delta.x) <= 0.0001f) return;
  orbit->yaw += delta.x * dragRotateSensitivity;
}

void RumbalMapSetup::GuardiaDeOrbita() {
  auto* orbit = orbit_.get();
  if (!orbit || orbit->enabled() || DialogueActive()) return;
  // The dialogue camera switches the orbit off while it holds the camera and back on itself.
  if (const auto* director = DialogueCameraDirector::Instance();
      director && director->isActiveAndEnabled() && director->ControlaLaCamara())
    return;
  orbit->SetEnabled(true);
  orbit->UpdateCameraPosition();
  const double now = engine::Time::unscaledTime();
  // The orbit is switched back on each time it is found off, but the warning is written at most
  // once every 5 seconds.
  if (now < proximoAvisoOrbita_) return;
  proximoAvisoOrbita_ = now + 5.0;
  engine::Log::Warning(
      "[RumbalMapSetup] La orbita de camara estaba apagada sin motivo; se vuelve a encender para no perder el giro de "
      "360 grados.");
}

void RumbalMapSetup::MigaDeZoom(int dedos) {
  if (!registrarZoomEnDispositivo || !map_) return;
  const float zoom = map_->zoom();
  // A negative previous value means no sample yet, so the first call only records the zoom. The
  // comparison is between successive frames, so a drift slower than 0.001 per frame isn't logged.
  if (zoomDiagPrevio_ >= 0 && std::fabs(zoom - zoomDiagPrevio_) >= 0.001f) {
    KemuDeviceMemory::Log("ZoomDiag " + Decimal(zoomDiagPrevio_, "%.3f") + " -> " + Decimal(zoom, "%.3f") +
                          " | dedos=" + std::to_string(dedos) +
                          " | frame=" + Decimal(engine::Time::unscaledDeltaTime() * 1000.0, "%.0f") +
                          "ms | cola=" + std::to_string(Optimizer::Pendientes()) +
                          " | listo=" + (mapInteractionReady ? "True" : "False"));
  }
  zoomDiagPrevio_ = zoom;
}

void RumbalMapSetup::MantenimientoDeTiles(bool pressed) {
  engine::MapView* view = map_.get();
  if (!view) return;
  const double now = engine::Time::unscaledTime();
  if (mostrarDiagnosticoMemoria && now - ultimoResumenTiles_ >= 5.0) {
    ultimoResumenTiles_ = now;
    KemuDeviceMemory::Log("TilesDiag " + Optimizer::Resumen());
  }
  auto* tiles = tileSet_.get();
  // Testing that compression is still off makes the switch and its warning happen once, not every
  // frame, as long as the setting stays on.
  if (Optimizer::ApagadoPorFallos() && tiles && !tiles->compressTextures) {
    tiles->compressTextures = true;
    engine::Log::Warning(
        "[MapSetup] El optimizador de tiles se apago tras fallos seguidos; la compresion vuelve al mapa para "
        "que los tiles no queden sin comprimir.");
  }
  const bool recienSoltado = hadFingersLastFrame_ && !pressed;
  // Updated before the early return below, otherwise the release of a press would be missed or
  // seen again on later frames.
  hadFingersLastFrame_ = pressed;
  // A release unloads straight away and restarts the interval. If the last unload was at 10.0 and
  // the press ends at 10.7, tiles are unloaded at 10.7 and next at 12.7.
  if (!recienSoltado && now - lastTileUnloadTime_ < tileUnloadInterval) return;
  // Set before the attempt, so a manager that throws is tried again after the interval and not on
  // every frame.
  lastTileUnloadTime_ = now;
  try {
    view->tileManager().UnloadUnusedTiles();
  } catch (const std::exception&) {
    // Tried again at the next interval.
  }
}

// --- housekeeping --------------------------------------------------------------------------------------

void RumbalMapSetup::Mantenimiento(bool pressed) {
  const engine::DeviceInfo& device = engine::Device::Get();
  if (autoAdjustOnResize && (device.screenWidth() != lastScreenWidth_ || device.screenHeight() != lastScreenHeight_)) {
    lastScreenWidth_ = device.screenWidth();
    lastScreenHeight_ = device.screenHeight();
    // The coverage comes first because the reference scale is measured on the resulting mesh.
    AplicarCobertura();
    ConfigurarEscalaDeReferencia();
  }
  InstalarRangoDeZoom();
  AnclarRangoDePaseo();
  // This clamps the centre into the pan range first. SeguirAvatarFueraDeZona then compares the
  // clamped centre with the avatar to tell whether the range is holding the map back.
  MantenerRangos(pressed);
  SeguirAvatarFueraDeZona();
  if (auto* orbit = orbit_.get(); orbit && std::fabs(orbit->distance - cameraDistance) > 1e-3f)
    orbit->distance = cameraDistance;
}

void RumbalMapSetup::InstalarRangoDeZoom() {
  engine::MapView* view = map_.get();
  if (zoomLimitsApplied || !view) return;
  // An existing range keeps its other settings, and only the two limits are replaced. The full set
  // of values is used only when the view has no range yet.
  engine::ZoomRange range =
      view->zoomRange() ? *view->zoomRange() : engine::ZoomRange{MinimoEfectivo(), maxZoom, 1, 20.999f};
  range.minZoom = MinimoEfectivo();
  range.maxZoom = maxZoom;
  view->SetZoomRange(range);  // re-clamps the zoom into the range
  zoomLimitsApplied = true;
}

void RumbalMapSetup::AnclarRangoDePaseo() {
  engine::MapView* view = map_.get();
  // Waits for a real fix and then installs the range once. Moving it later means clearing
  // locationAnchored first, or this call returns without effect.
  if (locationAnchored || !restrictPanArea || !hasAnchorCandidate || !view) return;
  engine::LocationRange range;
  // The radius is in degrees, so the area is a box: 0.01 is about 1.1 km north and south, and less
  // east and west away from the equator. An anchor at latitude 40 allows 39.99 to 40.01.
  range.minLat = anchorLat - panRadiusDegrees;
  range.maxLat = anchorLat + panRadiusDegrees;
  range.minLon = anchorLon - panRadiusDegrees;
  range.maxLon = anchorLon + panRadiusDegrees;
  range.limitsBorder = true;
  view->SetLocationRange(range);
  locationAnchored = true;
}

void RumbalMapSetup::MantenerRangos(bool pressed) {
  engine::MapView* view = map_.get();
  if (!view) return;
  if (zoomLimitsApplied) {
    const engine::ZoomRange* r = view->zoomRange();
    if (!r || r->minZoom != MinimoEfectivo() || r->maxZoom != maxZoom) {
      // Cleared because InstalarRangoDeZoom returns early while it is set. This restores the
      // limits when the view's range was removed or changed elsewhere.
      zoomLimitsApplied = false;
      InstalarRangoDeZoom();
    }
    if (!pressed) {
      const float z = std::clamp(view->zoom(), MinimoEfectivo(), maxZoom);
      if (z != view->zoom()) view->SetZoom(z);
    }
  }
  if (!locationAnchored || !restrictPanArea) return;
  const engine::LocationRange* r = view->locationRange();
  if (!r) return;
  const engine::GeoPoint c = view->center();
  const float lat = static_cast<float>(std::clamp(c.lat, r->minLat, r->maxLat));
  const float lon = static_cast<float>(std::clamp(c.lon, r->minLon, r->maxLon));
  // The centre is written only when it lies outside the range, so a map at rest inside it isn't
  // moved by the narrowing to float. SetCenter takes the longitude first.
  if (c.lat < r->minLat || c.lat > r->maxLat || c.lon < r->minLon || c.lon > r->maxLon) view->SetCenter(lon, lat);
}

// The pan range keeps the map near where the player started, but the avatar
// may walk farther than its radius: the range would then pin the centre while
// the avatar walks off the screen. When the avatar drives the centre and the
// range held the centre away from it, the range moves to the avatar.
void RumbalMapSetup::SeguirAvatarFueraDeZona() {
  engine::MapView* view = map_.get();
  MapPlayerController* avatar = MapPlayerController::Instance();
  if (!view || !locationAnchored || !restrictPanArea || !avatar || !MapPlayerController::ControlsMapCenter()) return;
  double lat = 0, lon = 0;
  if (!avatar->TryGetDisplayedGeo(lat, lon)) return;
  const engine::GeoPoint c = view->center();
  const MetrosEN off = MapGeoMetrics::OffsetMeters(lat, lon, c.lat, c.lon);
  // An avatar 1.2 m east and 1.5 m north of the centre is about 1.9 m away and leaves the range
  // where it is. Beyond 2 m the range moves.
  if (std::hypot(off.east, off.north) <= kFollowToleranceMeters) return;
  anchorLat = lat;
  anchorLon = lon;
  // The flag is cleared so the range can be installed around the new anchor, and that happens
  // before SetCenter, since the old range could still hold the centre back.
  locationAnchored = false;
  AnclarRangoDePaseo();
  view->SetCenter(lon, lat);
  engine::Log::Info("[MapSetup] Zona de paseo recentrada en el avatar (" + Decimal(lat, "%.6f") + ", " +
                    Decimal(lon, "%.6f") + ").");
}

// --- GPS ---------------------------------------------------------------------------------------------------

void RumbalMapSetup::OnGPSUpdate(float lat, float lon) {
  // The pan range stands on the first real fix: a fallback position (the
  // built-in default) may lie far from the player and would fence them out.
  GPSLocationService* gps = GPSLocationService::Instance();
  // Only the first real fix becomes the anchor here, and later ones leave it alone. The range
  // itself is installed by the next Mantenimiento.
  if (!hasAnchorCandidate && gps && gps->HasRealFix()) {
    anchorLat = lat;
    anchorLon = lon;
    hasAnchorCandidate = true;
  }
  // The fix doesn't recentre the map while the avatar drives the centre or while a finger or
  // button is down, so it can't pull the map away mid-gesture.
  if (MapPlayerController::ControlsMapCenter() || AlgoPulsado()) return;
  if (engine::MapView* view = map_.get()) {
    try {
      view->SetCenter(lon, lat);
    } catch (const std::exception&) {
      // The next fix recentres again.
    }
  }
}

}  // namespace kemu
