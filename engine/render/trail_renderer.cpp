#include "engine/render/trail_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace engine {

int TrailRenderer::positionCount() const { return static_cast<int>(points_.size()); }

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return {};
  return points_[static_cast<std::size_t>(index)].position;
}

void TrailRenderer::Clear() { points_.clear(); }

Bounds TrailRenderer::bounds() const {
  if (hasCustomLocalBounds()) return Renderer::bounds();
  if (points_.empty()) return Bounds::FromCenterExtents(transform().position(), {});
  Bounds b = Bounds::FromMinMax(points_.front().position, points_.front().position);
  for (const Point& p : points_) b.Encapsulate(p.position);
  b.Expand(std::fabs(widthMultiplier));
  return b;
}

// After the frame's movement, so a point marks where the object ended up.
// Points are erased from the front in place: the storage a trail grew to is
// kept, so a steady trail allocates nothing.
void TrailRenderer::LateUpdate() {
  const double now = Time::time();
  const auto expired = std::find_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.born < time; });
  points_.erase(points_.begin(), expired);
  if (!emitting) return;
  const Vector3 here = transform().position();
  const float step = std::max(minVertexDistance, 0.0f);
  if (points_.empty() || (here - points_.back().position).sqrMagnitude() >= step * step)
    points_.push_back({here, now});
}

}  // namespace engine
