#pragma once
// The map scene's tour: the dialogue box, the route guide and the route
// manager with the game's routes (the old-town route of the sample city),
// its buildings anchored at their real locations. The route starts when the
// player asks, from the in-map menu, or by itself when the guide was active
// shortly before the app closed.

namespace engine {
class Engine;
}

namespace kemu {

class DialogueManager;

class MapSceneRoutes {
 public:
  static constexpr const char* RutaDeMuestra = "KeMuRoutes/ruta_monaco_ville";
  // Metres around a host within which the walker has arrived.
  static constexpr float ArriboMetros = 12;

  // Adds them to the scene being built. A route that does not load is logged
  // and the map scene stays without a tour.
  static void Build(engine::Engine& engine);

 private:
  static DialogueManager* CrearCuadroDeDialogo(engine::Engine& engine);
};

}  // namespace kemu
