#pragma once
// The device location service of one engine: permission query and request,
// the user's location switch, start / stop, status and the last reading.
//
// It lives as a component on a persistent object ("LocationService") that
// Install creates, so it belongs to its engine and ends with it; Current()
// finds the one of the current engine. Its Update runs before every other
// component's, so a frame's readers see that frame's reading.
//
// Contract beyond the source's:
// - Running always comes with a reading: a provider that reports ready but
//   has no position yet stays Initializing.
// - While Running and the provider has signal, a reading is delivered at least
//   once a second (kMaxReadingGapSec), moving or not, with a fresh time stamp.
// - Time stamps come from the engine's wall clock and strictly increase, so a
//   wall clock set back cannot make a new reading look old.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/event.h"
#include "engine/location/location_source.h"
#include "engine/scene/component.h"

namespace engine {

class Engine;

class LocationService final : public Component {
 public:
  static constexpr double kMaxReadingGapSec = 1.0;  // longest silence of a provider with signal

  explicit LocationService(std::unique_ptr<LocationSource> source);
  ~LocationService() override;

  // Puts `source` behind the engine's service, creating the service on first
  // use; a source installed earlier is stopped and replaced.
  static LocationService& Install(Engine& engine, std::unique_ptr<LocationSource> source);
  // The service of the current engine, or nullptr when none was installed.
  static LocationService* Current();
  static LocationService* Of(const Engine& engine);

  bool HasUserAuthorizedPermission(std::string_view permission) const;
  // Asynchronous: `onAnswer` (optional) and `permissionAnswered` run in a later
  // frame's update, when the user answers.
  void RequestUserPermission(std::string_view permission, std::function<void(LocationPermissionAnswer)> onAnswer = {});
  bool isEnabledByUser() const;

  void Start(const LocationStartRequest& request = {});
  void Stop();
  LocationServiceStatus status() const { return status_; }
  // The last delivered reading; empty before the first fix.
  const std::optional<LocationReading>& lastData() const { return lastReading_; }
  const LocationStartRequest& startRequest() const { return request_; }
  LocationSource& source() { return *source_; }

  // Update phase; the permission's name and the answer.
  Event<const std::string&, LocationPermissionAnswer> permissionAnswered;
  // Update phase, on every change of status.
  Event<LocationServiceStatus> statusChanged;

  int executionOrder() const override { return -30000; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  struct PendingRequest {
    std::string permission;
    std::function<void(LocationPermissionAnswer)> onAnswer;
  };

  void ReplaceSource(std::unique_ptr<LocationSource> source);
  void SetStatus(LocationServiceStatus status);
  void DeliverAnswers(const LocationSourcePoll& poll);
  void TakeFix(const LocationFix& fix);
  void Deliver(const LocationFix& fix);
  LocationSourceTime NowForSource() const;

  std::unique_ptr<LocationSource> source_;
  LocationServiceStatus status_ = LocationServiceStatus::Stopped;
  LocationStartRequest request_;
  std::optional<LocationFix> latestFix_;  // the provider's latest position, delivered or held
  std::optional<LocationReading> lastReading_;
  double lastDeliveryUnscaledSec_ = 0;
  std::vector<PendingRequest> pending_;
};

}  // namespace engine
