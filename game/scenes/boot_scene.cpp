#include "game/scenes/boot_scene.h"

#include "engine/audio/audio_clip.h"
#include "engine/scene/engine.h"
#include "game/core/kemu_music_manager.h"
#include "game/core/kemu_scene_transition.h"

namespace kemu {

void KemuBootScene::Build(engine::Engine& engine, engine::Scene&, const std::string& siguiente) {
  engine.CreateObject("Boot")->AddComponent<KemuBootScene>(siguiente);
  // The menu theme starts here and, its manager surviving scene changes,
  // plays on through the next screens (it is meant for the pre-login menu
  // once that scene exists).
  auto* musica = engine.CreateObject("KemuMusicManager")->AddComponent<KemuMusicManager>();
  musica->temaAventura = engine::LoadAudioClip(TemaAventura);
}

void KemuBootScene::Start() { KemuSceneTransition::CargarEscena(siguiente_, true); }

}  // namespace kemu
