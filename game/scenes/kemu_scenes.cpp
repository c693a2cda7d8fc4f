#include "game/scenes/kemu_scenes.h"

#include "engine/scene/scene.h"
#include "game/scenes/boot_scene.h"
#include "game/scenes/geo_localization_scene.h"
#include "game/scenes/kemu_paseo_de_muestra.h"

namespace kemu {

void RegisterScenes(engine::SceneRegistry& registry, const KemuSceneOptions& options) {
  const std::string next = options.trasArranque;
  registry.Register(
      PrimeraEscena,
      engine::SceneDef{[next](engine::Engine& e, engine::Scene& s) { KemuBootScene::Build(e, s, next); }, 0.0});
  const bool paseo = options.paseoDeMuestra;
  registry.Register(EscenaMapa, engine::SceneDef{[paseo](engine::Engine& e, engine::Scene& s) {
                                                   GeoLocalizationScene::Build(e, s);
                                                   if (paseo) KemuPaseoDeMuestra::Build(e);
                                                 },
                                                 0.0});
}

}  // namespace kemu
