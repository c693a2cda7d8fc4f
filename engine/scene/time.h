#pragma once
// Frame time as game code reads it. Values are frame-quantised (fixed for the
// whole frame) except RealtimeSinceStartup, which reads the clock each call.

#include <chrono>
#include <cstdint>

namespace engine {

struct FrameTimes {
  double unscaledTime = 0;       // seconds since start-up at this frame's start
  double unscaledDeltaTime = 0;  // seconds between this frame and the previous one
  double time = 0;               // game time: scaled, each step capped at maximumDeltaTime
  double deltaTime = 0;          // game delta of this frame
  std::int64_t frameCount = 0;   // frames stepped so far, this one included
  float timeScale = 1.0f;        // the game never changes it
  double maximumDeltaTime = 1.0 / 3.0;
};

// Static access to the current engine's frame times.
class Time {
 public:
  static double unscaledTime();
  static double unscaledDeltaTime();
  static double time();
  static double deltaTime();
  static std::int64_t frameCount();
  static double realtimeSinceStartup();
  static std::chrono::system_clock::time_point utcNow();
};

}  // namespace engine
