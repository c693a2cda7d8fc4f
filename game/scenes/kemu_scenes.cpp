/*
 * Registers the scenes of the app under their names, each with a function that builds its content
 * when the scene is loaded. The options are read once, at registration, and decide where the intro
 * leads, what the map scene contains and whether the sample minigame exists at all.
 */
#include "game/scenes/kemu_scenes.h"

#include "engine/scene/scene.h"
#include "game/scenes/boot_scene.h"
#include "game/scenes/geo_localization_scene.h"
#include "game/scenes/kemu_informe_de_ruta.h"
#include "game/scenes/kemu_jugador_guionado.h"
#include "game/scenes/kemu_minijuego_de_muestra.h"
#include "game/scenes/map_scene_menu.h"
#include "game/scenes/map_scene_routes.h"

namespace kemu {

void RegisterScenes(engine::SceneRegistry& registry, const KemuSceneOptions& options) {
  // Copied into the lambda by value, because the builder runs after this function has returned and
  // the options may be gone by then.
  const std::string next = options.trasArranque;
  registry.Register(
      PrimeraEscena,
      engine::SceneDef{[next](engine::Engine& e, engine::Scene& s) { KemuBootScene::Build(e, s, next); }, 0.0});
  const bool guionado = options.jugadorGuionado;
  const bool muestra = options.minijuegoDeMuestra;
  const int caminata = options.caminataHacia;
  registry.Register(EscenaMapa, engine::SceneDef{[guionado, muestra, caminata](engine::Engine& e, engine::Scene& s) {
                                                   GeoLocalizationScene::Build(e, s);
                                                   MapSceneRoutes::Build(e, muestra, caminata);
                                                   MapSceneMenu::Build(e);
                                                   // The route report and the scripted player are added
                                                   // last, on top of a map, tour and menu that are
                                                   // already built.
                                                   if (!guionado) return;
                                                   KemuInformeDeRuta::Build(e);
                                                   KemuJugadorGuionado::Build(e);
                                                 },
                                                 0.0});
  // A short load, as a real minigame scene takes a moment to arrive.
  if (muestra) registry.Register(KemuMinijuegoDeMuestra::Escena, engine::SceneDef{KemuMinijuegoDeMuestra::Build, 0.5});
}

}  // namespace kemu
