// Recorded location tracks (`kemu --track`), CSV and GPX: every input gives a
// track the replay can play or an error naming the file, through both readers.

#include <cmath>

#include "engine/location/location_track.h"
#include "fuzz/fuzz_support.h"

namespace {

// Gives one text to three parser entry points and holds each result to the same rules. A refusal
// is done once its error is seen to begin with the name passed in; a track has its points walked
// in order, each time compared with the one before.
void CheckTrack(const engine::LocationTrackLoadResult& result) {
  fuzzing::Require(result.ok == result.error.empty(), "a track is read or says why not");
  if (!result.ok) {
    fuzzing::Require(result.error.starts_with("fuzz-track"), "a track error names the file");
    return;
  }
  const std::vector<engine::LocationTrackPoint>& points = result.track.points;
  fuzzing::Require(!points.empty() && points.front().seconds == 0, "a track read starts at its first point");
  double previous = 0;
  for (const engine::LocationTrackPoint& p : points) {
    // A NaN coordinate fails here too, since comparing it gives false.
    fuzzing::Require(std::fabs(p.latitude) <= 90 && std::fabs(p.longitude) <= 180, "points are on the globe");
    fuzzing::Require(p.accuracyMeters > 0 && std::isfinite(p.accuracyMeters), "accuracy is a positive distance");
    // Equal times pass: 0, 5, 5 is accepted, 0, 5, 4 is not. An infinite time would pass the
    // comparison, hence isfinite.
    fuzzing::Require(std::isfinite(p.seconds) && p.seconds >= previous, "time is finite and never goes back");
    previous = p.seconds;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzzing::AsText(data, size);
  const std::string name = "fuzz-track";
  CheckTrack(engine::ParseLocationTrack(text, name));
  CheckTrack(engine::ParseLocationTrackCsv(text, name));
  CheckTrack(engine::ParseLocationTrackGpx(text, name));
  return 0;
}
