#include "engine/render/material.h"

#include <utility>

namespace engine {

Material::Material(std::shared_ptr<const Shader> s) : shader(s ? std::move(s) : Shader::Find("Standard")) {}

}  // namespace engine
