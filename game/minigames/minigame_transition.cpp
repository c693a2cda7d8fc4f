#include "game/minigames/minigame_transition.h"

#include "engine/scene/engine.h"
#include "game/core/scene_singleton.h"
#include "game/minigames/minigame_transition_runner.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<MinigameTransitionRunner>;

}  // namespace

MinigameTransitionRunner* MinigameTransition::Runner() { return Singleton::Instance(); }

MinigameTransitionRunner& MinigameTransition::Inicializar() {
  if (MinigameTransitionRunner* r = Runner()) return *r;
  engine::Engine& e = engine::Engine::Current();
  engine::GameObject* obj = e.CreateObject(NombreObjeto);
  e.DontDestroyOnLoad(obj);
  auto* runner = obj->AddComponent<MinigameTransitionRunner>();
  Singleton::Set(runner);
  runner->ConstruirOverlay();
  return *runner;
}

engine::Routine MinigameTransition::FadeOut() { return EsperarEnRunner(1.0f, false); }
engine::Routine MinigameTransition::FadeIn() { return EsperarEnRunner(0.0f, true); }

// The fade belongs to the runner, not to the caller's routine: the caller
// only waits for it, and may be unloaded meanwhile without cutting it short.
engine::Routine MinigameTransition::EsperarEnRunner(float destino, bool esperarFramesEstables) {
  MinigameTransitionRunner& runner = Inicializar();
  const engine::RoutineHandle fundido = runner.StartRoutine(runner.Fundido(destino, esperarFramesEstables));
  while (fundido.IsRunning()) co_await engine::NextFrame{};
}

}  // namespace kemu
