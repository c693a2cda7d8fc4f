#include "game/scenes/kemu_scenes.h"

#include "engine/scene/scene.h"
#include "game/scenes/boot_scene.h"
#include "game/scenes/geo_localization_scene.h"

namespace kemu {

void RegisterScenes(engine::SceneRegistry& registry, const KemuSceneOptions& options) {
  const std::string next = options.trasArranque;
  registry.Register(PrimeraEscena, engine::SceneDef{[next](engine::Engine& e, engine::Scene& s) {
                                                      KemuBootScene::Build(e, s, next);
                                                    },
                                                    0.0});
  registry.Register(EscenaMapa, engine::SceneDef{GeoLocalizationScene::Build, 0.0});
}

}  // namespace kemu
