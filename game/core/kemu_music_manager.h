#pragma once
// The main theme, looped on the screens outside the live map (the menu,
// login, registration, the map's loading screen). The first manager to wake
// survives every scene change and keeps the theme going across them, so one
// menu screen to the next never restarts it; later copies placed in other
// scenes destroy themselves. The map scene leaves the theme alone: its
// loading screen fades it out (DetenerConDesvanecido) when the gameplay
// music comes in. Stopped by a fade, the theme starts again from the
// beginning at the next single-mode load of any other scene.

#include "engine/audio/audio_clip.h"
#include "engine/base/event.h"
#include "engine/scene/component.h"

namespace engine {
class AudioSource;
class Scene;
enum class LoadSceneMode;
}  // namespace engine

namespace kemu {

class KemuMusicManager : public engine::Component {
 public:
  static constexpr const char* EscenaGeoLocalization = "GeoLocalization";
  static constexpr float FundidoMinimoSec = 0.01f;

  engine::AudioClipPtr temaAventura;  // authored; without it the manager keeps silent
  float volumen = 0.5f;               // the theme's own scale in the music registry, 0..1

  // A live manager has a source and it is playing.
  static bool EstaSonando();
  // Fades the theme out over `duracion` seconds and stops it; nothing
  // without a live manager or while the theme is not playing.
  static void DetenerConDesvanecido(float duracion);
  static KemuMusicManager* instancia();

  // Brings the music in line with the scene just loaded.
  void ActualizarParaEscena(const std::string& nombreEscena);
  void IniciarFundidoSalida(float duracion);
  const engine::AudioSource* fuente() const { return fuente_; }
  bool fundiendo() const { return coFundido_.IsRunning(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine FundidoSalida(float duracion);
  void DetenerFundido();
  void AlCargarEscena(engine::Scene& escena, engine::LoadSceneMode modo);

  engine::AudioSource* fuente_ = nullptr;
  engine::RoutineHandle coFundido_;
  engine::ListenerId escenaCargada_ = 0;
  bool esInstancia_ = false;
};

}  // namespace kemu
