#pragma once
// The player's two volume settings and the loudness of every piece of music.
// The general (music) and effects volumes live in the preference store; a
// setting becomes a source volume through a perceptual curve (v^0.7). Music
// players register their sources here, so a change of the general volume
// reaches them at once, and a dialogue voice lowers all of them while it
// speaks (a duck, eased at 4.5 per second by KemuAudioRunner).

#include <cstddef>
#include <vector>

#include "engine/base/event.h"
#include "engine/scene/ref.h"

namespace engine {
class AudioSource;
}

namespace kemu {

class KemuAudioManager {
 public:
  static constexpr const char* PrefGeneral = "kemu_vol_general";
  static constexpr const char* PrefEfectos = "kemu_vol_efectos";
  static constexpr float GeneralPorDefecto = 0.8f;
  static constexpr float EfectosPorDefecto = 0.95f;
  static constexpr float VelocidadDuck = 4.5f;  // multiplier units per second

  // The perceptual curve: v clamped to 0..1, raised to 0.7.
  static float Curva(float v);

  static float GeneralVolume();
  static void SetGeneralVolume(float v);
  static float EfectosVolume();
  static void SetEfectosVolume(float v);

  // Registers a music source with its own scale (or updates it) and sets its volume now.
  static void SetMusicVolume(engine::AudioSource* source, float escalaPropia);
  static void UnregisterMusicSource(engine::AudioSource* source);
  // The volume of a one-shot sound or a voice authored at `volumenBase`.
  static float ScaleEffect(float volumenBase);

  static void BeginDuck(float multiplicador);
  static void EndDuck();
  // Only the runner calls it, with the unscaled frame time.
  static void TickDuck(float deltaTimeSinEscala);
  static void EnsureLoaded();
  static void ReaplicarMusicaEnVivo();

  static int duckConteo() { return _duckConteo; }
  static float duckObjetivo() { return _duckObjetivo; }
  static float duckActual() { return _duckActual; }
  // Entries of the music registry, destroyed sources not yet pruned included.
  static std::size_t fuentesRegistradas() { return _fuentesMusica.size(); }

  static engine::Event<float>& OnGeneralVolumeChanged();
  static engine::Event<float>& OnEfectosVolumeChanged();

  // Start hook (subsystem registration): settings unread, no duck, no sources.
  static void ResetStatics();

 private:
  struct FuenteMusica {
    engine::Ref<engine::AudioSource> fuente;
    float escalaPropia = 1;
  };
  static void SetGeneral(float v);
  static void SetEfectos(float v);
  // Stores `v` in `campo` and saves it under `clave`; false (nothing written)
  // when it equals what is held.
  static bool Guardar(float& campo, float v, const char* clave);
  static float Leer(const char* clave, float porDefecto);
  static void Aplicar(const FuenteMusica& f);

  static inline float _general = -1;
  static inline float _efectos = -1;
  static inline int _duckConteo = 0;
  static inline float _duckObjetivo = 1;
  static inline float _duckActual = 1;
  static inline std::vector<FuenteMusica> _fuentesMusica;
};

}  // namespace kemu
