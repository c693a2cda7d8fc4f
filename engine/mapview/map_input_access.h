#pragma once
// Where the map's input controller reads the pointer. Touch count and input
// position go through replaceable hooks, so a filter (the game's touch guard)
// can hide ghost touches from the map; finger positions for the pinch, the
// wheel and taps come from the raw source below.
//
// Hooks unset: the raw source's own count and position are used.

#include <functional>
#include <vector>

#include "engine/base/math.h"

namespace engine {

struct MapRawInput {
  std::vector<Vector2> touches;  // screen positions of the fingers down, pixels
  Vector2 mousePosition;         // pixels
  bool mouseLeftHeld = false;
  float wheelDelta = 0;          // wheel steps this frame; positive zooms in
};

class MapInputAccess {
 public:
  using TouchCountHook = std::function<int()>;
  using InputPositionHook = std::function<Vector2()>;
  using RawSource = std::function<MapRawInput()>;

  // Fingers (or a held left button) the map should see.
  static int TouchCount();
  // The pointer position the map should use.
  static Vector2 InputPosition();
  static MapRawInput Raw();

  static void SetTouchCountHook(TouchCountHook hook);
  static void SetInputPositionHook(InputPositionHook hook);
  static void SetRawSource(RawSource source);
  // Both hooks and the raw source cleared.
  static void Reset();
};

}  // namespace engine
