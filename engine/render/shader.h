#pragma once
// Shaders are names here: headless, nothing is compiled. Find answers the
// engine's built-in set so callers can fall back the way they would when a
// platform lacks a shader.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Shader {
  std::string name;
  std::vector<std::string> textureSlots;  // the texture properties its materials have

  bool HasTextureSlot(std::string_view slot) const;

  // The built-in shader of that name (one shared instance each), or nullptr.
  static std::shared_ptr<const Shader> Find(const std::string& name);
  static const std::vector<std::string>& BuiltinNames();
};

}  // namespace engine
