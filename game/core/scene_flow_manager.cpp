/*
 * Loads scenes by name and remembers which one was active before. Callers reach the manager
 * through Instance, which makes and records one when none lives. A manager that was placed in a
 * scene settles its fate in Start: it yields to a live instance, becomes the instance, or hands
 * over to a new host. The loads run as routines on the manager, so its host has to outlive the
 * scene being replaced.
 */
#include "game/core/scene_flow_manager.h"

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "game/core/addressable_scene_loader.h"
#include "game/core/scene_singleton.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<SceneFlowManager>;

std::string NombreActiva(engine::Engine& engine) {
  const engine::Scene* activa = engine.scenes().activeScene();
  return activa ? activa->name() : std::string();
}

}  // namespace

SceneFlowManager* SceneFlowManager::Existente() { return Singleton::Instance(); }

SceneFlowManager& SceneFlowManager::Instance() {
  if (SceneFlowManager* vivo = Existente()) return *vivo;
  return CrearEn(NombreObjeto);
}

SceneFlowManager& SceneFlowManager::CrearEn(const char* nombre) {
  engine::Engine& engine = engine::Engine::Current();
  engine::GameObject* host = engine.CreateObject(nombre);
  engine.DontDestroyOnLoad(host);
  // Recorded at once, so a second use before it starts finds it.
  auto* manager = host->AddComponent<SceneFlowManager>();
  Singleton::Set(manager);
  return *manager;
}

// Tells whether the whole object may be kept or destroyed without touching anything else.
// Components already destroyed don't count, but a single child or foreign component makes it
// false.
bool SceneFlowManager::EnHostDedicado() const {
  const engine::GameObject& host = gameObject();
  if (host.transform().parent() || host.transform().childCount() > 0) return false;
  for (const auto& c : host.components())
    if (!c->isDestroyed() && !dynamic_cast<const SceneFlowManager*>(c.get())) return false;
  return true;
}

void SceneFlowManager::Start() {
  engine::Engine& engine = gameObject().engine();
  const SceneFlowManager* vivo = Existente();
  // A manager made by CrearEn is already the recorded one, so it passes this test and goes on to
  // the dedicated-host branch.
  if (vivo && vivo != this) {
    if (EnHostDedicado()) {
      engine.Destroy(&gameObject());
    } else {
      engine.Destroy(this);
    }
    return;
  }
  if (EnHostDedicado()) {
    Singleton::Set(this);
    engine.DontDestroyOnLoad(&gameObject());
    return;
  }
  // Sharing an object with other components, it would go with that object's
  // scene; it moves to a host of its own and leaves the object as it was.
  Singleton::Set(nullptr);
  // The replacement is recorded before this component is destroyed; OnDestroy then finds another
  // instance in the record and leaves it alone.
  CrearEn(NombreObjetoMovido);
  engine.Destroy(this);
}

void SceneFlowManager::OnDestroy() { Singleton::Release(*this); }

void SceneFlowManager::LoadScene(const std::string& sceneName) {
  // The name has to be taken before the load starts, while the scene being left is still the
  // active one.
  previousScene_ = NombreActiva(gameObject().engine());
  StartRoutine(AddressableSceneLoader::LoadSingle(sceneName));
}

void SceneFlowManager::ReturnToPreviousScene() {
  if (previousScene_.empty()) {
    engine::Log::Warning("[SceneFlowManager] No hay escena previa guardada.");
    return;
  }
  StartRoutine(AddressableSceneLoader::LoadSingle(previousScene_));
}

void SceneFlowManager::ReloadCurrentScene() {
  StartRoutine(AddressableSceneLoader::LoadSingle(NombreActiva(gameObject().engine())));
}

}  // namespace kemu
