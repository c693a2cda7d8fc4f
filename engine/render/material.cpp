/*
 * Textures are kept as slot and texture pairs, searched linearly and checked against the current
 * shader on both writing and reading.
 */
#include "engine/render/material.h"

#include <algorithm>
#include <utility>

namespace engine {

Material::Material(std::shared_ptr<const Shader> s) : shader(s ? std::move(s) : Shader::Find("Standard")) {}

bool Material::HasTexture(std::string_view slot) const { return shader && shader->HasTextureSlot(slot); }

bool Material::SetTexture(std::string_view slot, std::shared_ptr<Texture2D> texture) {
  if (!HasTexture(slot)) return false;
  auto it = std::find_if(textures_.begin(), textures_.end(), [&](const auto& t) { return t.first == slot; });
  if (it == textures_.end()) {
    textures_.emplace_back(std::string(slot), std::move(texture));
  } else {
    // Setting nullptr keeps the pair with an empty pointer, which reads the same as an unset slot.
    it->second = std::move(texture);
  }
  return true;
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view slot) const {
  // The shader can be replaced at any time, so a texture stored under the previous one may be
  // hidden here.
  if (!HasTexture(slot)) return nullptr;
  auto it = std::find_if(textures_.begin(), textures_.end(), [&](const auto& t) { return t.first == slot; });
  return it == textures_.end() ? nullptr : it->second;
}

}  // namespace engine
