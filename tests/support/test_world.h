#pragma once
// A fresh engine on a manual clock. Tests step frames with chosen deltas.

#include "engine/scene/clock.h"
#include "engine/scene/engine.h"

namespace kemu::test {

class TestWorld {
 public:
  TestWorld() : engine_(engine::EngineOptions{&clock_}) {}

  engine::Engine& engine() { return engine_; }
  engine::ManualClock& clock() { return clock_; }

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
  engine::ManualClock clock_;
  engine::Engine engine_;
};

}  // namespace kemu::test
