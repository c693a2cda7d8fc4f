#pragma once
// The map scene's launcher of minigame scenes. Buildings won by playing are
// mapped to minigame scenes by authored triggers; when the route manager
// opens such a building's objective, the launcher covers the screen, switches
// the map scene off (its enabled cameras and canvases, its active event
// systems, its playing audio), blocks map input with itself as owner and
// hides the HUD, turns the screen to landscape when the trigger asks, loads
// the minigame scene on top of the map scene, makes it the active scene,
// adds the minigame chrome with its close button and uncovers the screen.
// Closing reverses every step and returns to portrait; restarting reloads
// the minigame scene while the map stays hidden. The minigame reports its
// objective to the route manager itself; the launcher only opens and closes
// scenes.
//
// One sequence runs at a time: an open asked for while any sequence runs
// (the first fade of another open included) and a restart while a close runs
// are ignored, and so is a second close while a close runs. A close asked
// for while an open or a restart runs is kept and runs once that sequence
// ends, so a route reset during an opening still ends with the map back.
//
// Main thread only; each sequence is a routine on this component that waits
// for the fades, the scene loads and unloads and the turn of the screen.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "game/minigames/minigame_ui_kit.h"
#include "game/routes/building_definition.h"
#include "game/routes/route_definition.h"

namespace engine {
class AudioSource;
class Camera;
class Canvas;
class GameObject;
}  // namespace engine

namespace kemu {

class RouteManager;

class RouteMinigameLauncher : public engine::Component {
 public:
  // A building whose objective opens a minigame scene.
  struct Trigger {
    BuildingDefinitionRef buildingDefinition;  // matched by the shared asset, not by id
    std::string minigameSceneName;             // registered scene name; empty: refused at start
    bool useLandscape = false;                 // turn the screen while it is open
    std::string temaId;                        // theme for scenes that share art; empty none
  };

  static constexpr float SegundosMusica = 0.35f;        // the music's fade-out at a close or restart
  static constexpr double EsperaGiroMaxima = 2.0;       // unscaled s the close waits for portrait
  static constexpr double EsperaTrasGiro = 0.7;         // unscaled s more once it turned (or gave up)

  // The live launcher, or null (a destroyed one counts as absent).
  static RouteMinigameLauncher* Instance();

  // --- editor-set ------------------------------------------------------------------
  std::vector<Trigger> triggers;

  // --- state, read by the guide's queue, the watchdog and the minigames -----------
  engine::Ref<RouteManager> routeManager;  // found at start
  // From the moment an open has faded out until its close ends.
  bool isOpen = false;
  std::string currentSceneName;  // the open minigame scene; empty none
  bool currentLandscape = false;
  int mainScene = 0;  // handle of the scene that was active at the open (the map scene); 0 none
  std::vector<engine::Ref<engine::Camera>> disabledMainCameras;
  std::vector<engine::Ref<engine::Canvas>> disabledMainCanvases;
  std::vector<engine::Ref<engine::GameObject>> disabledMainEventSystems;
  std::vector<engine::Ref<engine::AudioSource>> pausedMainAudioSources;
  std::unique_ptr<MinigameUIKit::ChromeHandle> chromeHandle;  // the chrome shown; none

  bool IsMinigameOpen() const { return isOpen; }
  // Whether an open, close or restart sequence is under way.
  bool SequenceRunning() const { return secuencia_ != Secuencia::Ninguna; }

  // Ignored while open, while a sequence runs, or for an empty scene name.
  void OpenMinigame(std::string_view sceneName, bool landscape, std::string_view temaId);
  // The chrome's close button, the minigames' leave buttons and route reset.
  void CloseCurrentMinigame();
  // The minigames' replay buttons: reloads the open minigame.
  void RestartCurrentMinigame();

 protected:
  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  enum class Secuencia { Ninguna, Abriendo, Cerrando, Reiniciando };

  void OnObjectiveReady(const RouteDefinitionRef& route, const BuildingDefinitionRef& building);
  bool SceneLoaded(const std::string& name) const;

  // --- route_minigame_launcher_sequences.cpp ---------------------------------------
  engine::Routine Abrir(std::string escena, bool horizontal, std::string tema);
  engine::Routine Cerrar();
  engine::Routine Reiniciar();
  // Starts `routine` as the one running sequence.
  void Empezar(Secuencia secuencia, engine::Routine routine);
  // The sequence ended; a close kept meanwhile runs now.
  void Terminar();
  engine::Routine DescargarMinijuego(std::string escena);
  engine::Routine EsperarVertical();
  void ApagarEscenaPrincipal();
  void RestaurarEscenaPrincipal();
  void ActivarMinijuego(const std::string& escena);
  void ConstruirChrome();
  void DestruirChrome();

  Secuencia secuencia_ = Secuencia::Ninguna;
  bool cierrePendiente_ = false;
  std::uint64_t objectiveSubscription_ = 0;
  bool duplicate_ = false;
};

}  // namespace kemu
