/*
 * Keeps one score manager alive across scenes and creates it on demand. Awake claims the singleton
 * place and OnDestroy gives it up. Both the engine's quitting event and the loss of the live
 * manager raise g_cerrando, which stops Instance from creating another until ResetStatics.
 */
#include "game/core/game_manager.h"

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "game/core/scene_singleton.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<GameManager>;

bool g_cerrando = false;

}  // namespace

GameManager* GameManager::Instance() {
  if (g_cerrando) return nullptr;
  if (GameManager* live = Existente()) return live;
  engine::Engine* e = engine::Engine::CurrentOrNull();
  if (e == nullptr) return nullptr;
  // Awake claims the place for the new component, so the result is read back through Existente.
  e->CreateObject(NombreObjeto)->AddComponent<GameManager>();  // it keeps itself across scenes
  return Existente();
}

GameManager* GameManager::Existente() { return Singleton::Instance(); }

void GameManager::VigilarCierre() {
  if (auto* e = engine::Engine::CurrentOrNull()) e->quitting.Subscribe([] { g_cerrando = true; });
}

bool GameManager::cerrando() { return g_cerrando; }

void GameManager::ResetStatics() {
  g_cerrando = false;
  Singleton::Set(nullptr);
}

void GameManager::Awake() {
  if (!Singleton::Claim(*this, SecondInstance::DestroysItsObject)) {
    // Marks this copy so that its own OnDestroy does not raise g_cerrando while the persistent
    // manager lives on.
    duplicado_ = true;
    engine::Log::Warning("[GameManager] A second manager in '" + gameObject().name() +
                         "' removes its object; the persistent one stays.");
    return;
  }
  gameObject().engine().DontDestroyOnLoad(&gameObject());
}

void GameManager::OnDestroy() {
  if (duplicado_ || Existente() != this) return;
  Singleton::Release(*this);
  g_cerrando = true;
}

}  // namespace kemu
