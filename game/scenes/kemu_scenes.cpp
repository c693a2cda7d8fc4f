#include "game/scenes/kemu_scenes.h"

#include "engine/scene/scene.h"
#include "game/scenes/boot_scene.h"

namespace kemu {

void RegisterScenes(engine::SceneRegistry& registry) {
  registry.Register(PrimeraEscena, engine::SceneDef{KemuBootScene::Build, 0.0});
}

}  // namespace kemu
