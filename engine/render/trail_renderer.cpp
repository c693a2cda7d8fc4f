#include "engine/render/trail_renderer.h"

namespace engine {

int TrailRenderer::positionCount() const { return static_cast<int>(points_.size()); }

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return {};
  return points_[static_cast<std::size_t>(index)].position;
}

void TrailRenderer::Clear() { points_.clear(); }

Bounds TrailRenderer::bounds() const { return Renderer::bounds(); }

void TrailRenderer::LateUpdate() {}

}  // namespace engine
