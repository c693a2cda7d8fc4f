#pragma once
// A flat picture in the object's x-y plane, centred on its pivot: `size` in
// local units. Kept as data; its local bounds are the quad (no depth).
// The dialogue camera's and the guide's searches never count it as a body.

#include <memory>

#include "engine/base/math.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

class SpriteRenderer : public Renderer {
 public:
  std::shared_ptr<Texture2D> sprite;
  Vector2 size{1, 1};
  Color color = Color::white();
  bool flipX = false, flipY = false;

 protected:
  Bounds ComputeLocalBounds() const override;
};

}  // namespace engine
