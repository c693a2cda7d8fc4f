#pragma once
// The layout rectangle of a canvas element, relative to its parent's.
// Units are canvas units (screen pixels divided by the canvas scale).
//
// The element's rect: anchors place two corners inside the parent rect
// (0..1 each axis); sizeDelta adds to the anchored span; anchoredPosition moves
// the pivot point from the anchors' reference point.

#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace engine {

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{};
  Vector2 sizeDelta{100, 100};

  // Stretches over the parent: anchors 0..1, offsets 0.
  void StretchToParent();
  void SetAnchors(Vector2 min, Vector2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Offsets of the lower-left and upper-right corners from their anchors.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  void SetSize(Vector2 size) { sizeDelta = size; }

  // The rect in the parent's local canvas units (origin at the parent's lower left).
  Rect RectInParent(const Rect& parentRect) const;
  // The rect in canvas units, origin at the canvas's lower left.
  Rect CanvasRect() const;
  // The rect this one is placed in, in canvas units: the parent element's,
  // else the canvas's (the screen's without a canvas).
  Rect ParentCanvasRect() const;
  // The rect in screen pixels (origin bottom left).
  Rect ScreenRect() const;
  RectTransform* parentRect() const;
};

}  // namespace engine
