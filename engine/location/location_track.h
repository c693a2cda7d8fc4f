#pragma once
// Recorded location tracks: a CSV of `lat,lon[,accuracy][,seconds]` lines or
// a GPX 1.1 file of track points. Used to replay a walk without moving.
//
// CSV: one point per line; blank lines and lines starting with '#' are skipped.
// Accuracy defaults to kDefaultTrackAccuracyMeters. Seconds (since the track's
// start) are given on every point or on none; without them the points are one
// second apart. GPX: every <trkpt lat lon> of every <trkseg>, its <time> as
// the point's time (on every point or none), no entity declarations.
//
// Loading never throws: a missing file, a bad number, a missing field, an
// empty track come back as an error naming the file and, where there is one,
// the line ("walk.csv:12: ..."), with the offending text cut short. Only a
// regular file is read, checked without blocking, so a FIFO or a device given
// as the track is refused at once.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr double kDefaultTrackAccuracyMeters = 5.0;
inline constexpr std::size_t kMaxTrackFileBytes = 32u << 20;  // larger files are refused

struct LocationTrackPoint {
  double latitude = 0;                                  // degrees
  double longitude = 0;                                 // degrees
  double accuracyMeters = kDefaultTrackAccuracyMeters;  // metres
  double seconds = 0;                                   // since the track's first point
};

struct LocationTrack {
  std::string name;  // the file it came from
  std::vector<LocationTrackPoint> points;
  double durationSec() const { return points.empty() ? 0 : points.back().seconds; }
};

struct LocationTrackLoadResult {
  bool ok = false;
  LocationTrack track;
  std::string error;  // "FILE:LINE: what is wrong" when !ok
};

LocationTrackLoadResult LoadLocationTrack(const std::string& path);
// `name` is the file name used in messages. Text starting with '<' is GPX.
LocationTrackLoadResult ParseLocationTrack(std::string_view text, const std::string& name);
LocationTrackLoadResult ParseLocationTrackCsv(std::string_view text, const std::string& name);
LocationTrackLoadResult ParseLocationTrackGpx(std::string_view text, const std::string& name);

}  // namespace engine
