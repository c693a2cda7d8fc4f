/*
 * Turns elapsed unscaled time into a position along a recorded track. The first successful Start
 * fixes the walk's origin, Hold adds up the pauses to subtract, and Poll finds the last point
 * whose time has come. A fix is returned only when that point differs from the one last reported.
 */
#include "engine/location/location_replay_source.h"

#include <utility>

#include "engine/base/log.h"

namespace engine {

ReplayLocationSource::ReplayLocationSource(LocationTrack track) : ReplayLocationSource(std::move(track), Options{}) {}

ReplayLocationSource::ReplayLocationSource(LocationTrack track, Options options)
    : track_(std::move(track)), options_(options) {
  // The negated test also replaces a NaN speed.
  if (!(options_.speed > 0)) options_.speed = 1.0;  // a track never runs backwards or stands still
}

bool ReplayLocationSource::HasPermission(std::string_view permission) const {
  return permission == kFineLocationPermission;
}

bool ReplayLocationSource::Start(const LocationStartRequest&, const LocationSourceTime& now) {
  if (track_.points.empty()) {
    Log::Error("Location track '" + track_.name + "' has no points to replay.");
    return false;
  }
  if (!walkStartSec_) walkStartSec_ = now.unscaledSec + options_.initializationSec;
  started_ = true;
  reported_.reset();  // a restarted provider reports its position afresh
  return true;
}

LocationSourcePoll ReplayLocationSource::Poll(const LocationSourceTime& now) {
  LocationSourcePoll out;
  if (!started_ || !walkStartSec_) return out;
  const double held = heldTotalSec_ + (heldSince_ ? now.unscaledSec - *heldSince_ : 0.0);
  // Origin at 1 s, 2 s held, speed 2: at 8 s the walk is at (8 - 1 - 2) * 2 = 10 track seconds.
  const double walked = (now.unscaledSec - *walkStartSec_ - held) * options_.speed;
  if (walked < -1e-9) return out;
  // The search resumes at the last reported point and may pass several when polls are far apart;
  // only the newest is reported.
  std::size_t index = reported_.value_or(0);
  while (index + 1 < track_.points.size() && track_.points[index + 1].seconds <= walked + 1e-9) ++index;
  if (reported_ && *reported_ == index) return out;
  reported_ = index;
  const LocationTrackPoint& p = track_.points[index];
  out.fix = LocationFix{p.latitude, p.longitude, p.accuracyMeters};
  if (index + 1 == track_.points.size() && !endLogged_) {
    endLogged_ = true;
    Log::Info("Location track '" + track_.name + "' reached its last point; the walker stands there.");
  }
  return out;
}

void ReplayLocationSource::Hold(bool held, double nowSec) {
  // A repeated call must not move the start of the current hold.
  if (held == heldSince_.has_value()) return;
  if (held) {
    heldSince_ = nowSec;
    return;
  }
  heldTotalSec_ += nowSec - *heldSince_;
  heldSince_.reset();
}

}  // namespace engine
