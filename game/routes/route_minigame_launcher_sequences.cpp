// The launcher's open, close and restart sequences and the switching of the
// map scene off and on again behind the fade overlay.

#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/event_system.h"
#include "game/core/addressable_scene_loader.h"
#include "game/core/screen_orientation_lock.h"
#include "game/map/map_input_gate.h"
#include "game/minigames/minigame_music_bus.h"
#include "game/minigames/minigame_progress.h"
#include "game/minigames/minigame_session_score.h"
#include "game/minigames/minigame_theme_request.h"
#include "game/minigames/minigame_transition.h"
#include "game/routes/route_minigame_launcher.h"

namespace kemu {
namespace {

constexpr const char* kTag = "[RouteMinigameLauncher] ";

// Strictly wider than tall, so a square screen counts as portrait.
bool PantallaApaisada() {
  const engine::DeviceInfo& device = engine::Device::Get();
  return device.screenWidth() > device.screenHeight();
}

// Whether `c` belongs to the scene of `handle`.
bool EnEscena(const engine::Component& c, int handle) {
  const engine::Scene* scene = c.gameObject().scene();
  return scene && scene->handle() == handle;
}

// Switches off every enabled `T` of the scene `handle`, inactive objects
// included, and remembers it.
template <typename T>
void Apagar(const engine::Engine& engine, int handle, std::vector<engine::Ref<T>>& apagados) {
  engine.ForEachObjectOfType<T>(
      [&](T* c) {
        // Components that were already disabled are left out of the list, so Encender does not
        // switch on something the map itself had off.
        if (!EnEscena(*c, handle) || !c->enabled()) return;
        c->SetEnabled(false);
        apagados.emplace_back(c);
      },
      true);
}

template <typename T>
void Encender(const std::vector<engine::Ref<T>>& apagados) {
  for (const auto& c : apagados)
    if (T* component = c.get()) component->SetEnabled(true);
}

}  // namespace

// Score context and theme are set before the scene loads, so its first code can read them. The
// parameters are taken by value because they must survive every wait of the routine.
engine::Routine RouteMinigameLauncher::Abrir(std::string escena, bool horizontal, std::string tema) {
  MinigameSessionScore::Reset();
  // The context joins scene and theme with a dot: scene "puzzle" with theme "plaza" gives
  // "puzzle.plaza", and without a theme just "puzzle".
  MinigameSessionScore::SetContext(tema.empty() ? escena : escena + "." + tema);
  MinigameThemeRequest::Set(tema);
  co_await MinigameTransition::FadeOut();

  currentSceneName = escena;
  isOpen = true;
  currentLandscape = horizontal;
  const engine::Scene* activa = gameObject().engine().scenes().activeScene();
  // Read before ActivarMinijuego changes the active scene. A handle is kept rather than the
  // pointer, so Cerrar can look the scene up again and skip it if it has gone.
  // ApagarEscenaPrincipal filters by this handle and so must come after it.
  mainScene = activa ? activa->handle() : 0;
  ApagarEscenaPrincipal();
  MapInputGate::Block(this, true);
  if (horizontal) ScreenOrientationLock::LockLandscape();

  co_await AddressableSceneLoader::LoadAdditive(escena);
  ActivarMinijuego(escena);
  // Even over a scene that did not load: the player can always close.
  ConstruirChrome();
  co_await MinigameTransition::FadeIn();
  engine::Log::Info(std::string(kTag) + "Minijuego '" + escena + "' abierto en pantalla completa.");
  Terminar();
}

// Undoes Abrir behind the overlay: the minigame goes first, then the map's objects, active scene,
// input and orientation come back, and only then is the screen uncovered.
engine::Routine RouteMinigameLauncher::Cerrar() {
  // Not awaited: the music fades out while the screen does.
  MinigameMusicBus::Desvanecer(SegundosMusica);
  co_await MinigameTransition::FadeOut();
  DestruirChrome();
  co_await DescargarMinijuego(currentSceneName);
  RestaurarEscenaPrincipal();
  engine::SceneManager& scenes = gameObject().engine().scenes();
  if (engine::Scene* principal = scenes.GetSceneByHandle(mainScene); principal && principal->isLoaded())
    scenes.SetActiveScene(principal);
  // Releases the block that Abrir took with the same owner.
  MapInputGate::Unblock(this);
  // Awaited before the fade in, so the turn of the screen happens while it is still covered.
  co_await EsperarVertical();

  // Cleared only now because the unload above needs the name, and isOpen must stay true until the
  // map is back in portrait.
  currentSceneName.clear();
  isOpen = false;
  MinigameThemeRequest::Clear();
  MinigameSessionScore::SetContext("");
  MinigameProgress::Clear();
  co_await MinigameTransition::FadeIn();
  engine::Log::Info(std::string(kTag) + "Minijuego cerrado, mapa restaurado.");
  // Until this call the sequence still counts as running, so an open asked for during the last
  // fade is ignored although isOpen is already false.
  Terminar();
}

// Swaps only the minigame scene and its chrome. The lists of switched-off map objects, mainScene,
// the input block and the orientation are left alone, so a later Cerrar can still restore the map
// from them.
engine::Routine RouteMinigameLauncher::Reiniciar() {
  MinigameMusicBus::Desvanecer(SegundosMusica);
  co_await MinigameTransition::FadeOut();
  const std::string escena = currentSceneName;
  DestruirChrome();
  co_await DescargarMinijuego(escena);
  co_await AddressableSceneLoader::LoadAdditive(escena);
  ActivarMinijuego(escena);
  ConstruirChrome();
  co_await MinigameTransition::FadeIn();
  engine::Log::Info(std::string(kTag) + "Minijuego '" + escena + "' reiniciado.");
  Terminar();
}

engine::Routine RouteMinigameLauncher::DescargarMinijuego(std::string escena) {
  // Nothing to unload when the scene never loaded or has already gone; the calling sequence simply
  // goes on.
  if (!SceneLoaded(escena)) co_return;
  co_await AddressableSceneLoader::UnloadAdditive(escena);
  co_await gameObject().engine().UnloadUnusedAssets();
}

// A screen that was turned waits for portrait (a phone takes a moment to
// turn, and may never), then a little more for the turn to settle.
engine::Routine RouteMinigameLauncher::EsperarVertical() {
  // Read before the lock, because once portrait is requested the screen may turn and no longer
  // show that it had been landscape.
  const bool apaisada = PantallaApaisada();
  ScreenOrientationLock::LockPortrait();
  if (!apaisada) co_return;
  // Unscaled time keeps running even if the time scale is zero. A turn that takes 0.4 s gives a
  // wait of about 1.1 s in all; a screen that never turns gives about 2.7 s (2.0 + 0.7).
  const double desde = engine::Time::unscaledTime();
  while (PantallaApaisada() && engine::Time::unscaledTime() - desde < EsperaGiroMaxima) co_await engine::NextFrame{};
  const double girada = engine::Time::unscaledTime();
  while (engine::Time::unscaledTime() - girada < EsperaTrasGiro) co_await engine::NextFrame{};
}

// --- the map scene, off and on ------------------------------------------------------

void RouteMinigameLauncher::ApagarEscenaPrincipal() {
  // Starts from empty lists, so the next restore touches only what this call switches off.
  disabledMainCameras.clear();
  disabledMainCanvases.clear();
  disabledMainEventSystems.clear();
  pausedMainAudioSources.clear();
  const engine::Engine& engine = gameObject().engine();
  const int principal = mainScene;
  Apagar(engine, principal, disabledMainCameras);
  Apagar(engine, principal, disabledMainCanvases);
  engine.ForEachObjectOfType<engine::EventSystem>(
      [&](engine::EventSystem* e) {
        engine::GameObject& objeto = e->gameObject();
        // The object's own flag is tested, not whether its parents are active, because that flag
        // is what SetActive changes here and in the restore. A second event system on the same
        // object finds it already off and is not listed twice.
        if (!EnEscena(*e, principal) || !objeto.activeSelf()) return;
        objeto.SetActive(false);
        disabledMainEventSystems.emplace_back(&objeto);
      },
      true);
  engine.ForEachObjectOfType<engine::AudioSource>(
      [&](engine::AudioSource* s) {
        // Only sources playing now are paused and remembered, so the restore does not wake one
        // that was silent.
        if (!EnEscena(*s, principal) || !s->isPlaying()) return;
        s->Pause();
        pausedMainAudioSources.emplace_back(s);
      },
      true);
}

// Each only if it still exists: the map scene may have lost objects meanwhile.
void RouteMinigameLauncher::RestaurarEscenaPrincipal() {
  Encender(disabledMainCameras);
  Encender(disabledMainCanvases);
  for (const auto& o : disabledMainEventSystems)
    if (engine::GameObject* objeto = o.get()) objeto->SetActive(true);
  for (const auto& s : pausedMainAudioSources)
    if (engine::AudioSource* source = s.get()) source->UnPause();
  // Emptied so that a second restore without a new switch-off changes nothing.
  disabledMainCameras.clear();
  disabledMainCanvases.clear();
  disabledMainEventSystems.clear();
  pausedMainAudioSources.clear();
}

// The minigame draws over the switched-off map with its own cameras, which
// must clear what the map's last frame left, and hears with its own listener.
void RouteMinigameLauncher::ActivarMinijuego(const std::string& escena) {
  engine::SceneManager& scenes = gameObject().engine().scenes();
  engine::Scene* scene = scenes.GetSceneByName(escena);
  // When the load failed, the active scene stays as it was and no camera is touched.
  if (!scene || !scene->isLoaded()) return;
  scenes.SetActiveScene(scene);
  for (engine::GameObject* raiz : scene->GetRootObjects()) {
    // Inactive children are included, so a camera whose object the minigame activates later is
    // prepared too.
    for (engine::Camera* camera : raiz->GetComponentsInChildren<engine::Camera>(true)) {
      camera->SetEnabled(true);
      // These two modes keep the colours already on screen, which would leave the map's last frame
      // behind the minigame. Cameras with other modes keep their authored setting.
      if (camera->clearFlags == engine::CameraClearFlags::Nothing ||
          camera->clearFlags == engine::CameraClearFlags::Depth)
        camera->clearFlags = engine::CameraClearFlags::Skybox;
    }
    for (engine::AudioListener* listener : raiz->GetComponentsInChildren<engine::AudioListener>(true))
      listener->SetEnabled(true);
  }
}

void RouteMinigameLauncher::ConstruirChrome() {
  DestruirChrome();
  // The button holds a reference rather than a bare pointer, so a press after the launcher is
  // destroyed does nothing.
  chromeHandle = MinigameUIKit::CreateChrome([self = engine::Ref<RouteMinigameLauncher>(this)] {
    if (RouteMinigameLauncher* launcher = self.get()) launcher->CloseCurrentMinigame();
  });
}

// Dropping the handle makes a repeated call harmless, so Cerrar, Reiniciar, ConstruirChrome and
// OnDestroy can each call it without knowing whether a chrome is shown.
void RouteMinigameLauncher::DestruirChrome() {
  if (!chromeHandle) return;
  chromeHandle->Destroy();
  chromeHandle.reset();
}

}  // namespace kemu
