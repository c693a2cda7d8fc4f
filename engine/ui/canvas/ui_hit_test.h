#pragma once
// Pointer hits over every canvas: canvases by sorting order (higher first),
// inside a canvas the later-drawn element first. An element is a hit when it
// is active, a raycast target, its touch zone (the screen rect with its
// raycast padding) holds the point and no opacity group above it stops
// pointer hits. Only screen-space root canvases take screen points.

#include <vector>

#include "engine/base/math.h"

namespace engine {

class Engine;
class Graphic;

class UIHitTest {
 public:
  // Every hit under the point, topmost first.
  static std::vector<Graphic*> RaycastAll(Engine& engine, Vector2 screenPoint);
  // Canvases, then every registered provider (ui_hit_providers.h).
  static bool IsScreenPointOverUI(Engine& engine, Vector2 screenPoint);
  // Taps the topmost hit's nearest control (Selectable::OnPointerClick);
  // returns whether one took it.
  static bool Tap(Engine& engine, Vector2 screenPoint);
};

}  // namespace engine
