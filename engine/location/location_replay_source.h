#pragma once
// Replays a recorded track in real time: the provider is the walk. The walk's
// clock is the engine's unscaled time from the first Start, and it keeps going
// while the provider is stopped (as the walker would), so a restart resumes
// where the walk is now. After the last point the walker stands there. A
// walker held (Hold) stands where it is and walks on from there once let go,
// as someone stopping to listen would.
//
// A desktop has no permission dialog or location switch: the permission is
// granted and the switch is on.

#include <cstddef>
#include <optional>

#include "engine/location/location_source.h"
#include "engine/location/location_track.h"

namespace engine {

class ReplayLocationSource final : public LocationSource {
 public:
  struct Options {
    double initializationSec = 1.0;  // seconds from the first Start to the first point; default 1
    double speed = 1.0;              // track seconds walked per real second; default 1 (real time)
  };

  explicit ReplayLocationSource(LocationTrack track);
  ReplayLocationSource(LocationTrack track, Options options);

  const LocationTrack& track() const { return track_; }
  // Index of the point last reported; empty before the first.
  std::optional<std::size_t> currentIndex() const { return reported_; }

  bool HasPermission(std::string_view permission) const override;
  void RequestPermission(std::string_view, const LocationSourceTime&) override {}
  bool IsEnabledByUser() const override { return true; }
  bool Start(const LocationStartRequest& request, const LocationSourceTime& now) override;
  void Stop() override { started_ = false; }
  LocationSourcePoll Poll(const LocationSourceTime& now) override;
  bool HasSignal() const override { return started_ && reported_.has_value(); }

  // Stops (true) or resumes (false) the walk's clock at unscaled time `nowSec`.
  void Hold(bool held, double nowSec);
  bool held() const { return heldSince_.has_value(); }

 private:
  LocationTrack track_;
  Options options_;
  std::optional<double> walkStartSec_;  // unscaled time of the first point
  std::optional<std::size_t> reported_;
  bool started_ = false;
  bool endLogged_ = false;
  double heldTotalSec_ = 0;            // unscaled seconds spent held, before the current hold
  std::optional<double> heldSince_;    // unscaled time the current hold began
};

}  // namespace engine
