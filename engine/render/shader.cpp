#include "engine/render/shader.h"

#include <algorithm>

namespace engine {

const std::vector<std::string>& Shader::BuiltinNames() {
  static const std::vector<std::string> names = {"Standard", "Unlit/Color", "Unlit/Texture", "Sprites/Default"};
  return names;
}

std::shared_ptr<const Shader> Shader::Find(const std::string& name) {
  // Built once and never changed, so sharing them across engines is safe.
  static const std::vector<std::shared_ptr<const Shader>> builtins = [] {
    std::vector<std::shared_ptr<const Shader>> out;
    for (const auto& n : BuiltinNames()) out.push_back(std::make_shared<const Shader>(Shader{n}));
    return out;
  }();
  auto it = std::find_if(builtins.begin(), builtins.end(), [&](const auto& s) { return s->name == name; });
  return it == builtins.end() ? nullptr : *it;
}

}  // namespace engine
