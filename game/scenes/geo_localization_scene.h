#pragma once
// The map scene "GeoLocalization": the live game on the street map. Its
// builder creates the scene's singletons.

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace kemu {

class GeoLocalizationScene {
 public:
  static void Build(engine::Engine& engine, engine::Scene& scene);
};

}  // namespace kemu
