#pragma once
// Replays a recorded walk (CSV or GPX) as the device's location, for the
// desktop game and for walking a route without moving: `kemu --track FILE`.

#include <cstddef>
#include <string>

namespace engine {
class Engine;
}

namespace kemu {

struct GPSTrackReplayOptions {
  bool printFixes = true;          // log every published position and status change; default true
  double initializationSec = 1.0;  // seconds from the device start to the first fix; default 1
  double speed = 1.0;              // track seconds walked per real second; default 1
};

struct GPSTrackReplayResult {
  bool ok = false;
  std::string error;  // "FILE:LINE: what is wrong" when !ok; nothing was installed then
  std::size_t pointCount = 0;
  double durationSec = 0;  // seconds from the first to the last point
};

// Loads the track and installs it as the engine's location source. A missing
// or malformed file comes back as an error value; the caller decides (the
// command line ends with a non-zero status).
GPSTrackReplayResult InstallTrackReplay(engine::Engine& engine, const std::string& path,
                                        const GPSTrackReplayOptions& options = {});

}  // namespace kemu
