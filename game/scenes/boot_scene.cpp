#include "game/scenes/boot_scene.h"

#include "engine/scene/engine.h"
#include "game/core/kemu_scene_transition.h"

namespace kemu {

void KemuBootScene::Build(engine::Engine& engine, engine::Scene&) {
  engine.CreateObject("Boot")->AddComponent<KemuBootScene>();
}

void KemuBootScene::Start() { KemuSceneTransition::CargarEscena(Siguiente, true); }

}  // namespace kemu
