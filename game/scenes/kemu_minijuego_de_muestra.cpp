#include "game/scenes/kemu_minijuego_de_muestra.h"

#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/base/log.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "game/minigames/minigame_progress.h"
#include "game/minigames/minigame_session_score.h"
#include "game/routes/route_manager.h"
#include "game/routes/route_minigame_launcher.h"

namespace kemu {
namespace {

constexpr const char* kTag = "[MinijuegoDeMuestra] ";

}  // namespace

void KemuMinijuegoDeMuestra::Build(engine::Engine& engine, engine::Scene&) {
  engine::GameObject* camera = engine.CreateObject("Minigame Camera");
  // Authored to draw over what is below; the launcher has it clear the map's last frame.
  camera->AddComponent<engine::Camera>()->clearFlags = engine::CameraClearFlags::Depth;
  camera->AddComponent<engine::AudioListener>();
  engine.CreateObject("Jugador")->AddComponent<KemuMinijuegoDeMuestra>();
}

void KemuMinijuegoDeMuestra::Start() { StartRoutine(Jugar()); }

engine::Routine KemuMinijuegoDeMuestra::Jugar() {
  // A minigame starts its own score from nothing, also when replayed.
  MinigameSessionScore::Reset();
  MinigameProgress::Set(0, 1, MinigameProgress::LabelKeyPorDefecto);
  co_await engine::WaitRealtime{SegundosEntrePasos};
  engine::Log::Info(std::string(kTag) + "Ronda ganada: +" + std::to_string(PuntosPorRonda) + " puntos.");
  MinigameSessionScore::Add(PuntosPorRonda);
  co_await engine::WaitRealtime{SegundosEntrePasos};
  MinigameProgress::Set(1, 1, MinigameProgress::LabelKeyPorDefecto);
  co_await engine::WaitRealtime{SegundosEntrePasos};
  engine::Log::Info(std::string(kTag) + "Objetivo cumplido con " + std::to_string(MinigameSessionScore::Current()) +
                    " puntos.");
  if (RouteManager* rutas = RouteManager::Instance()) rutas->CompleteCurrentBuildingObjective();
  co_await engine::WaitRealtime{SegundosEntrePasos};
  engine::Log::Info(std::string(kTag) + "Vuelve al mapa.");
  if (RouteMinigameLauncher* launcher = RouteMinigameLauncher::Instance()) launcher->CloseCurrentMinigame();
}

}  // namespace kemu
