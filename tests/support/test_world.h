#pragma once
// A fresh engine on a manual clock, with its data folder in a temporary
// folder (removed afterwards), the repository's resources, web addresses
// recorded instead of opened, secrets kept in memory, its HTTP client offline (only loopback servers
// the test starts are reached, nothing leaves the machine) and its random
// source on a fixed seed. Tests step frames with chosen deltas.
//
// A world starts and ends with the same reset step as a real start: the
// engine puts back its own process-wide state when it is created and
// destroyed, and the world runs the reset step of the program under test
// (RunResetStep) once its engine exists and again once the engine is gone. So
// nothing a test leaves in a static reaches the next one, and no test resets
// statics by hand.
//
// The rest of the test support (servers, folders, fixtures), all in
// kemu::test like this world, is listed in tests/support/README.md.

#include <cstdint>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/scene/clock.h"
#include "engine/scene/engine.h"
#include "tests/support/temp_folder.h"

namespace kemu::test {

// The reset step of the program under test: for game tests the game's first
// start-hook wave (kemu::ResetProcessState), for engine tests nothing beyond
// what every engine does itself. Each test executable links one definition
// (engine_reset_step.cpp or game_reset_step.cpp, see tests/CMakeLists.txt), so
// engine tests never depend on the game.
void RunResetStep();

struct TestWorldOptions {
  std::string dataPath;                 // default empty = a fresh temporary folder
  int systemMemoryMB = -1;              // default -1 = the machine's
  int processorCount = -1;              // default -1 = the machine's
  std::uint64_t randomSeed = 20240611;  // the engine's random source; fixed so every run draws the same
  // The system's reduced-motion answer; default Full, so no test follows this machine's desktop.
  engine::SystemMotion systemMotion = engine::SystemMotion::Full;
  // The vibrator's backend; default records each call with its amplitudes.
  engine::VibratorMode vibrator = engine::VibratorMode::Record;
};

class TestWorld {
 public:
  explicit TestWorld(TestWorldOptions options = {})
      : dataPath_(options.dataPath.empty() ? temp_.path() : options.dataPath), engine_(MakeOptions(options)) {
    RunResetStep();
  }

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
  // Renders `seconds` of sound (whole mixer buffers) on the Manual output and
  // applies the mixer's reports: sound moves only when a test renders it.
  void RenderAudio(double seconds) { engine::AudioMixer::Of(engine_).RenderSecondsForTest(seconds); }
  // From the next frame on, each frame first renders the sound its time
  // takes (within one mixer buffer), as a sound device would, so voices and
  // streams play on the clock.
  void RenderAudioWithTheClock() {
    engine_.AddPhaseHook(engine::FramePhase::Input, [this] {
      engine::AudioMixer& mixer = engine::AudioMixer::Of(engine_);
      const auto due = static_cast<std::uint64_t>(engine_.times().unscaledTime * engine::kMixerSampleRate);
      if (due > mixer.framesRendered()) mixer.RenderForTest(due - mixer.framesRendered());
    });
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
    e.device.motion = o.systemMotion;
    e.urlOpener.mode = engine::UrlOpenMode::Record;
    e.vibrator.mode = o.vibrator;
    e.secureStore = engine::SecureStoreKind::Memory;
    e.offline = true;
    e.randomSeed = o.randomSeed;
    e.audio.output = engine::AudioOutputKind::Manual;  // nothing plays unless the test renders it
    return e;
  }

  // Declared before the engine, so it runs the reset step after the engine
  // (and every object's OnDestroy) is gone.
  struct ResetWhenGone {
    ResetWhenGone() = default;
    ResetWhenGone(const ResetWhenGone&) = delete;
    ResetWhenGone& operator=(const ResetWhenGone&) = delete;
    ~ResetWhenGone() { RunResetStep(); }
  };

  TempFolder temp_;
  ResetWhenGone resetWhenGone_;
  std::string dataPath_;
  engine::ManualClock clock_;
  engine::Engine engine_;
};

}  // namespace kemu::test
