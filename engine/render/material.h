#pragma once
// Surface description shared by renderers. Copying a material makes an
// independent instance (that is how a renderer gets its own colour).
//
// Textures sit in named slots. A material has the slots its shader declares
// ("_MainTex", the classic main texture; "_BaseMap", the lit pipeline's base
// map); setting a slot the shader lacks is refused, as a platform ignores a
// property its shader does not have.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine {

class Material {
 public:
  static constexpr std::string_view kMainTexture = "_MainTex";
  static constexpr std::string_view kBaseMap = "_BaseMap";

  // nullptr: the built-in "Standard" shader.
  explicit Material(std::shared_ptr<const Shader> shader = nullptr);

  std::string name;
  std::shared_ptr<const Shader> shader;
  Color color = Color::white();     // main tint, alpha included
  Vector2 mainTextureOffset{0, 0};  // uv units; scrolled for flowing textures
  Vector2 mainTextureScale{1, 1};   // uv repeats
  int renderQueue = -1;             // -1: the shader's own queue

  bool HasTexture(std::string_view slot) const;
  // False (nothing kept) when the shader has no such slot.
  bool SetTexture(std::string_view slot, std::shared_ptr<Texture2D> texture);
  // The slot's texture; nullptr when empty or not a slot of this shader.
  std::shared_ptr<Texture2D> GetTexture(std::string_view slot) const;

  std::shared_ptr<Texture2D> mainTexture() const { return GetTexture(kMainTexture); }
  bool SetMainTexture(std::shared_ptr<Texture2D> texture) { return SetTexture(kMainTexture, std::move(texture)); }

 private:
  std::vector<std::pair<std::string, std::shared_ptr<Texture2D>>> textures_;
};

}  // namespace engine
