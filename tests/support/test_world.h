#pragma once
// A fresh engine on a manual clock, with its data folder in a temporary
// folder (removed afterwards), the repository's resources, web addresses
// recorded instead of opened, and its HTTP client offline: only loopback
// servers the test starts are reached, nothing leaves the machine. Tests step
// frames with chosen deltas.

#include <string>

#include "engine/scene/clock.h"
#include "engine/scene/engine.h"
#include "tests/support/temp_folder.h"

namespace kemu::test {

struct TestWorldOptions {
  std::string dataPath;        // default empty = a fresh temporary folder
  int systemMemoryMB = -1;     // default -1 = the machine's
  int processorCount = -1;     // default -1 = the machine's
};

class TestWorld {
 public:
  explicit TestWorld(TestWorldOptions options = {})
      : dataPath_(options.dataPath.empty() ? temp_.path() : options.dataPath),
        engine_(MakeOptions(options)) {}

  engine::Engine& engine() { return engine_; }
  engine::ManualClock& clock() { return clock_; }
  // The data folder; pass it to a second world to "restart" on the same device.
  const std::string& dataPath() const { return dataPath_; }

  // Advances the clock by dt seconds, then steps one frame.
  void Step(double dt = 1.0 / 60.0) {
    clock_.Advance(dt);
    engine_.Step();
  }
  void StepFrames(int frames, double dt = 1.0 / 60.0) {
    for (int i = 0; i < frames; ++i) Step(dt);
  }
  // Steps frames of dt until at least `seconds` have passed.
  void StepFor(double seconds, double dt = 1.0 / 60.0) {
    const int frames = static_cast<int>(seconds / dt + 0.5);
    StepFrames(frames, dt);
  }
  // Steps until `done` holds or `maxFrames` frames went by; returns whether it held.
  template <typename Pred>
  bool StepUntil(Pred done, int maxFrames, double dt = 1.0 / 60.0) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Step(dt);
    }
    return done();
  }

 private:
  engine::EngineOptions MakeOptions(const TestWorldOptions& o) {
    engine::EngineOptions e;
    e.clock = &clock_;
    e.dataPath = dataPath_;
    e.resourcesRoot = std::string(KEMU_SOURCE_DIR) + "/resources";
    e.device.systemMemoryMB = o.systemMemoryMB;
    e.device.processorCount = o.processorCount;
    e.urlOpener.mode = engine::UrlOpenMode::Record;
    e.offline = true;
    return e;
  }

  engine::testing::TempFolder temp_;
  std::string dataPath_;
  engine::ManualClock clock_;
  engine::Engine engine_;
};

}  // namespace kemu::test
