#include "engine/render/shader.h"

#include <algorithm>

namespace engine {

namespace {

// The built-in set: the lit pipeline's shader carries its base map beside the
// classic main texture, so code written for either finds its slot.
const std::vector<Shader>& BuiltinShaders() {
  static const std::vector<Shader> shaders = {
      {"Standard", {"_MainTex"}},      {"Lit", {"_BaseMap", "_MainTex"}}, {"Unlit/Color", {}},
      {"Unlit/Texture", {"_MainTex"}}, {"Sprites/Default", {"_MainTex"}},
  };
  return shaders;
}

}  // namespace

bool Shader::HasTextureSlot(std::string_view slot) const {
  return std::find(textureSlots.begin(), textureSlots.end(), slot) != textureSlots.end();
}

const std::vector<std::string>& Shader::BuiltinNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const Shader& s : BuiltinShaders()) out.push_back(s.name);
    return out;
  }();
  return names;
}

std::shared_ptr<const Shader> Shader::Find(const std::string& name) {
  // Built once and never changed, so sharing them across engines is safe.
  static const std::vector<std::shared_ptr<const Shader>> builtins = [] {
    std::vector<std::shared_ptr<const Shader>> out;
    for (const Shader& s : BuiltinShaders()) out.push_back(std::make_shared<const Shader>(s));
    return out;
  }();
  auto it = std::find_if(builtins.begin(), builtins.end(), [&](const auto& s) { return s->name == name; });
  return it == builtins.end() ? nullptr : *it;
}

}  // namespace engine
