#pragma once
// The first scene: the intro video, which then hands over, through the scene
// transition and with the loading card, to the pre-login menu (or to the
// scene the build names) and starts the menu music there.

#include <string>

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace kemu {

class KemuBootScene {
 public:
  static constexpr const char* Siguiente = "MainMenu";
  static constexpr const char* Video = "KeMuVideo/intro_kemu";
  static constexpr const char* TemaAventura = "KeMuAudio/Musica/tema_aventura";
  static constexpr const char* NombreObjeto = "IntroVideo";
  static void Build(engine::Engine& engine, engine::Scene& scene, const std::string& siguiente);
};

}  // namespace kemu
