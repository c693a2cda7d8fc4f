#pragma once
// Replaceable input hooks of the map view: how many pointers are down and
// where the pointer is. The map view asks these instead of the raw input so
// that a filter (the game's ghost-touch guard) can stand in front of it.
//
// One slot per hook, process-wide. Setting a hook replaces whatever was there;
// each setter names an owner, and Clear(owner) empties the slot only while it
// still holds that owner's hook, so a filter that goes away never removes a
// newer one. With no hook set the map view reads its fallback (raw input).

#include <functional>

#include "engine/base/math.h"

namespace engine {

class MapInputHooks {
 public:
  using TouchCountFn = std::function<int()>;
  using InputPositionFn = std::function<Vector2()>;

  static void SetTouchCount(const void* owner, TouchCountFn fn);
  static void ClearTouchCount(const void* owner);
  static bool hasTouchCount();
  // The hook's answer, or `fallback` without a hook.
  static int TouchCount(int fallback);

  static void SetInputPosition(const void* owner, InputPositionFn fn);
  static void ClearInputPosition(const void* owner);
  static bool hasInputPosition();
  // The hook's answer (screen pixels, origin bottom left), or `fallback`.
  static Vector2 InputPosition(Vector2 fallback);

  // Empties both slots.
  static void Reset();
};

}  // namespace engine
