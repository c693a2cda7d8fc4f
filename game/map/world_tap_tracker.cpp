/*
 * Reduces a frame's input to at most one tap. Step merges touches and the left button into one
 * press and one release, records where, when and over what the press began, and on a release lets
 * IsTap judge the pair. The press lives in the tracker's fields between frames until a release or
 * Cancel ends it. Step has to run each frame, since began and ended input shows only in the frame
 * it happens.
 */
#include "game/map/world_tap_tracker.h"

#include "engine/input/input.h"
#include "engine/scene/time.h"
#include "game/map/map_input_gate.h"

namespace kemu {
namespace {

// Frame times are sums of doubles; a press of exactly the longest duration counts.
constexpr double kTimeEpsilon = 1e-6;

struct FramePresses {
  bool pressed = false, released = false;
  engine::Vector2 press, release;
};

FramePresses ReadPresses() {
  const engine::Input& input = engine::Input::Current();
  FramePresses out;
  if (input.hasTouchscreen()) {
    for (const engine::Touch& t : input.touches()) {
      if (t.phase == engine::TouchPhase::Began) {
        out.pressed = true;
        out.press = t.position;
      } else if (t.phase == engine::TouchPhase::Ended) {
        out.released = true;
        out.release = t.position;
      }
    }
  }
  if (input.mousePresent) {
    if (input.GetMouseButtonDown(engine::MouseButton::Left)) {
      out.pressed = true;
      out.press = input.mousePosition();
    }
    if (input.GetMouseButtonUp(engine::MouseButton::Left)) {
      out.released = true;
      out.release = input.mousePosition();
    }
  }
  return out;
}

}  // namespace

std::optional<engine::Vector2> WorldTapTracker::Step() {
  const FramePresses presses = ReadPresses();
  // Handled before the release, so a press and release within the same frame can still be a tap.
  if (presses.pressed) {
    pressActive_ = true;
    pressStartPos_ = presses.press;
    pressStartTime_ = engine::Time::unscaledTime();
    // Asked now and kept: the interface may have changed by the time of the release.
    pressStartedOverUI_ = MapInputGate::ShouldSuppressWorldTap(presses.press);
  }
  if (!presses.released || !pressActive_) return std::nullopt;
  // Cleared before the judgement, so a release that fails it ends the press too.
  pressActive_ = false;
  if (!IsTap(presses.release)) return std::nullopt;
  return presses.release;
}

bool WorldTapTracker::IsTap(engine::Vector2 release) const {
  return (release - pressStartPos_).magnitude() <= maxMovementPixels &&
         engine::Time::unscaledTime() - pressStartTime_ <= maxDurationSeconds + kTimeEpsilon &&
         !pressStartedOverUI_ && !MapInputGate::ShouldSuppressWorldTap(release);
}

}  // namespace kemu
