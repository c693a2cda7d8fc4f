/*
 * Works out the scale between screen pixels and canvas units. The outermost canvas decides it:
 * scaleFactor finds that canvas and asks its scaler, and rootRect divides the screen size by the
 * result.
 */
#include "engine/ui/canvas/canvas.h"

#include <cmath>

#include "engine/device/device_info.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas/rect_transform.h"

namespace engine {

Vector2 Canvas::screenSize() { return Device::Get().screenSize(); }

Canvas* Canvas::rootCanvas() const {
  Canvas* root = nullptr;
  // Starts at this canvas's own object and keeps overwriting, so the last hit is the outermost and
  // the result is not null.
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* found = t->gameObject().GetComponent<Canvas>()) root = found;
  return root;
}

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  if (root->renderMode == RenderMode::WorldSpace) return 1.0f;
  const auto* scaler = root->gameObject().GetComponent<CanvasScaler>();
  return scaler ? scaler->ScaleFor(screenSize()) : 1.0f;
}

Rect Canvas::rootRect() const {
  if (isWorldSpace()) {
    const auto* rt = gameObject().GetComponent<RectTransform>();
    return rt ? Rect{0, 0, rt->sizeDelta.x, rt->sizeDelta.y} : Rect{};
  }
  const Vector2 screen = screenSize();
  const float s = scaleFactor();
  return {0, 0, screen.x / s, screen.y / s};
}

float CanvasScaler::ScaleFor(Vector2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
  // Keeps zero and negative sizes out of the divisions and logarithms below.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  const float logW = std::log2(screen.x / referenceResolution.x);
  const float logH = std::log2(screen.y / referenceResolution.y);
  // Blending logarithms balances doubling against halving: ratios 2 and 0.5 at match 0.5 give 1,
  // not 1.25.
  return std::pow(2.0f, LerpUnclamped(logW, logH, Clamp01(matchWidthOrHeight)));
}

}  // namespace engine
