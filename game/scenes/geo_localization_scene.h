#pragma once
// The map scene "GeoLocalization": the live game on the street map. Its
// builder creates the scene's singletons: the GPS service; the main camera
// (tagged "MainCamera"); the map object (tagged "Map") with the map view,
// tile-set mesh, camera orbit, input controller, tile cache, map set-up, the
// avatar controller and the status printer; and the avatar (tagged "Player")
// with its model below it.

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
