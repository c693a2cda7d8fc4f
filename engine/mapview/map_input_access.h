#pragma once
// Where the map reads the pointer. Touch count and input position go
// through the map view's replaceable hooks (MapInputHooks), so a filter (the
// game's touch guard) can hide ghost touches from the map; finger positions
// for the pinch, the wheel and the left button come from the raw input: the
// engine's input by default, or a source a backend or test installs.

#include <functional>
#include <vector>

#include "engine/base/math.h"

namespace engine {

struct MapRawInput {
  std::vector<Vector2> touches;  // screen positions of the fingers down, pixels
  Vector2 mousePosition;         // pixels
  bool mouseLeftHeld = false;
  float wheelDelta = 0;  // wheel steps this frame; positive zooms in
};

class MapInputAccess {
 public:
  using RawSource = std::function<MapRawInput()>;

  // Fingers (or a held left button) the map should see: the hook's answer,
  // or the raw count without a hook.
  static int TouchCount();
  // The pointer position the map should use: the hook's, or the raw one.
  static Vector2 InputPosition();
  static MapRawInput Raw();

  // Replaces the engine's input as the raw source; nullptr goes back to it.
  static void SetRawSource(RawSource source);
  static void Reset() { SetRawSource(nullptr); }
};

}  // namespace engine
