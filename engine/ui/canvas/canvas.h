#pragma once
// A screen-space overlay canvas. Canvases draw and take pointer hits in
// sorting order (higher on top). The scaler turns screen pixels into canvas
// units from a reference resolution, matching width and height by `match`.

#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace engine {

class Canvas : public Component {
 public:
  int sortingOrder = 0;
  bool receivesPointerHits = true;  // carries a pointer-hit raycaster

  // Screen pixels per canvas unit.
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
