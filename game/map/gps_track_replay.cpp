/*
 * Loads a recorded track, copies its figures into the result and hands the track to the engine as
 * its location source. A load error returns before the install, so the location service is left
 * untouched.
 */
#include "game/map/gps_track_replay.h"

#include <memory>

#include "engine/base/log.h"
#include "engine/location/location_replay_source.h"
#include "engine/location/location_service.h"
#include "engine/location/location_track.h"
#include "game/map/gps_track_printer.h"

namespace kemu {

GPSTrackReplayResult InstallTrackReplay(engine::Engine& engine, const std::string& path,
                                        const GPSTrackReplayOptions& options) {
  engine::LocationTrackLoadResult loaded = engine::LoadLocationTrack(path);
  GPSTrackReplayResult result;
  if (!loaded.ok) {
    result.error = loaded.error;
    return result;
  }
  result.ok = true;
  // Count and duration are read now because the track is moved into the replay source further
  // down.
  result.pointCount = loaded.track.points.size();
  result.durationSec = loaded.track.durationSec();
  // The cast drops the fraction for the log only: 90.7 s prints as 90, while result.durationSec
  // keeps 90.7.
  engine::Log::Info("[GPS] Recorrido grabado " + path + ": " + std::to_string(result.pointCount) + " puntos, " +
                    std::to_string(static_cast<long>(result.durationSec)) + " s.");
  engine::LocationService::Install(engine, std::make_unique<engine::ReplayLocationSource>(
                                               std::move(loaded.track), engine::ReplayLocationSource::Options{
                                                                            options.initializationSec, options.speed}));
  if (options.printFixes) GPSTrackPrinter::Create(engine);
  return result;
}

}  // namespace kemu
