#include "game/scenes/boot_scene.h"

#include "engine/scene/engine.h"
#include "game/core/kemu_scene_transition.h"

namespace kemu {

void KemuBootScene::Build(engine::Engine& engine, engine::Scene&, const std::string& siguiente) {
  engine.CreateObject("Boot")->AddComponent<KemuBootScene>(siguiente);
}

void KemuBootScene::Start() { KemuSceneTransition::CargarEscena(siguiente_, true); }

}  // namespace kemu
