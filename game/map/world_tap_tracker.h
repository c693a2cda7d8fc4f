#pragma once
// A tap on the map world, told apart from a drag: a press and a release at
// most maxMovementPixels apart and maxDurationSeconds long (unscaled time),
// neither of them where world taps are suppressed (MapInputGate: over the
// interface). Fed once per frame from the engine's input: touches in the
// device's order (a later one overrides), then the left mouse button, which
// overrides the touches.

#include <optional>

#include "engine/base/math.h"

namespace kemu {

class WorldTapTracker {
 public:
  float maxMovementPixels = 24;
  float maxDurationSeconds = 0.4f;

  // Reads this frame's press and release; the release position of a tap that
  // ended this frame, else none.
  std::optional<engine::Vector2> Step();
  // Forgets a press in progress (a dialogue took the screen).
  void Cancel() { pressActive_ = false; }
  bool pressActive() const { return pressActive_; }
  bool pressStartedOverUI() const { return pressStartedOverUI_; }

 private:
  bool IsTap(engine::Vector2 release) const;

  engine::Vector2 pressStartPos_;
  double pressStartTime_ = 0;
  bool pressActive_ = false;
  bool pressStartedOverUI_ = false;
};

}  // namespace kemu
