#include "game/core/kemu_audio_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"

namespace kemu {

// Contract stub: the curve and the effect scale; the rest arrives with the runner.
float KemuAudioManager::Curva(float v) { return std::pow(std::clamp(v, 0.0f, 1.0f), 0.7f); }
float KemuAudioManager::GeneralVolume() { return GeneralPorDefecto; }
void KemuAudioManager::SetGeneralVolume(float) {}
float KemuAudioManager::EfectosVolume() { return EfectosPorDefecto; }
void KemuAudioManager::SetEfectosVolume(float) {}
void KemuAudioManager::SetMusicVolume(engine::AudioSource* source, float escala) {
  if (source) source->SetVolume(escala * Curva(GeneralPorDefecto));
}
void KemuAudioManager::UnregisterMusicSource(engine::AudioSource*) {}
float KemuAudioManager::ScaleEffect(float base) { return std::clamp(base, 0.0f, 1.0f) * Curva(EfectosPorDefecto); }
void KemuAudioManager::BeginDuck(float) {}
void KemuAudioManager::EndDuck() {}
void KemuAudioManager::TickDuck(float) {}
void KemuAudioManager::EnsureLoaded() {}
void KemuAudioManager::ReaplicarMusicaEnVivo() {}
engine::Event<float>& KemuAudioManager::OnGeneralVolumeChanged() {
  static engine::Event<float> e;
  return e;
}
engine::Event<float>& KemuAudioManager::OnEfectosVolumeChanged() {
  static engine::Event<float> e;
  return e;
}
void KemuAudioManager::ResetStatics() {}

}  // namespace kemu
