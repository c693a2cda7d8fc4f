/*
 * Keeps one looping theme across scenes and fades it out on request. Awake claims the single
 * instance, sets up the source and subscribes to scene loads; single-mode loads then reach
 * ActualizarParaEscena, which restores the volume and starts the theme if it is silent. A fade is
 * a routine held in coFundido_, so that a later fade or scene change can stop it.
 */
#include "game/core/kemu_music_manager.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/base/math.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "game/core/kemu_audio_manager.h"
#include "game/core/kemu_frame_estable.h"
#include "game/core/scene_singleton.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<KemuMusicManager>;

}  // namespace

KemuMusicManager* KemuMusicManager::instancia() { return Singleton::Instance(); }

bool KemuMusicManager::EstaSonando() {
  const KemuMusicManager* m = instancia();
  return m != nullptr && m->fuente_ != nullptr && m->fuente_->isPlaying();
}

void KemuMusicManager::DetenerConDesvanecido(float duracion) {
  if (KemuMusicManager* m = instancia()) m->IniciarFundidoSalida(duracion);
}

void KemuMusicManager::Awake() {
  if (!Singleton::Claim(*this, SecondInstance::DestroysItsObject)) return;
  esInstancia_ = true;
  engine::Engine& e = gameObject().engine();
  e.DontDestroyOnLoad(&gameObject());
  fuente_ = gameObject().AddComponent<engine::AudioSource>();
  fuente_->playOnAwake = false;
  fuente_->SetLoop(true);
  fuente_->SetClip(temaAventura);
  KemuAudioManager::SetMusicVolume(fuente_, volumen);
  escenaCargada_ = e.scenes().sceneLoaded.Subscribe(
      [this](engine::Scene& escena, engine::LoadSceneMode modo) { AlCargarEscena(escena, modo); });
  // The subscription covers only later loads, so the scene already active is handled here.
  if (const engine::Scene* activa = e.scenes().activeScene()) ActualizarParaEscena(activa->name());
}

void KemuMusicManager::OnDestroy() {
  // A copy that lost the claim never subscribed or made a source, so it has nothing to undo.
  if (!esInstancia_) return;
  gameObject().engine().scenes().sceneLoaded.Unsubscribe(escenaCargada_);
  KemuAudioManager::UnregisterMusicSource(fuente_);
  Singleton::Release(*this);
}

// Additive loads (a minigame over the map) leave the music as it is.
void KemuMusicManager::AlCargarEscena(engine::Scene& escena, engine::LoadSceneMode modo) {
  if (modo == engine::LoadSceneMode::Single) ActualizarParaEscena(escena.name());
}

void KemuMusicManager::ActualizarParaEscena(const std::string& nombreEscena) {
  // The map returns before DetenerFundido, so a fade already running goes on to its end there.
  if (nombreEscena == EscenaGeoLocalization || fuente_ == nullptr || temaAventura == nullptr) return;
  DetenerFundido();
  // Registering again also undoes a fade stopped half-way.
  KemuAudioManager::SetMusicVolume(fuente_, volumen);
  if (fuente_->isPlaying()) return;
  fuente_->SetClip(temaAventura);
  fuente_->Play();
  engine::Log::Info("[Audio] Musica de menu: " + temaAventura->name + " en " + nombreEscena);
}

void KemuMusicManager::IniciarFundidoSalida(float duracion) {
  if (fuente_ == nullptr || !fuente_->isPlaying()) return;
  DetenerFundido();
  coFundido_ = StartRoutine(FundidoSalida(duracion));
}

void KemuMusicManager::DetenerFundido() { coFundido_.Stop(); }

// Starts from the own scale, not the source's present volume, and goes
// through the registry, so the general volume and any duck still apply.
engine::Routine KemuMusicManager::FundidoSalida(float duracion) {
  const float d = std::max(duracion, FundidoMinimoSec);
  float t = 0;
  while (t < d) {
    t += KemuFrameEstable::Dt();
    // Half-way through a fade with volumen at 0.5, the scale is 0.5 * (1 - 0.5) = 0.25.
    KemuAudioManager::SetMusicVolume(fuente_, volumen * (1 - engine::Clamp01(t / d)));
    co_await engine::NextFrame{};
  }
  fuente_->Stop();
  // Restored only after the stop, so the theme does not jump back to full scale while it still
  // plays.
  KemuAudioManager::SetMusicVolume(fuente_, volumen);
  coFundido_ = {};
}

}  // namespace kemu
