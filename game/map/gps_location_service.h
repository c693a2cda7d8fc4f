#pragma once
// The map scene's single source of the player's position. It asks for the
// fine-location permission, starts the device location service, reads it once
// a second and publishes a position on every tick with a status that says
// whether it is live, imprecise, stale or a fallback. It never stops the game:
// on refusal, a switched-off GPS, a failed start or a quiet signal it keeps
// publishing the last known position (the default position before any real
// fix) and retries every retryInterval seconds, sooner on return to the app.
//
// Status machine:
//   any                    -> PermissionDenied   permission still refused after the 15 s poll
//   any                    -> LocationDisabled   location switch off at start or during the loop
//   any but Initializing   -> Initializing       a start pass starts the device service (silent on the first pass)
//   Initializing           -> Failed             device failed, stopped or still starting after the wait
//   Initializing           -> Running / DegradedAccuracy  started; accuracy <= / > degradedAccuracyThreshold
//   Running <-> DegradedAccuracy                 a new reading's accuracy crosses the threshold
//   Running / DegradedAccuracy -> SignalLost     more than signalLostTimeout s without a new reading
//   SignalLost             -> Running / DegradedAccuracy  a new reading arrives
//   Running / DegradedAccuracy / SignalLost -> Failed     the device service stopped running
//
// Events run on the main thread inside the service's routines; each listener
// is called in isolation, so a failing listener cannot end the service.

#include <cstdint>

#include "engine/base/event.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"

namespace engine {
class LocationService;
}

namespace kemu {

enum class GPSStatus {
  Initializing = 0,
  Running = 1,
  DegradedAccuracy = 2,
  SignalLost = 3,
  PermissionDenied = 4,
  LocationDisabled = 5,
  Failed = 6,
};
const char* ToString(GPSStatus status);

class GPSLocationService : public engine::Component {
 public:
  // In the old town of the sample city, between the Palace square and the Cathedral.
  static constexpr float DefaultLatitude = 43.7310f;
  static constexpr float DefaultLongitude = 7.4215f;

  // The scene's service, or nullptr once its component is destroyed.
  static GPSLocationService* Instance();

  // --- editor-set ---------------------------------------------------------
  float updateInterval = 1;              // seconds between reads of the device service; default 1
  float distanceFilter = 1;              // metres; desired accuracy and update distance of the device; default 1
  float degradedAccuracyThreshold = 50;  // metres; an accuracy strictly above is DegradedAccuracy; default 50
  float signalLostTimeout = 10;          // seconds without a new reading before SignalLost; default 10
  float retryInterval = 15;              // seconds between restart attempts; default 15

  // --- read-outs ----------------------------------------------------------
  bool IsRunning() const { return isRunning; }
  float Latitude() const { return latitude; }
  float Longitude() const { return longitude; }
  float Accuracy() const { return accuracy; }
  GPSStatus Status() const { return status; }
  bool HasRealFix() const { return hasRealFix; }
  // True while the published position is the built-in default, not a fix of
  // the device: nothing may anchor the world on it.
  bool IsFallbackPosition() const { return !hasRealFix; }
  double LastFixTimestamp() const { return lastFixTimestamp; }

  engine::Event<float, float> OnLocationUpdated;  // every publication: (lat, lon)
  engine::Event<> OnPermissionDenied;
  engine::Event<> OnLocationDisabled;
  engine::Event<> OnSignalLost;
  engine::Event<> OnSignalRestored;
  engine::Event<float> OnAccuracyChanged;
  engine::Event<GPSStatus> OnStatusChanged;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // The application regained focus / came back from a pause: retry at once.
  // The service hears both from the engine while it is enabled.
  void OnApplicationFocus(bool hasFocus);
  void OnApplicationPause(bool paused);

  engine::Routine StartSequence();
  engine::Routine AskPermission();
  engine::Routine WaitForDeviceStart();
  engine::Routine UpdateLoop();
  engine::Routine WaitForRetryOrFocus(float seconds);
  void TakeFirstFix();
  void ReadDevice();

  void SetStatus(GPSStatus newStatus);
  void PublishLocation(float lat, float lon);
  void StartFallbackMode(GPSStatus reason);
  void SetAccuracyStatus();
  void StopDeviceIfStarted();
  engine::LocationService* Device() const;
  bool PermissionGranted() const;

  bool isRunning = false;
  float latitude = DefaultLatitude;
  float longitude = DefaultLongitude;
  float accuracy = 5;
  GPSStatus status = GPSStatus::Initializing;
  bool wantsRecheck = false;
  bool hasRealFix = false;
  double lastFixTimestamp = -1;
  double lastFixRealtime = -1;
  bool signalCurrentlyLost = false;

  bool duplicate_ = false;
  bool launched_ = false;       // the start sequence ran once; re-enabling relaunches it
  bool deviceStarted_ = false;  // this service started the device and has not stopped it
  bool permissionResult_ = false;
  std::uint64_t pauseListener_ = 0;
  std::uint64_t focusListener_ = 0;
};

}  // namespace kemu
