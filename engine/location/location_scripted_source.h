#pragma once
// A location source driven by a test: the test sets the world (where the
// player is, whether the permission is granted, the location switch, signal)
// directly or through steps scripted at chosen frames or unscaled times, and
// the source behaves as a phone's provider would in that world.
//
// Once installed, the service owns the source; keep the raw pointer the
// installer returns to drive it (it lives as long as the service).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/location/location_source.h"

namespace engine {

class ScriptedLocationSource final : public LocationSource {
 public:
  using Step = std::function<void(ScriptedLocationSource&)>;

  struct Options {
    bool permissionGranted = true;  // fine location already granted; default true
    // The user's answer to a permission request; empty: the user never answers.
    std::optional<LocationPermissionAnswer> answer = LocationPermissionAnswer::Granted;
    double answerDelaySec = 0.5;   // seconds from request to answer; default 0.5
    bool enabledByUser = true;     // the location switch; default on
    bool refuseStart = false;      // Start fails at once; default false
    double initializationSec = 0;  // seconds from Start until the provider gives positions; default 0
  };

  ScriptedLocationSource();
  explicit ScriptedLocationSource(Options options);

  // Steps run in the poll of the first frame at or after their time, in the
  // order they were added.
  ScriptedLocationSource& At(double unscaledSec, Step step);
  ScriptedLocationSource& AtFrame(std::int64_t frame, Step step);

  // --- the world ---------------------------------------------------------
  // Where the player is now; reported as a fix while started and past
  // initialisation (at once when already so, else when it gets there).
  void SetPosition(double latitude, double longitude, double accuracyMeters = 5);
  void SetPermission(bool granted) { granted_ = granted; }
  void SetEnabledByUser(bool on) { enabled_ = on; }
  // No signal: the provider keeps running but delivers nothing.
  void SetSignal(bool present);
  void FailProvider() { failRequested_ = true; }
  void StopByPlatform() { stopRequested_ = true; }

  // --- what the service did ----------------------------------------------
  int startCount() const { return startCount_; }
  int stopCount() const { return stopCount_; }
  int permissionRequestCount() const { return requestCount_; }
  bool started() const { return started_; }
  const LocationStartRequest& lastRequest() const { return lastRequest_; }

  // LocationSource
  bool HasPermission(std::string_view permission) const override;
  void RequestPermission(std::string_view permission, const LocationSourceTime& now) override;
  bool IsEnabledByUser() const override { return enabled_; }
  bool Start(const LocationStartRequest& request, const LocationSourceTime& now) override;
  void Stop() override;
  LocationSourcePoll Poll(const LocationSourceTime& now) override;
  bool HasSignal() const override;

 private:
  struct Timed {
    double unscaledSec = -1;  // < 0: by frame
    std::int64_t frame = -1;
    Step step;
    bool done = false;
  };
  struct Answer {
    std::string permission;
    double dueSec = 0;
  };

  void RunDueSteps(const LocationSourceTime& now);
  void CollectAnswers(const LocationSourceTime& now, LocationSourcePoll& out);

  Options options_;
  std::vector<Timed> steps_;
  std::vector<Answer> answers_;
  std::optional<LocationFix> position_;
  bool positionChanged_ = false;
  bool granted_ = true;
  bool enabled_ = true;
  bool signal_ = true;
  bool failRequested_ = false;
  bool stopRequested_ = false;
  bool started_ = false;
  double readyAtSec_ = 0;
  int startCount_ = 0;
  int stopCount_ = 0;
  int requestCount_ = 0;
  LocationStartRequest lastRequest_;
};

}  // namespace engine
