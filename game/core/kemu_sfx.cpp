/*
 * Turns requests for sound into calls to KemuSfxRunner::Tocar. A named effect is looked up in a
 * table of member pointers, read from the lazily loaded set and passed to the clip overload, which
 * scales the volume and drops what would not be heard. The interface click takes a detour:
 * Seleccion only raises a flag, and the runner's LateUpdate decides whether to come back here and
 * play it. All state is static, and ResetStatics returns it to its starting values.
 */
#include "game/core/kemu_sfx.h"

#include <string>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "engine/store/asset_reader.h"
#include "engine/store/preference_store.h"
#include "game/core/kemu_audio_manager.h"
#include "game/core/kemu_sfx_runner.h"
#include "game/core/kemu_sfx_set.h"

namespace kemu {
namespace {

// Names which fields of a set belong to an effect, not their values, so the table can be constant
// while the set is loaded later.
struct Efecto {
  engine::AudioClipPtr KemuSfxSet::*clip;
  float KemuSfxSet::*volumen;
};

// By the value of KemuSfx::Tipo.
constexpr Efecto kEfectos[] = {
    {&KemuSfxSet::seleccion, &KemuSfxSet::volSeleccion},
    {&KemuSfxSet::ganar, &KemuSfxSet::volGanar},
    {&KemuSfxSet::perder, &KemuSfxSet::volPerder},
    {&KemuSfxSet::insuficiente, &KemuSfxSet::volInsuficiente},
    {&KemuSfxSet::desbloqueado, &KemuSfxSet::volDesbloqueado},
    {&KemuSfxSet::bloqueado, &KemuSfxSet::volBloqueado},
    {&KemuSfxSet::piezaColocada, &KemuSfxSet::volPieza},
    {&KemuSfxSet::botellaReventada, &KemuSfxSet::volBotella},
};

float PitchDe(KemuSfx::Tipo tipo) {
  if (tipo != KemuSfx::Tipo::BotellaReventada) return 1.0f;
  engine::Engine* e = engine::Engine::CurrentOrNull();
  return e != nullptr ? e->random().Range(KemuSfx::PitchBotellaMin, KemuSfx::PitchBotellaMax) : 1.0f;
}

}  // namespace

const KemuSfxSet* KemuSfx::Set() {
  if (_set != nullptr || _setIntentado) return _set.get();
  // Set before loading, so a missing or unreadable set is warned about once and not at each
  // effect.
  _setIntentado = true;
  engine::AssetResult<KemuSfxSet> cargado = engine::LoadAsset<KemuSfxSet>(RutaSet);
  if (cargado.ok()) {
    _set = std::move(cargado.asset);
  } else if (cargado.missing) {
    engine::Log::Warning(std::string("[KemuSfx] No se encontro ") + RutaSet + " en los recursos: efectos en silencio");
  } else {
    engine::Log::Warning(std::string("[KemuSfx] No se pudo leer ") + RutaSet + ": " + cargado.error);
  }
  return _set.get();
}

void KemuSfx::Reproducir(Tipo tipo) {
  const KemuSfxSet* set = Set();
  const auto indice = static_cast<std::size_t>(tipo);
  // A negative tipo becomes a huge index in the cast, so this one comparison covers both ends of
  // the table.
  if (set == nullptr || indice >= std::size(kEfectos)) return;
  const Efecto& efecto = kEfectos[indice];
  // The click never marks the frame: it is the one that yields.
  if (tipo != Tipo::Seleccion) UltimoEspecificoFrame = engine::Time::frameCount();
  Reproducir(set->*efecto.clip, set->*efecto.volumen, PitchDe(tipo));
}

void KemuSfx::Reproducir(const engine::AudioClipPtr& clip, float volumenBase, float pitch) {
  if (clip == nullptr) return;
  const float volumen = KemuAudioManager::ScaleEffect(volumenBase);
  // An effect at or below this level returns before it can take a voice from an audible one.
  if (volumen <= VolumenAudible) return;
  if (KemuSfxRunner* runner = KemuSfxRunner::Asegurar()) runner->Tocar(clip, volumen, pitch);
}

void KemuSfx::Seleccion() {
  if (SonidosUiSilenciados()) return;
  SeleccionPendiente = true;
  // Makes sure a runner exists to see the flag at the end of the frame.
  KemuSfxRunner::Asegurar();
}

bool KemuSfx::SonidosUiSilenciados() {
  // Read from the preferences once, then cached; a stored value other than 1 counts as not
  // silenced.
  if (_uiSilenciado < 0) _uiSilenciado = engine::Prefs::GetInt(PrefUiSilenciado, 0) == 1 ? 1 : 0;
  return _uiSilenciado == 1;
}

void KemuSfx::SetSonidosUiSilenciados(bool silenciados) {
  _uiSilenciado = silenciados ? 1 : 0;
  engine::Prefs::SetInt(PrefUiSilenciado, _uiSilenciado);
  engine::Prefs::Save();
}

void KemuSfx::ResetStatics() {
  _set = nullptr;
  _setIntentado = false;
  _uiSilenciado = -1;
  UltimoEspecificoFrame = -1;
  SeleccionPendiente = false;
}

}  // namespace kemu
