#include "engine/render/sprite_renderer.h"

#include <cmath>

namespace engine {

// A negative side mirrors the picture; the box keeps its positive extents.
Bounds SpriteRenderer::ComputeLocalBounds() const {
  return Bounds({0, 0, 0}, {std::fabs(size.x), std::fabs(size.y), 0});
}

}  // namespace engine
