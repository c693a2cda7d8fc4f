#include "engine/render/sprite_renderer.h"

namespace engine {

Bounds SpriteRenderer::ComputeLocalBounds() const { return Bounds({0, 0, 0}, {size.x, size.y, 0}); }

}  // namespace engine
