#pragma once
// The first scene: hands over at once, through the scene transition and with
// the loading card, to the pre-login menu (or to the scene the build names).

#include <string>

#include "engine/scene/component.h"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace kemu {

class KemuBootScene : public engine::Component {
 public:
  static constexpr const char* Siguiente = "MainMenu";
  explicit KemuBootScene(std::string siguiente = Siguiente) : siguiente_(std::move(siguiente)) {}
  static void Build(engine::Engine& engine, engine::Scene& scene, const std::string& siguiente);

 protected:
  void Start() override;

 private:
  std::string siguiente_;
};

}  // namespace kemu
