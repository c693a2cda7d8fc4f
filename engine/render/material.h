#pragma once
// Surface description shared by renderers. Copying a material makes an
// independent instance (that is how a renderer gets its own colour).

#include <memory>
#include <string>

#include "engine/base/math.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine {

class Material {
 public:
  // nullptr: the built-in "Standard" shader.
  explicit Material(std::shared_ptr<const Shader> shader = nullptr);

  std::string name;
  std::shared_ptr<const Shader> shader;
  Color color = Color::white();            // main tint, alpha included
  std::shared_ptr<Texture2D> mainTexture;  // may stay empty
  Vector2 mainTextureOffset{0, 0};         // uv units; scrolled for flowing textures
  Vector2 mainTextureScale{1, 1};          // uv repeats
  int renderQueue = -1;                    // -1: the shader's own queue
};

}  // namespace engine
