/*
 * Derives an element's rectangle from its anchors, pivot, position and size each time it is asked,
 * with no cached result to invalidate. CanvasRect and ParentCanvasRect call each other up the
 * parents until they reach a canvas's root rect or the screen, so the cost grows with depth.
 * ScreenRect then scales that result to pixels.
 */
#include "engine/ui/canvas/rect_transform.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas/canvas.h"

namespace engine {

void RectTransform::StretchToParent() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {};
  sizeDelta = {};
}

Vector2 RectTransform::offsetMin() const {
  return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vector2 RectTransform::offsetMax() const {
  return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x), anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMin(Vector2 v) {
  // Read before sizeDelta changes, because offsetMax is computed from it; this is what keeps the
  // opposite corner fixed.
  const Vector2 max = offsetMax();
  sizeDelta = max - v;
  anchoredPosition = {v.x + sizeDelta.x * pivot.x, v.y + sizeDelta.y * pivot.y};
}

void RectTransform::SetOffsetMax(Vector2 v) {
  const Vector2 min = offsetMin();
  sizeDelta = v - min;
  anchoredPosition = {min.x + sizeDelta.x * pivot.x, min.y + sizeDelta.y * pivot.y};
}

// On one axis, a parent 200 wide at 0 with anchors and pivot at 0.5, size 100 and position 10
// gives a pivot at 110 and a left edge at 60.
Rect RectTransform::RectInParent(const Rect& p) const {
  const float minX = p.x + p.width * anchorMin.x, maxX = p.x + p.width * anchorMax.x;
  const float minY = p.y + p.height * anchorMin.y, maxY = p.y + p.height * anchorMax.y;
  const float w = (maxX - minX) + sizeDelta.x, h = (maxY - minY) + sizeDelta.y;
  const float pivotX = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
  const float pivotY = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
  return {pivotX - w * pivot.x, pivotY - h * pivot.y, w, h};
}

RectTransform* RectTransform::parentRect() const {
  Transform* p = transform().parent();
  return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::CanvasRect() const {
  // A canvas nested under another rect is placed like an ordinary element; only a topmost one
  // takes its root rect.
  if (auto* own = gameObject().GetComponent<Canvas>(); own && !parentRect()) return own->rootRect();
  return RectInParent(ParentCanvasRect());
}

Rect RectTransform::ParentCanvasRect() const {
  if (RectTransform* parent = parentRect()) return parent->CanvasRect();
  Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  return canvas ? canvas->rootRect() : Rect{0, 0, Canvas::screenSize().x, Canvas::screenSize().y};
}

Rect RectTransform::ScreenRect() const {
  Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  const float s = canvas ? canvas->scaleFactor() : 1.0f;
  const Rect r = CanvasRect();
  return {r.x * s, r.y * s, r.width * s, r.height * s};
}

}  // namespace engine
