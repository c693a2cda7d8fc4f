#pragma once
// The first scene: hands over at once to the pre-login menu through the scene
// transition, with the loading card.

#include "engine/scene/component.h"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace kemu {

class KemuBootScene : public engine::Component {
 public:
  static constexpr const char* Siguiente = "MainMenu";
  static void Build(engine::Engine& engine, engine::Scene& scene);

 protected:
  void Start() override;
};

}  // namespace kemu
