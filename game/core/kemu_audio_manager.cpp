/*
 * Holds the general and effects volumes, applies the general one to registered music sources, and
 * lowers music for a while on request. Values load on first use through EnsureLoaded, and a setter
 * stores a real change before telling listeners. BeginDuck and EndDuck only move a target;
 * TickDuck, called with unscaled time, brings the live level to it step by step. All of this is
 * shared static state, which ResetStatics returns to its unloaded form.
 */
#include "game/core/kemu_audio_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/base/math.h"
#include "engine/store/preference_store.h"
#include "game/core/kemu_audio_runner.h"

namespace kemu {

namespace {

void LogDuckReached(float nivel) {
  if (nivel >= 1.0f) {
    engine::Log::Info("[Audio] Musica restablecida");
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "[Audio] Musica atenuada a %g", static_cast<double>(nivel));
  engine::Log::Info(text);
}

}  // namespace

// The exponent below 1 lifts the middle of the range: 0.5 becomes about 0.62, while 0 and 1 stay
// put.
float KemuAudioManager::Curva(float v) { return std::pow(engine::Clamp01(v), 0.7f); }

float KemuAudioManager::GeneralVolume() {
  EnsureLoaded();
  return _general;
}

void KemuAudioManager::SetGeneralVolume(float v) {
  EnsureLoaded();
  SetGeneral(engine::Clamp01(v));
}

float KemuAudioManager::EfectosVolume() {
  EnsureLoaded();
  return _efectos;
}

void KemuAudioManager::SetEfectosVolume(float v) {
  EnsureLoaded();
  SetEfectos(engine::Clamp01(v));
}

bool KemuAudioManager::Guardar(float& campo, float v, const char* clave) {
  // An almost equal value is neither stored nor announced, which spares a save and an event when
  // nothing changed.
  if (engine::Approximately(campo, v)) return false;
  campo = v;
  engine::Prefs::SetFloat(clave, v);
  engine::Prefs::Save();
  return true;
}

void KemuAudioManager::SetGeneral(float v) {
  if (!Guardar(_general, v, PrefGeneral)) return;
  // Runs before the event, so listeners find the music already at the new level.
  ReaplicarMusicaEnVivo();
  OnGeneralVolumeChanged().Invoke(_general);
}

void KemuAudioManager::SetEfectos(float v) {
  if (!Guardar(_efectos, v, PrefEfectos)) return;
  OnEfectosVolumeChanged().Invoke(_efectos);
}

void KemuAudioManager::Aplicar(const FuenteMusica& f) {
  // The product of three factors: own scale 0.5, general volume 1 and duck level 0.4 give 0.2. The
  // source must be alive here.
  f.fuente->SetVolume(f.escalaPropia * Curva(_general) * _duckActual);
}

void KemuAudioManager::SetMusicVolume(engine::AudioSource* source, float escalaPropia) {
  if (source == nullptr) return;
  EnsureLoaded();
  auto it = std::find_if(_fuentesMusica.begin(), _fuentesMusica.end(),
                         [source](const FuenteMusica& f) { return f.fuente == source; });
  if (it == _fuentesMusica.end()) {
    _fuentesMusica.push_back({engine::Ref<engine::AudioSource>(source), escalaPropia});
    it = std::prev(_fuentesMusica.end());
  } else {
    // A source is registered once; calling again only replaces its scale.
    it->escalaPropia = escalaPropia;
  }
  Aplicar(*it);
}

void KemuAudioManager::UnregisterMusicSource(engine::AudioSource* source) {
  // Also drops entries whose source is already gone.
  std::erase_if(_fuentesMusica, [source](const FuenteMusica& f) { return !f.fuente || f.fuente == source; });
}

void KemuAudioManager::ReaplicarMusicaEnVivo() {
  // Dead sources must go first, because Aplicar uses the reference without checking it.
  std::erase_if(_fuentesMusica, [](const FuenteMusica& f) { return !f.fuente; });
  for (auto it = _fuentesMusica.rbegin(); it != _fuentesMusica.rend(); ++it) Aplicar(*it);
}

float KemuAudioManager::ScaleEffect(float volumenBase) {
  EnsureLoaded();
  return engine::Clamp01(volumenBase) * Curva(_efectos);
}

void KemuAudioManager::BeginDuck(float multiplicador) {
  EnsureLoaded();
  ++_duckConteo;
  // Overlapping ducks keep the strongest: 0.5 and then 0.2 gives 0.2, which holds until the last
  // one ends.
  _duckObjetivo = std::min(_duckObjetivo, engine::Clamp01(multiplicador));
}

void KemuAudioManager::EndDuck() {
  // Stops at 0, so a surplus EndDuck cannot cancel out a later BeginDuck.
  _duckConteo = std::max(_duckConteo - 1, 0);
  if (_duckConteo == 0) _duckObjetivo = 1;
}

void KemuAudioManager::TickDuck(float deltaTimeSinEscala) {
  if (engine::Approximately(_duckActual, _duckObjetivo)) return;
  _duckActual = engine::MoveTowards(_duckActual, _duckObjetivo, VelocidadDuck * deltaTimeSinEscala);
  ReaplicarMusicaEnVivo();
  // Reached only on the tick that completes the move, so each arrival is logged once.
  if (engine::Approximately(_duckActual, _duckObjetivo)) LogDuckReached(_duckObjetivo);
}

// A stored value is taken as it is (every use clamps it), except one that is
// not a number at all: a hand-edited file must not make every volume NaN.
float KemuAudioManager::Leer(const char* clave, float porDefecto) {
  const float v = engine::Prefs::GetFloat(clave, porDefecto);
  if (std::isfinite(v)) return v;
  engine::Log::Warning(std::string("[Audio] Volumen guardado no valido en ") + clave + "; se usa el valor por defecto");
  return porDefecto;
}

void KemuAudioManager::EnsureLoaded() {
  // Negative means not loaded yet, which is why ResetStatics writes -1.
  if (_general >= 0 && _efectos >= 0) return;
  if (_general < 0) _general = Leer(PrefGeneral, GeneralPorDefecto);
  if (_efectos < 0) _efectos = Leer(PrefEfectos, EfectosPorDefecto);
  KemuAudioRunner::AsegurarInstancia();
}

engine::Event<float>& KemuAudioManager::OnGeneralVolumeChanged() {
  static engine::Event<float> e;
  return e;
}

engine::Event<float>& KemuAudioManager::OnEfectosVolumeChanged() {
  static engine::Event<float> e;
  return e;
}

void KemuAudioManager::ResetStatics() {
  _general = -1;
  _efectos = -1;
  _duckConteo = 0;
  _duckObjetivo = 1;
  _duckActual = 1;
  _fuentesMusica.clear();
  OnGeneralVolumeChanged().Clear();
  OnEfectosVolumeChanged().Clear();
}

}  // namespace kemu
