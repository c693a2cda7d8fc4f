#pragma once
// The first scene: hands over at once, through the scene transition and with
// the loading card, to the pre-login menu (or to the scene the build names).
// It also holds the menu music's manager, which outlives it.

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
  static constexpr const char* TemaAventura = "KeMuAudio/Musica/tema_aventura";
  explicit KemuBootScene(std::string siguiente = Siguiente) : siguiente_(std::move(siguiente)) {}
  static void Build(engine::Engine& engine, engine::Scene& scene, const std::string& siguiente);

 protected:
  void Start() override;

 private:
  std::string siguiente_;
};

}  // namespace kemu
