#pragma once
// A canvas: the root of a tree of interface elements. Canvases draw and take
// pointer hits in sorting order (higher on top). The scaler turns screen
// pixels into canvas units from a reference resolution, matching width and
// height by `match`.
//
// A screen-space overlay canvas covers the screen and takes screen taps. A
// world-space canvas is a rect in the scene (its own rect transform's size,
// in world units): it takes no screen taps here, as nothing projects screen
// points into the scene for it, and its scale factor is 1.
//
// A canvas inside another canvas belongs to the outermost one, its root
// canvas: the root's render mode and scale apply to every element below it.

#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace engine {

class Canvas : public Component {
 public:
  enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  bool receivesPointerHits = true;  // carries a pointer-hit raycaster

  // The outermost canvas above (or on) this one.
  Canvas* rootCanvas() const;
  bool isRootCanvas() const { return rootCanvas() == this; }
  // The root canvas's mode.
  bool isWorldSpace() const { return rootCanvas()->renderMode == RenderMode::WorldSpace; }

  // Screen pixels per canvas unit, set by the root canvas's scaler.
  float scaleFactor() const;
  // The canvas rect in canvas units (origin at the lower left).
  Rect rootRect() const;

  // The screen size in pixels, shared by every canvas: the current device's.
  static Vector2 screenSize();
};

class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  Vector2 referenceResolution{800, 600};
  float matchWidthOrHeight = 0.0f;  // 0: match width, 1: match height, log-blended between
  float scaleFactor = 1.0f;         // for ConstantPixelSize

  float ScaleFor(Vector2 screen) const;
};

}  // namespace engine
