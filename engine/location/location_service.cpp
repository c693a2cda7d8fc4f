/*
 * Runs a location source for an engine and turns its fixes into timestamped readings, status
 * changes and permission answers. Each Update polls the source once, delivers answers, then acts
 * on at most one outcome: switch off, failure, stop, new fix or a repeat of the last fix. A new
 * fix passes through TakeFix, which decides whether it is worth a reading, and Deliver, which
 * stamps it. Status changes go through SetStatus so that listeners hear of them, except during
 * destruction.
 */
#include "engine/location/location_service.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"

namespace engine {
namespace {

// Flat-earth metres; plenty for comparing a move with an update distance.
double ApproxDistanceMeters(const LocationFix& a, const LocationReading& b) {
  constexpr double kMetersPerDegree = 111320.0;
  constexpr double kPi = 3.14159265358979323846;
  const double dy = (a.latitude - b.latitude) * kMetersPerDegree;
  // A degree of longitude shrinks with latitude: at 60 degrees, 0.001 degrees east is about 55.7
  // m, against 111.3 m going north.
  const double dx = (a.longitude - b.longitude) * kMetersPerDegree * std::cos(b.latitude * kPi / 180.0);
  return std::sqrt(dx * dx + dy * dy);
}

bool IsActive(LocationServiceStatus s) {
  return s == LocationServiceStatus::Initializing || s == LocationServiceStatus::Running;
}

// Remembers the service of the engine last looked up, to spare a search of the scene. The engine
// pointer is only compared, so it may outlive its engine.
struct CachedService {
  const Engine* engine = nullptr;
  Ref<LocationService> service;
};
CachedService g_cache;

}  // namespace

const char* ToString(LocationServiceStatus status) {
  switch (status) {
    case LocationServiceStatus::Stopped:
      return "Stopped";
    case LocationServiceStatus::Initializing:
      return "Initializing";
    case LocationServiceStatus::Running:
      return "Running";
    case LocationServiceStatus::Failed:
      return "Failed";
  }
  return "?";
}

LocationService::LocationService(std::unique_ptr<LocationSource> source) : source_(std::move(source)) {}

LocationService::~LocationService() = default;

LocationService& LocationService::Install(Engine& engine, std::unique_ptr<LocationSource> source) {
  if (LocationService* existing = Of(engine)) {
    // The service object is kept, so references to it and its subscribers survive a change of
    // source.
    existing->ReplaceSource(std::move(source));
    return *existing;
  }
  GameObject* obj = engine.CreateObject("LocationService");
  engine.DontDestroyOnLoad(obj);
  auto* service = obj->AddComponent<LocationService>(std::move(source));
  g_cache = {&engine, Ref<LocationService>(service)};
  return *service;
}

LocationService* LocationService::Current() {
  const Engine* engine = Engine::CurrentOrNull();
  return engine ? Of(*engine) : nullptr;
}

LocationService* LocationService::Of(const Engine& engine) {
  // The cache is checked by the weak handle, so a service of a dead engine
  // that happened to share this engine's address never answers.
  if (g_cache.engine == &engine && g_cache.service) return g_cache.service.get();
  LocationService* found = engine.FindObjectOfType<LocationService>(true);
  // A failed search is not cached, so a service added later is still found.
  if (found) g_cache = {&engine, Ref<LocationService>(found)};
  return found;
}

void LocationService::ReplaceSource(std::unique_ptr<LocationSource> source) {
  // The old source must be stopped before the assignment below destroys it.
  if (IsActive(status_)) source_->Stop();
  source_ = std::move(source);
  // The new source knows nothing of these requests, so their callbacks are dropped without being
  // called.
  pending_.clear();
  latestFix_.reset();
  SetStatus(LocationServiceStatus::Stopped);
}

bool LocationService::HasUserAuthorizedPermission(std::string_view permission) const {
  return source_->HasPermission(permission);
}

void LocationService::RequestUserPermission(std::string_view permission,
                                            std::function<void(LocationPermissionAnswer)> onAnswer) {
  // Answers come back only through Poll, so the callback waits here until an Update delivers one
  // for this permission.
  pending_.push_back({std::string(permission), std::move(onAnswer)});
  source_->RequestPermission(permission, NowForSource());
}

bool LocationService::isEnabledByUser() const { return source_->IsEnabledByUser(); }

void LocationService::Start(const LocationStartRequest& request) {
  // Stored even when already active, so a new update distance applies from the next fix without
  // restarting the source.
  request_ = request;
  if (IsActive(status_)) return;
  latestFix_.reset();
  if (!source_->IsEnabledByUser()) {
    Log::Warning("Location service cannot start: the user's location switch is off.");
    SetStatus(LocationServiceStatus::Failed);
    return;
  }
  if (!source_->Start(request, NowForSource())) {
    SetStatus(LocationServiceStatus::Failed);
    return;
  }
  SetStatus(LocationServiceStatus::Initializing);
}

void LocationService::Stop() {
  if (IsActive(status_)) source_->Stop();
  latestFix_.reset();
  SetStatus(LocationServiceStatus::Stopped);
}

void LocationService::Update() {
  const LocationSourceTime now = NowForSource();
  const LocationSourcePoll poll = source_->Poll(now);
  // Done before the status check, so answers arrive while the service is stopped. A callback may
  // itself call Start or Stop, which is why the status is read afterwards.
  DeliverAnswers(poll);
  if (!IsActive(status_)) return;
  if (!source_->IsEnabledByUser()) {
    source_->Stop();
    latestFix_.reset();
    SetStatus(LocationServiceStatus::Stopped);
  } else if (poll.failed) {
    source_->Stop();
    latestFix_.reset();
    SetStatus(LocationServiceStatus::Failed);
  } else if (poll.stopped) {
    // The source reports that it has already stopped, so it is not told to stop again.
    latestFix_.reset();
    SetStatus(LocationServiceStatus::Stopped);
  } else if (poll.fix) {
    TakeFix(*poll.fix);
  } else if (status_ == LocationServiceStatus::Running && latestFix_ && source_->HasSignal() &&
             now.unscaledSec - lastDeliveryUnscaledSec_ >= kMaxReadingGapSec) {
    // A source that stands still sends no new fix; repeating the last one gives readers a fresh
    // timestamp while the signal lasts.
    Deliver(*latestFix_);
  }
}

void LocationService::OnDestroy() {
  if (IsActive(status_)) source_->Stop();
  // Set directly, so no listener is called during destruction.
  status_ = LocationServiceStatus::Stopped;
}

void LocationService::DeliverAnswers(const LocationSourcePoll& poll) {
  for (const auto& [permission, answer] : poll.answers) {
    // One answer settles all waiting requests for its permission. The callbacks are moved out
    // first because one that requests permission again would change pending_ during the loop.
    std::vector<std::function<void(LocationPermissionAnswer)>> callbacks;
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->permission == permission) {
        if (it->onAnswer) callbacks.push_back(std::move(it->onAnswer));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& cb : callbacks) cb(answer);
    permissionAnswered.InvokeIsolated("Location permission", permission, answer);
  }
}

