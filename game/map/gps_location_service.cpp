/*
 * Runs the device's location service and publishes its position, accuracy and status to the game.
 * One endless routine asks for permission, starts the device, takes a first fix and polls for
 * readings; each failure publishes the last known position as a fallback and waits before another
 * pass. Pause and focus events only raise a flag that cuts such a wait short. A new position is
 * stored first, then offered as the run's origin, and only then announced, so listeners find the
 * origin already set.
 */
#include "game/map/gps_location_service.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/base/log.h"
#include "engine/base/math.h"
#include "engine/location/location_service.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/scene/time.h"
#include "game/core/scene_singleton.h"
#include "game/map/geo_anchor_origin.h"

namespace kemu {
namespace {

using engine::LocationServiceStatus;

using Singleton = SceneSingleton<GPSLocationService>;

constexpr float kPermissionPollSec = 0.5f;
constexpr float kPermissionPollLimitSec = 15.0f;
// Counted in waits of one second each by WaitForDeviceStart.
constexpr int kStartWaitSeconds = 20;

}  // namespace

const char* ToString(GPSStatus status) {
  switch (status) {
    case GPSStatus::Initializing:
      return "Initializing";
    case GPSStatus::Running:
      return "Running";
    case GPSStatus::DegradedAccuracy:
      return "DegradedAccuracy";
    case GPSStatus::SignalLost:
      return "SignalLost";
    case GPSStatus::PermissionDenied:
      return "PermissionDenied";
    case GPSStatus::LocationDisabled:
      return "LocationDisabled";
    case GPSStatus::Failed:
      return "Failed";
  }
  // Reached only by a value outside the enumerators above.
  return "?";
}

GPSLocationService* GPSLocationService::Instance() { return Singleton::Instance(); }

// --- lifecycle ---------------------------------------------------------------

void GPSLocationService::Awake() { duplicate_ = !Singleton::Claim(*this, SecondInstance::DestroysItsObject); }

void GPSLocationService::OnEnable() {
  if (duplicate_) return;
  auto& engine = gameObject().engine();
  pauseListener_ = engine.applicationPause.Subscribe([this](bool paused) { OnApplicationPause(paused); });
  focusListener_ = engine.applicationFocus.Subscribe([this](bool hasFocus) { OnApplicationFocus(hasFocus); });
  // The first enabling leaves the launch to Start. Later ones must restart the sequence here,
  // because OnDisable stopped it and Start does not repeat.
  if (launched_) StartRoutine(StartSequence());
}

void GPSLocationService::Start() {
  if (duplicate_) return;
  launched_ = true;
  StartRoutine(StartSequence());
}

// Whenever the service ends or pauses, the device service it started ends
// with it, also while it is still starting: nobody else would stop it.
void GPSLocationService::OnDisable() {
  // A duplicate never subscribed or started anything, so it has nothing to undo.
  if (duplicate_) return;
  gameObject().engine().applicationPause.Unsubscribe(pauseListener_);
  gameObject().engine().applicationFocus.Unsubscribe(focusListener_);
  StopAllRoutines();
  StopDeviceIfStarted();
}

void GPSLocationService::OnDestroy() {
  if (duplicate_) return;
  // Does nothing when OnDisable has already stopped the device, since the flag is then clear.
  StopDeviceIfStarted();
}

void GPSLocationService::OnApplicationFocus(bool hasFocus) {
  // Only WaitForRetryOrFocus reads this flag; during the update loop it has no effect, and the
  // next wait clears it.
  if (hasFocus) wantsRecheck = true;
}

void GPSLocationService::OnApplicationPause(bool paused) {
  if (!paused) wantsRecheck = true;
}

// --- start sequence ------------------------------------------------------------

engine::Routine GPSLocationService::StartSequence() {
  // Never returns by itself; every path that fails waits before the next pass, so the loop cannot
  // spin within a frame.
  while (true) {
    const bool noDevice = Device() == nullptr;
    if (noDevice) {
      engine::Log::Warning("[GPS] No hay servicio de ubicacion en este dispositivo; instala una fuente de ubicacion.");
    } else {
      co_await AskPermission();
      if (!permissionResult_) {
        engine::Log::Warning("[GPS] Permiso denegado por el usuario.");
        // Compared before StartFallbackMode changes the status, so listeners hear of a denial once
        // and not again on each retry.
        if (status != GPSStatus::PermissionDenied) OnPermissionDenied.InvokeIsolated("[GPS] OnPermissionDenied");
        StartFallbackMode(GPSStatus::PermissionDenied);
        co_await WaitForRetryOrFocus(retryInterval);
        continue;
      }
    }
    // The device is looked up again because the permission poll may have lasted many seconds.
    // Having no device is handled like a disabled one.
    if (noDevice || !Device() || !Device()->isEnabledByUser()) {
      engine::Log::Warning("[GPS] El GPS del dispositivo esta desactivado.");
      if (status != GPSStatus::LocationDisabled) OnLocationDisabled.InvokeIsolated("[GPS] OnLocationDisabled");
      StartFallbackMode(GPSStatus::LocationDisabled);
      co_await WaitForRetryOrFocus(retryInterval);
      continue;
    }

    engine::Log::Info("[GPS] Iniciando el servicio de ubicacion del dispositivo...");
    SetStatus(GPSStatus::Initializing);
    Device()->Start({.desiredAccuracyMeters = distanceFilter, .updateDistanceMeters = distanceFilter});
    // Set before the wait, so that disabling the component during start-up still stops the device.
    deviceStarted_ = true;
    co_await WaitForDeviceStart();

    // A device that became ready on the last allowed wait has started; only
    // one that failed, stopped or is still starting has not.
    engine::LocationService* device = Device();
    // A reading is required too, because TakeFirstFix dereferences it without a check.
    if (!device || device->status() != LocationServiceStatus::Running || !device->lastData()) {
      engine::Log::Error("[GPS] No se pudo iniciar el servicio de ubicacion.");
      // Also ends a device still stuck in its start-up, so the next pass begins from a stopped
      // one.
      StopDeviceIfStarted();
      StartFallbackMode(GPSStatus::Failed);
      co_await WaitForRetryOrFocus(retryInterval);
      continue;
    }
    TakeFirstFix();
    co_await UpdateLoop();
    engine::Log::Warning("[GPS] El servicio se detuvo. Reintentando...");
    co_await WaitForRetryOrFocus(retryInterval);
  }
}

// Leaves its answer in permissionResult_, which the start sequence reads after awaiting it.
engine::Routine GPSLocationService::AskPermission() {
  permissionResult_ = PermissionGranted();
  if (permissionResult_) co_return;
  engine::Log::Info("[GPS] Solicitando permiso ACCESS_FINE_LOCATION...");
  if (engine::LocationService* device = Device()) device->RequestUserPermission(engine::kFineLocationPermission);
  float polledSec = 0;
  // Polls every 0.5 s up to 15 s, at most 30 waits, and ends early once the permission is granted.
  while (!PermissionGranted() && polledSec < kPermissionPollLimitSec) {
    co_await engine::WaitSeconds{kPermissionPollSec};
    polledSec += kPermissionPollSec;
  }
  // Asked once more so that a grant during the last wait still counts.
  permissionResult_ = PermissionGranted();
}

engine::Routine GPSLocationService::WaitForDeviceStart() {
  int countdown = kStartWaitSeconds;
  while (countdown > 0) {
    engine::LocationService* device = Device();
    // Any status other than Initializing ends the wait, failure included; the caller judges the
    // outcome.
    if (!device || device->status() != LocationServiceStatus::Initializing) break;
    co_await engine::WaitSeconds{1};
    --countdown;
  }
}

void GPSLocationService::TakeFirstFix() {
  const engine::LocationReading reading = *Device()->lastData();
  isRunning = true;
  // Must be set before PublishLocation, which latches the run's origin only when the fix is real.
  hasRealFix = true;
  accuracy = static_cast<float>(reading.horizontalAccuracy);
  lastFixTimestamp = reading.timestamp;
  // Starts the silence clock that ReadDevice compares with signalLostTimeout.
  lastFixRealtime = engine::Time::realtimeSinceStartup();
  signalCurrentlyLost = false;
  SetAccuracyStatus();
  OnAccuracyChanged.InvokeIsolated("[GPS] OnAccuracyChanged", accuracy);
  PublishLocation(static_cast<float>(reading.latitude), static_cast<float>(reading.longitude));
  engine::Log::Info("[GPS] Servicio de ubicacion activo.");
}

// --- update loop -----------------------------------------------------------------

engine::Routine GPSLocationService::UpdateLoop() {
  while (true) {
    co_await engine::WaitSeconds{updateInterval};
    engine::LocationService* device = Device();
    // Checked before the device status, so that switching location off is reported as
    // LocationDisabled and not as a failure.
    if (device && !device->isEnabledByUser()) {
      engine::Log::Warning("[GPS] El usuario desactivo el GPS durante el juego.");
      OnLocationDisabled.InvokeIsolated("[GPS] OnLocationDisabled");
      // With this status already set, the next pass of the start sequence does not raise
      // OnLocationDisabled a second time.
      SetStatus(GPSStatus::LocationDisabled);
      StopDeviceIfStarted();
      co_return;
    }
    if (!device || device->status() != LocationServiceStatus::Running) {
      // Leave Running: nothing live comes until a new pass starts the device.
      engine::Log::Warning("[GPS] El servicio dejo de correr.");
      StopDeviceIfStarted();
      SetStatus(GPSStatus::Failed);
      co_return;
    }
    ReadDevice();
  }
}

void GPSLocationService::ReadDevice() {
  const engine::LocationReading reading = *Device()->lastData();
  // Without a newer reading the last position is published again, so listeners get an update on
  // each poll even while the signal is lost.
  float lat = latitude;
  float lon = longitude;
  // A reading counts as new only when its timestamp advances; an unchanged one adds to the silence
  // measured below.
  if (reading.timestamp > lastFixTimestamp) {
    lastFixTimestamp = reading.timestamp;
    // Silence is measured on the engine's clock, so the device's timestamps never need to share
    // its time base.
    lastFixRealtime = engine::Time::realtimeSinceStartup();
    const float newAccuracy = static_cast<float>(reading.horizontalAccuracy);
    if (!engine::Approximately(newAccuracy, accuracy)) {
      accuracy = newAccuracy;
      OnAccuracyChanged.InvokeIsolated("[GPS] OnAccuracyChanged", accuracy);
    }
    if (signalCurrentlyLost) {
      signalCurrentlyLost = false;
      engine::Log::Info("[GPS] Senal recuperada.");
      OnSignalRestored.InvokeIsolated("[GPS] OnSignalRestored");
    }
    // Also what takes the status out of SignalLost once readings return.
    SetAccuracyStatus();
    lat = static_cast<float>(reading.latitude);
    lon = static_cast<float>(reading.longitude);
  } else {
    const double silentSec = engine::Time::realtimeSinceStartup() - lastFixRealtime;
    // The flag lets each outage be reported once. With a timeout of 10, silence of exactly 10 s is
    // still tolerated.
    if (!signalCurrentlyLost && silentSec > signalLostTimeout) {
      signalCurrentlyLost = true;
      char line[128];
      std::snprintf(line, sizeof line,
                    "[GPS] Senal perdida (%.0fs sin lectura nueva). Se mantiene la ultima posicion conocida.",
                    silentSec);
      engine::Log::Warning(line);
      OnSignalLost.InvokeIsolated("[GPS] OnSignalLost");
      SetStatus(GPSStatus::SignalLost);
    }
  }
  PublishLocation(lat, lon);
}

engine::Routine GPSLocationService::WaitForRetryOrFocus(float seconds) {
  // Drops requests made before this wait, so only a focus or resume during it ends it early.
  wantsRecheck = false;
  double waitedSec = 0;
  while (waitedSec < seconds && !wantsRecheck) {
    co_await engine::NextFrame{};
    // Unscaled time keeps the retry running when the game's time scale is zero.
    waitedSec += engine::Time::unscaledDeltaTime();
  }
  wantsRecheck = false;
}

// --- publication ---------------------------------------------------------------------

void GPSLocationService::SetStatus(GPSStatus newStatus) {
  // Repeated statuses are swallowed, so listeners hear only of changes, and reading status inside
  // the event gives the new value.
  if (newStatus == status) return;
  status = newStatus;
  engine::Log::Info(std::string("[GPS] Estado -> ") + ToString(newStatus));
  OnStatusChanged.InvokeIsolated("[GPS] OnStatusChanged", newStatus);
}

void GPSLocationService::PublishLocation(float lat, float lon) {
  latitude = lat;
  longitude = lon;
  // Happens before the event so that a building latching in response uses the shared origin.
  // Fallback positions published before any real fix are kept out by hasRealFix.
  if (hasRealFix && !GeoAnchorOrigin::HasOrigin) GeoAnchorOrigin::LatchIfNeeded(lat, lon);
  OnLocationUpdated.InvokeIsolated("[GPS] OnLocationUpdated", lat, lon);
}

void GPSLocationService::StartFallbackMode(GPSStatus reason) {
  // isRunning is true in fallback as well; it does not tell whether the position is real.
  // hasRealFix is left untouched, so an earlier real fix still counts.
  isRunning = true;
  SetStatus(reason);
  PublishLocation(latitude, longitude);
}

void GPSLocationService::SetAccuracyStatus() {
  // An accuracy equal to the threshold still counts as Running; only a larger error degrades it.
  SetStatus(accuracy > degradedAccuracyThreshold ? GPSStatus::DegradedAccuracy : GPSStatus::Running);
}

void GPSLocationService::StopDeviceIfStarted() {
  // Leaves alone a device this service did not start, and makes repeated calls from disabling,
  // destroying or failing harmless.
  if (!deviceStarted_) return;
  deviceStarted_ = false;
  engine::LocationService* device = Device();
  if (device &&
      (device->status() == LocationServiceStatus::Initializing || device->status() == LocationServiceStatus::Running))
    device->Stop();
}

// Looked up on every call instead of being stored, since the current device may change or vanish
// between waits.
engine::LocationService* GPSLocationService::Device() const { return engine::LocationService::Current(); }

bool GPSLocationService::PermissionGranted() const {
  engine::LocationService* device = Device();
  // No device counts as not granted.
  return device && device->HasUserAuthorizedPermission(engine::kFineLocationPermission);
}

}  // namespace kemu
