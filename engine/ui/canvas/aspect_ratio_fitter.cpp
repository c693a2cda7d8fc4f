#include "engine/ui/canvas/aspect_ratio_fitter.h"

#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas/rect_transform.h"

namespace engine {
namespace {

// The largest size of `ratio` (width over height) inside `parent`.
Vector2 FitInside(Vector2 parent, float ratio) {
  if (parent.x > parent.y * ratio) return {parent.y * ratio, parent.y};
  return {parent.x, parent.x / ratio};
}

}  // namespace

void AspectRatioFitter::SetAspectMode(AspectMode mode) {
  mode_ = mode;
  Fit();
}

void AspectRatioFitter::SetAspectRatio(float ratio) {
  if (!std::isfinite(ratio) || ratio <= 0) {
    Log::Error("[AspectRatioFitter] " + gameObject().name() + ": the aspect ratio must be a positive number, not " +
               std::to_string(ratio) + "; it stays " + std::to_string(ratio_) + ".");
    return;
  }
  ratio_ = ratio;
  Fit();
}

void AspectRatioFitter::LateUpdate() {
  if (mode_ == AspectMode::None) return;
  const RectTransform* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return;
  const Rect parent = rt->ParentCanvasRect();
  if (parent.width != fittedParentSize_.x || parent.height != fittedParentSize_.y) Fit();
}

// Stretched over the parent, the rect follows the parent's centre by itself;
// the size delta takes off what the ratio leaves empty, and the position
// makes up for a pivot off the centre.
void AspectRatioFitter::Fit() {
  if (mode_ == AspectMode::None || !isActiveAndEnabled()) return;
  RectTransform* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return;
  const Rect parent = rt->ParentCanvasRect();
  const Vector2 parentSize{parent.width, parent.height};
  const Vector2 size = FitInside(parentSize, ratio_);
  rt->SetAnchors({0, 0}, {1, 1});
  rt->sizeDelta = size - parentSize;
  rt->anchoredPosition = {rt->sizeDelta.x * (rt->pivot.x - 0.5f), rt->sizeDelta.y * (rt->pivot.y - 0.5f)};
  fittedParentSize_ = parentSize;
}

}  // namespace engine
