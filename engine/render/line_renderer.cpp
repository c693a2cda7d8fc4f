/*
 * Stores the line's points and derives its box from them and from the width curve. Both box
 * methods go through PointBounds, which works in world or local space as asked.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/transform.h"

namespace engine {

// A negative count is treated as 0; cast directly, -1 would become an enormous size.
void LineRenderer::SetPositionCount(int count) { positions_.resize(static_cast<std::size_t>(std::max(count, 0))); }

void LineRenderer::SetPosition(int index, Vector3 p) {
  if (index < 0 || index >= positionCount()) {
    Log::Error("[LineRenderer] '" + name() + "': position index " + std::to_string(index) + " is outside 0.." +
               std::to_string(positionCount() - 1) + "; call SetPositionCount first.");
    return;
  }
  positions_[static_cast<std::size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return {};
  return positions_[static_cast<std::size_t>(index)];
}

void LineRenderer::SetEndWidthKey(bool start, float width) {
  // This comes first because the multiplier divides the width below. Raising it from 0 also brings
  // back the widths held by the other keys.
  if (widthMultiplier == 0.0f) widthMultiplier = 1.0f;
  if (widthCurve.length() == 0) widthCurve = AnimationCurve::Constant(0, 1, 1);
  // With a multiplier of 2, a width of 3 is stored as 1.5. A curve with a single key has the same
  // index for both ends, so setting one end changes the other.
  widthCurve.SetValue(start ? 0 : widthCurve.length() - 1, width / widthMultiplier);
}

void LineRenderer::SetStartWidth(float width) { SetEndWidthKey(true, width); }
void LineRenderer::SetEndWidth(float width) { SetEndWidthKey(false, width); }

Bounds LineRenderer::PointBounds(bool world) const {
  if (positions_.empty()) return {};
  auto place = [&](Vector3 p) { return world && !useWorldSpace ? transform().TransformPoint(p) : p; };
  // Starting from the first point keeps the origin out of the box when the line lies far from it.
  Bounds b = Bounds::FromMinMax(place(positions_[0]), place(positions_[0]));
  for (const Vector3& p : positions_) b.Encapsulate(place(p));
  float widest = 0;
  for (const Keyframe& k : widthCurve.keys()) widest = std::max(widest, std::fabs(k.value * widthMultiplier));
  b.Expand(widest);
  return b;
}

Bounds LineRenderer::ComputeLocalBounds() const {
  if (!useWorldSpace) return PointBounds(false);
  // World points have no natural local box; carry the world box back.
  return MapCorners(PointBounds(true), [&](Vector3 p) { return transform().InverseTransformPoint(p); });
}

Bounds LineRenderer::bounds() const { return hasCustomLocalBounds() ? Renderer::bounds() : PointBounds(true); }

}  // namespace engine
