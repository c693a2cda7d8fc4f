/*
 * Keeps one persistent object whose Update passes every frame's unscaled time to the duck easing.
 * AsegurarInstancia makes it when the singleton slot is empty, Awake claims that slot and
 * OnDestroy releases it.
 */
#include "game/core/kemu_audio_runner.h"

#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "game/core/kemu_audio_manager.h"
#include "game/core/scene_singleton.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<KemuAudioRunner>;

}  // namespace

KemuAudioRunner* KemuAudioRunner::instancia() { return Singleton::Instance(); }

void KemuAudioRunner::AsegurarInstancia() {
  if (instancia() != nullptr) return;
  engine::Engine* e = engine::Engine::CurrentOrNull();
  if (e == nullptr) return;
  engine::GameObject* obj = e->CreateObject(NombreObjeto);
  obj->AddComponent<KemuAudioRunner>();
  e->DontDestroyOnLoad(obj);
}

void KemuAudioRunner::Awake() {
  // Only the runner that wins the claim is made persistent; the loser's object is on its way to
  // destruction.
  if (Singleton::Claim(*this, SecondInstance::DestroysItsObject)) gameObject().engine().DontDestroyOnLoad(&gameObject());
}

void KemuAudioRunner::OnDestroy() { Singleton::Release(*this); }

// The unscaled time, not capped: a duck must close on time even across a hitch.
void KemuAudioRunner::Update() { KemuAudioManager::TickDuck(static_cast<float>(engine::Time::unscaledDeltaTime())); }

}  // namespace kemu
