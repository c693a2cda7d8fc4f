#include "engine/render/renderer.h"

#include <utility>

#include "engine/scene/transform_space.h"

namespace engine {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  material_ = std::move(m);
  ownsMaterial_ = false;
}

Material& Renderer::material() {
  if (!ownsMaterial_ || !material_) {
    auto own = material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>();
    if (material_) own->name = material_->name + " (Instance)";
    material_ = std::move(own);
    ownsMaterial_ = true;
  }
  return *material_;
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
  material_ = std::move(m);
  ownsMaterial_ = material_ != nullptr;
}

Bounds Renderer::bounds() const { return TransformBounds(transform(), localBounds()); }

}  // namespace engine
