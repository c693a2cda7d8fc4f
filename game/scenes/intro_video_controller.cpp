/*
 * Plays the intro clip and hands over to the next scene. Awake builds the interface and Start
 * launches Reproducir, a routine that looks at a few flags once per frame. The player's callbacks,
 * the Escape key and the skip button do no more than set those flags, so the decision to leave is
 * taken in one place. Each ending then goes through Terminar, which stops the video, starts the
 * music and asks for the scene change.
 */
#include "game/scenes/intro_video_controller.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_stream.h"
#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/store/preference_store.h"
#include "engine/ui/canvas/aspect_ratio_fitter.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/raw_image.h"
#include "engine/video/video_clip.h"
#include "engine/video/video_player.h"
#include "game/core/kemu_audio_manager.h"
#include "game/core/kemu_music_manager.h"
#include "game/core/kemu_scene_transition.h"

namespace kemu {
namespace {

// The cast keeps the fraction that an integer division would drop: one and a half times
// kMixerSampleRate gives "1.5 s".
std::string Segundos(std::uint64_t fotogramasDeSonido) {
  char texto[32];
  std::snprintf(texto, sizeof texto, "%.1f s", static_cast<double>(fotogramasDeSonido) / engine::kMixerSampleRate);
  return texto;
}

}  // namespace

// A device with nothing stored reads 0, and only the exact value 1 counts as seen.
bool IntroVideoController::IntroYaVisto() { return engine::Prefs::GetInt(PrefIntroVisto, 0) == 1; }

// The hook must know its own id to remove itself, but the id exists only after AddPhaseHook
// returns; the shared pointer lets the lambda read it later. The engine is captured by reference
// and has to outlive the hook.
void IntroVideoController::SeguirAlDecodificador(engine::Engine& engine, std::chrono::milliseconds espera) {
  auto hook = std::make_shared<engine::PhaseHookId>();
  auto intro = std::make_shared<engine::Ref<IntroVideoController>>();
  *hook = engine.AddPhaseHook(engine::FramePhase::Input, [&engine, espera, hook, intro] {
    if (!*intro) *intro = engine.FindObjectOfType<IntroVideoController>();
    IntroVideoController* c = intro->get();
    // The first run that finds no controller removes the hook for good, so the intro must exist by
    // the time the next Input phase runs.
    if (c == nullptr) return engine.RemovePhaseHook(*hook);
    const engine::VideoPlayer* v = c->video();
    // Waits only while a new picture can be expected, in preparation or playback. A stopped player
    // would otherwise cost the full `espera` on each frame.
    if (v != nullptr && !c->saliendo() && (!v->isPrepared() || v->isPlaying())) v->WaitForDecoder(1, espera);
  });
}

void IntroVideoController::Awake() {
  // Read once, before this run can store the mark, so the permission stays the same for as long as
  // this intro lasts.
  _puedeOmitir = IntroYaVisto();
  AsegurarEventSystem();
  ConstruirUI();
}

void IntroVideoController::Start() { StartRoutine(Reproducir()); }

void IntroVideoController::Update() {
  if (!_puedeOmitir || _saliendo) return;
  // Records a wish and nothing more. Reproducir looks at it in its playing loop, so a press during
  // preparation takes effect once playback has begun.
  if (engine::Input::For(gameObject().engine()).GetKeyDown(engine::Key::Escape)) _saltar = true;
}

void IntroVideoController::Omitir() {
  if (_puedeOmitir && !_saliendo) _saltar = true;
}

double IntroVideoController::Ahora() const { return gameObject().engine().times().unscaledTime; }

// Needs a clip, since it reads the track count without a check; Reproducir has ruled out a null
// one before calling. APIOnly makes the player draw nothing itself: its texture is shown by the
// RawImage.
void IntroVideoController::CrearReproductor() {
  auto* v = gameObject().AddComponent<engine::VideoPlayer>();
  v->playOnAwake = false;
  v->renderMode = engine::VideoRenderMode::APIOnly;
  v->isLooping = false;
  v->skipOnDrop = true;
  v->waitForFirstFrame = true;
  v->setClip(clip);
  if (clip->audioTrackCount() > 0) {
    v->audioOutputMode = engine::VideoAudioOutputMode::Direct;
    v->EnableAudioTrack(0, true);
    v->SetDirectAudioVolume(0, KemuAudioManager::GeneralVolume());
  } else {
    v->audioOutputMode = engine::VideoAudioOutputMode::None;
  }
  v->errorReceived.Subscribe([this](engine::VideoPlayer& fuente, const std::string& mensaje) {
    engine::Log::Warning("[Intro] Error de " + fuente.name() + ": " + mensaje);
    _error = true;
  });
  v->loopPointReached.Subscribe([this](engine::VideoPlayer&) { _terminado = true; });
  _video = v;
}

bool IntroVideoController::Congelado(double& ultimoTiempo, double& congelado) const {
  // Time in the background never counts: the frozen spell starts again on return.
  if (!gameObject().engine().applicationFocused()) {
    congelado = 0;
    return false;
  }
  const double t = _video->time();
  // Steps of up to 0.001 s do not count as progress, but ultimoTiempo then stays put, so small
  // steps add up: two of 0.0006 s make 0.0012 and reset the watch. Without progress, twelve
  // focused frames of 0.5 s reach the default limit of 6.
  if (t - ultimoTiempo > 0.001) {
    ultimoTiempo = t;
    congelado = 0;
    return false;
  }
  congelado += gameObject().engine().times().unscaledDeltaTime;
  return congelado >= tiempoMaxSinProgreso;
}

engine::Routine IntroVideoController::Reproducir() {
  if (!clip) {
    engine::Log::Warning("[Intro] No hay VideoClip asignado; se continua a " + escenaSiguiente + ".");
    Terminar(false);
    co_return;
  }
  CrearReproductor();
  engine::VideoPlayer& v = *_video;
  v.Prepare();

  const double inicio = Ahora();
  while (!v.isPrepared() && !_error && Ahora() - inicio < tiempoMaxPreparacion) co_await engine::NextFrame{};
  // An error ends the intro even if the player also reports itself prepared.
  if (!v.isPrepared() || _error) {
    engine::Log::Warning("[Intro] El video no se pudo preparar; se continua sin el.");
    Terminar(false);
    co_return;
  }

  // Texture and size are taken only now that the player is prepared. The measured shape replaces
  // the one ConstruirUI took from the clip.
  _pantallaVideo->texture = v.texture();
  if (v.width() > 0 && v.height() > 0)
    _ajusteVideo->SetAspectRatio(static_cast<float>(v.width()) / static_cast<float>(v.height()));
  v.Play();
  _sonido = v.audioStream(0);

  // Running out of time here does not end the intro. The picture is shown anyway and the
  // frozen-playback watch below decides, while an error falls through to the loop's own check.
  const double reproduccion = Ahora();
  while (v.frame() <= 0 && !_error && Ahora() - reproduccion < EsperaPrimerFotograma) co_await engine::NextFrame{};

  _pantallaVideo->gameObject().SetActive(true);
  if (_puedeOmitir) {
    _botonOmitir->SetActive(true);
    engine::Log::Info("[Intro] Se puede omitir.");
  }

  double ultimoTiempo = v.time();
  double congelado = 0;
  while (true) {
    // The order of the checks matters when several flags are set in one frame: an end or a skip
    // comes before an error, so the intro is still marked as seen.
    if (_terminado) {
      if (_sonido)
        engine::Log::Info("[Intro] Sonido del video: " + Segundos(_sonido->framesPlayed()) + " por la mezcla.");
      engine::Log::Info("[Intro] Video terminado; se continua a " + escenaSiguiente + ".");
      Terminar(true);
      co_return;
    }
    if (_saltar) {
      Terminar(true);
      co_return;
    }
    if (_error) {
      Terminar(false);
      co_return;
    }
    if (Congelado(ultimoTiempo, congelado)) {
      engine::Log::Warning("[Intro] Reproduccion congelada; se continua.");
      Terminar(false);
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

void IntroVideoController::Terminar(bool marcarVisto) {
  if (_saliendo) return;
  // Set before anything else, so a second call returns at once and neither Escape nor the button
  // can ask for a skip any more.
  _saliendo = true;
  if (marcarVisto) {
    engine::Prefs::SetInt(PrefIntroVisto, 1);
    engine::Prefs::Save();
  }
  // There is no player yet when the clip was missing, hence the check.
  if (engine::VideoPlayer* v = _video.get()) v->Stop();
  IniciarMusica();
  KemuSceneTransition::CargarEscena(escenaSiguiente, true);
}

// The manager makes itself persistent, so it plays on across the scene
// change. It wakes holding its theme: made on an inactive object, as a scene
// builder would make it, and shown once the theme is set.
void IntroVideoController::IniciarMusica() {
  if (!musicaAlSalir) return;
  engine::GameObject* objeto = gameObject().engine().CreateObject("KemuMusicManager");
  objeto->SetActive(false);
  objeto->AddComponent<KemuMusicManager>()->temaAventura = musicaAlSalir;
  objeto->SetActive(true);
}

}  // namespace kemu
