#pragma once
// The intro video, full screen on black, at the start of the game; then the
// scene transition (with its loading card) to the next scene. Someone who has
// watched it to the end once on this device may skip it from then on (the
// button in the top right corner or Escape). A video that cannot be prepared,
// reports an error or stops moving while the app has the focus never holds
// the game up: the scene changes without marking the intro as seen, so it
// plays again next time and cannot be skipped yet.
//
// The playback routine (Reproducir):
//   preparing (at most tiempoMaxPreparacion s) -> waiting for the first frame
//   (at most 2 s) -> playing (until the end, a skip, an error or
//   tiempoMaxSinProgreso s frozen) -> leaving (once).
// Every wait is on unscaled time. The whole interface is built here; the scene
// holds only this component with its clip.

#include <chrono>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"

namespace engine {
class AspectRatioFitter;
class AudioStream;
class Engine;
class GameObject;
class RawImage;
class Text;
class VideoClip;
class VideoPlayer;
}  // namespace engine

namespace kemu {

class IntroVideoController : public engine::Component {
 public:
  static constexpr const char* PrefIntroVisto = "kemu_intro_visto_v1";
  // The longest wait for the first frame once playing, unscaled s.
  static constexpr double EsperaPrimerFotograma = 2.0;

  std::shared_ptr<const engine::VideoClip> clip;
  std::string escenaSiguiente = "MainMenu";
  float tiempoMaxPreparacion = 10;  // s
  float tiempoMaxSinProgreso = 6;   // s of frozen playback with the focus
  // Started as the intro hands over, once its video has stopped, so that it
  // never plays under the video's sound; none keeps the game silent.
  engine::AudioClipPtr musicaAlSalir;

  // The intro was watched to its end (or skipped) on this device.
  static bool IntroYaVisto();
  // The skip button's action: asks to skip while that is allowed and the
  // scene change has not begun.
  void Omitir();
  // Leaves the intro; only the first call acts.
  void Terminar(bool marcarVisto);

  // For tools and tests that step a manual clock, which runs as fast as the
  // machine steps it: until the intro is gone, each frame first waits (at
  // most `espera`) for the decoder to have the next picture, as a device
  // decoding in real time has it when the clock gets there. So the intro
  // lasts as long on any machine, and so does what comes after it.
  static void SeguirAlDecodificador(engine::Engine& engine, std::chrono::milliseconds espera);

  // Read-outs for tests.
  engine::VideoPlayer* video() const { return _video.get(); }
  engine::RawImage* pantallaVideo() const { return _pantallaVideo.get(); }
  engine::GameObject* botonOmitir() const { return _botonOmitir.get(); }
  engine::Text* txtOmitir() const { return _txtOmitir.get(); }
  bool puedeOmitir() const { return _puedeOmitir; }
  bool saliendo() const { return _saliendo; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void ConstruirUI();
  void AsegurarEventSystem();
  void CrearReproductor();
  engine::Routine Reproducir();
  // The frozen-playback watch of one frame; true once it has run out.
  bool Congelado(double& ultimoTiempo, double& congelado) const;
  double Ahora() const;
  void IniciarMusica();

  engine::Ref<engine::VideoPlayer> _video;
  engine::Ref<engine::RawImage> _pantallaVideo;
  engine::Ref<engine::AspectRatioFitter> _ajusteVideo;
  engine::Ref<engine::GameObject> _botonOmitir;
  engine::Ref<engine::Text> _txtOmitir;
  // The video's sound as the mixer plays it; the player lets go of it at the end.
  std::shared_ptr<engine::AudioStream> _sonido;
  bool _puedeOmitir = false;
  bool _terminado = false;
  bool _error = false;
  bool _saltar = false;
  bool _saliendo = false;
};

}  // namespace kemu
