#include "game/scenes/boot_scene.h"

#include "engine/audio/audio_clip.h"
#include "engine/scene/engine.h"
#include "engine/video/video_clip.h"
#include "game/scenes/intro_video_controller.h"

namespace kemu {

void KemuBootScene::Build(engine::Engine& engine, engine::Scene&, const std::string& siguiente) {
  auto* intro = engine.CreateObject(NombreObjeto)->AddComponent<IntroVideoController>();
  intro->clip = engine::LoadVideoClip(Video);
  intro->escenaSiguiente = siguiente;
  // The menu theme (meant for the pre-login menu) starts once the video is
  // over and plays on through the next screens.
  intro->musicaAlSalir = engine::LoadAudioClip(TemaAventura);
}

}  // namespace kemu