void LocationService::TakeFix(const LocationFix& fix) {
  // Kept even if no reading follows, so a later repeat in Update uses the newest position.
  latestFix_ = fix;
  if (status_ == LocationServiceStatus::Initializing) {
    Deliver(fix);  // the reading exists before anyone hears of Running
    SetStatus(LocationServiceStatus::Running);
    return;
  }
  const double sinceLast = NowForSource().unscaledSec - lastDeliveryUnscaledSec_;
  // Distance is measured from the last delivered reading, so small moves add up: with a 10 m
  // update distance, a 6 m step is held back, and a second one the same way makes 12 m and is
  // delivered. A change in accuracy or a long enough gap also lets a fix through.
  if (!lastReading_ || sinceLast >= kMaxReadingGapSec ||
      ApproxDistanceMeters(fix, *lastReading_) >= request_.updateDistanceMeters ||
      fix.horizontalAccuracy != lastReading_->horizontalAccuracy) {
    Deliver(fix);
  }
}

void LocationService::Deliver(const LocationFix& fix) {
  const auto wall = gameObject().engine().clock().WallNow().time_since_epoch();
  double stamp = std::chrono::duration<double>(wall).count();
  // Keeps timestamps strictly increasing when the wall clock stalls or is set back: after 100.0, a
  // clock reading of 99.5 gives 100.001.
  if (lastReading_ && stamp <= lastReading_->timestamp) stamp = lastReading_->timestamp + 0.001;
  lastReading_ = LocationReading{fix.latitude, fix.longitude, fix.horizontalAccuracy, stamp};
  // The gap is timed on the engine's unscaled clock, so wall clock changes do not affect it.
  lastDeliveryUnscaledSec_ = NowForSource().unscaledSec;
}

void LocationService::SetStatus(LocationServiceStatus status) {
  if (status == status_) return;
  // Stored before the event, so a listener that reads the status sees the new value.
  status_ = status;
  statusChanged.InvokeIsolated("Location status", status);
}

LocationSourceTime LocationService::NowForSource() const {
  const FrameTimes& times = gameObject().engine().times();
  return {times.unscaledTime, times.frameCount};
}

}  // namespace engine
