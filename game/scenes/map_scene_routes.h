#pragma once
// The map scene's tour: the dialogue box, the dialogue camera, the route guide and the route
// manager with the game's routes (the old-town route of the sample city),
// its buildings anchored at their real locations. The route starts when the
// player asks, from the in-map menu, or by itself when the guide was active
// shortly before the app closed. Buildings won by playing open their
// minigame through the minigame launcher.

namespace engine {
class Engine;
}

namespace kemu {

class DialogueManager;
struct RouteDefinition;

class MapSceneRoutes {
 public:
  static constexpr const char* RutaDeMuestra = "KeMuRoutes/ruta_monaco_ville";
  // Metres around a host within which the walker has arrived.
  static constexpr float ArriboMetros = 12;

  static constexpr const char* DocumentoDelCuadro = "KeMuUI/Dialogo/dialogo";
  static constexpr const char* EstiloDelCuadro = "KeMuUI/Dialogo/dialogo_estilo";

  static constexpr const char* EdificioDelMinijuego = "KeMuRoutes/Edificios/catedral";

  // Adds them to the scene being built, with the minigame launcher; with
  // `minijuegoDeMuestra` the cathedral opens the stand-in minigame. A route
  // that does not load is logged and the map scene stays without a tour.
  // With `caminataHacia` of 0 or more (a development setting) the walk
  // simulator walks the player to that building of the route, feeding the
  // location service.
  static void Build(engine::Engine& engine, bool minijuegoDeMuestra = false, int caminataHacia = -1);

 private:
  static DialogueManager* CrearCuadroDeDialogo(engine::Engine& engine);
  static void CrearLanzador(engine::Engine& engine, bool minijuegoDeMuestra);
  static void CrearCaminata(engine::Engine& engine, const RouteDefinition& ruta, int destino);
};

}  // namespace kemu
