#pragma once
// Every sound effect of the game: the named effects of the authored sound
// set, clips handed in by minigames, and the interface click that sounds when
// a button is pressed anywhere. Each takes its loudness from the effects
// volume (KemuAudioManager::ScaleEffect) and plays on a voice of
// KemuSfxRunner. A press that also plays a named effect (a locked reward, a
// won game) is heard only with that effect: the click waits for the end of
// the frame and yields to any named effect of the same frame.

#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.h"

namespace kemu {

struct KemuSfxSet;

class KemuSfx {
 public:
  enum class Tipo : int {
    Seleccion = 0,
    Ganar = 1,
    Perder = 2,
    Insuficiente = 3,
    Desbloqueado = 4,
    Bloqueado = 5,
    PiezaColocada = 6,
    BotellaReventada = 7,
  };

  static constexpr const char* PrefUiSilenciado = "kemu_ui_sfx_off";
  static constexpr const char* RutaSet = "KemuSfxSet";
  static constexpr float PitchBotellaMin = 0.92f;
  static constexpr float PitchBotellaMax = 1.12f;
  static constexpr float VolumenAudible = 0.0001f;

  // A named effect of the sound set; silent without a set or its clip.
  static void Reproducir(Tipo tipo);
  // Any clip at an authored base volume (0..1) and pitch.
  static void Reproducir(const engine::AudioClipPtr& clip, float volumenBase, float pitch);
  // Asks for the interface click in this frame (nothing when clicks are silenced).
  static void Seleccion();

  // The interface clicks alone silenced ("kemu_ui_sfx_off" = 1); named
  // effects and minigame clips still play.
  static bool SonidosUiSilenciados();
  static void SetSonidosUiSilenciados(bool silenciados);

  // The sound set, loaded on first use; one attempt per run.
  static const KemuSfxSet* Set();

  // The frame in which a named effect other than the click last played.
  static inline std::int64_t UltimoEspecificoFrame = -1;
  // A click was asked for in this frame.
  static inline bool SeleccionPendiente = false;

  // Start hook (subsystem registration).
  static void ResetStatics();

 private:
  static inline std::shared_ptr<const KemuSfxSet> _set;
  static inline bool _setIntentado = false;
  static inline int _uiSilenciado = -1;  // -1 until read, then 0 or 1
};

}  // namespace kemu
