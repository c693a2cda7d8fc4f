/*
 * Routes each scene load to the content catalogue or to the built-in scenes. LoadAdditive and
 * LoadSingle both go through Load, which asks IsAddressable and then awaits one of the two
 * loaders; these report through the ok pointer, which points into the waiting caller's frame. The
 * handles in S() tell UnloadAdditive which way a scene came, and LoadSingle uses them to release
 * the scene it replaced. Other routines may change the map during a wait, so no iterator is held
 * across one.
 */
#include "game/core/addressable_scene_loader.h"

#include <utility>

#include "engine/base/log.h"
#include "engine/content/content_table.h"
#include "engine/scene/engine.h"

namespace kemu {
namespace {

using engine::ContentHandle;
using engine::LoadSceneMode;

struct Estado {
  std::map<std::string, ContentHandle> handles;
  std::shared_ptr<engine::ContentCatalog> catalogo;
  const engine::Engine* motor = nullptr;  // the engine the game's catalogue was made for
  bool fijado = false;                    // set by UsarCatalogo
};

Estado& S() {
  static Estado estado;
  return estado;
}

const char* Modo(LoadSceneMode mode) { return mode == LoadSceneMode::Single ? "single" : "aditiva"; }

}  // namespace

const std::map<std::string, ContentHandle>& AddressableSceneLoader::activeHandles() { return S().handles; }

engine::ContentCatalog& AddressableSceneLoader::Catalogo() {
  Estado& s = S();
  engine::Engine& motor = engine::Engine::Current();
  // A catalogue set by UsarCatalogo serves under any engine; the game's own is built over one
  // engine, so it is made again when the current engine differs.
  if (s.catalogo && (s.fijado || s.motor == &motor)) return *s.catalogo;
  auto tabla = engine::LoadAsset<engine::ContentTable>(motor.resources(), TablaDeContenido);
  if (!tabla.ok())
    engine::Log::Warning("[AddressableSceneLoader] No se pudo leer la tabla de contenido '" +
                         std::string(TablaDeContenido) + "': " + tabla.error);
  // Made and kept even when the table could not be read, so the read and its warning are not
  // repeated on each call.
  s.catalogo = std::make_shared<engine::ContentCatalog>(motor, motor.resources(), tabla.asset);
  s.motor = &motor;
  return *s.catalogo;
}

void AddressableSceneLoader::UsarCatalogo(std::shared_ptr<engine::ContentCatalog> catalogo) {
  S().catalogo = std::move(catalogo);
  // Passing null lifts the pin, and the next Catalogo call makes the game's catalogue.
  S().fijado = S().catalogo != nullptr;
}

void AddressableSceneLoader::ResetStatics() { S() = Estado{}; }

engine::Routine AddressableSceneLoader::IsAddressable(std::string sceneName, std::function<void(bool)> onResult) {
  // The catalogue's table is in memory, so the answer needs no wait.
  onResult(Catalogo().ContainsScene(sceneName));
  // Makes this function a coroutine, since its body waits for nothing; the callback has already
  // run by now.
  co_return;
}

engine::Routine AddressableSceneLoader::LoadFromCatalogue(std::string sceneName, LoadSceneMode mode, bool* ok) {
  auto carga = Catalogo().LoadScene(sceneName, mode);
  co_await carga;
  *ok = carga->ok();
  if (*ok) {
    S().handles[sceneName] = carga->handle();
  } else {
    engine::Log::Error(std::string("[AddressableSceneLoader] Fallo al cargar (direccionable, ") + Modo(mode) +
                       "): " + sceneName);
  }
}

engine::Routine AddressableSceneLoader::LoadBuiltIn(std::string sceneName, LoadSceneMode mode, bool* ok) {
  // A scene missing from the build is reported by the scene manager itself.
  auto op = engine::Engine::Current().scenes().LoadSceneAsync(sceneName, mode);
  co_await op;
  *ok = op != nullptr;
}

engine::Routine AddressableSceneLoader::Load(std::string sceneName, LoadSceneMode mode, bool* ok) {
  bool direccionable = false;
  co_await IsAddressable(sceneName, [&direccionable](bool r) { direccionable = r; });
  if (direccionable) {
    co_await LoadFromCatalogue(std::move(sceneName), mode, ok);
  } else {
    co_await LoadBuiltIn(std::move(sceneName), mode, ok);
  }
}

engine::Routine AddressableSceneLoader::LoadAdditive(std::string sceneName) {
  bool ok = false;
  co_await Load(std::move(sceneName), LoadSceneMode::Additive, &ok);
}

engine::Routine AddressableSceneLoader::UnloadAdditive(std::string sceneName) {
  Estado& s = S();
  if (const auto it = s.handles.find(sceneName); it != s.handles.end()) {
    const ContentHandle handle = it->second;
    // Erased before the wait, so a second unload of the same name meanwhile does not release the
    // handle twice; the copy above outlives the entry.
    s.handles.erase(it);
    co_await Catalogo().UnloadScene(handle);
    co_return;
  }
  engine::SceneManager& scenes = engine::Engine::Current().scenes();
  if (const engine::Scene* scene = scenes.GetSceneByName(sceneName); scene && scene->isLoaded())
    co_await scenes.UnloadSceneAsync(*scene);
}

engine::Routine AddressableSceneLoader::LoadSingle(std::string sceneName) {
  const engine::Scene* activa = engine::Engine::Current().scenes().activeScene();
  // Copied because the load may destroy the scene the pointer refers to.
  const std::string nombreActiva = activa ? activa->name() : std::string();
  ContentHandle anterior;
  if (const auto it = S().handles.find(nombreActiva); it != S().handles.end()) anterior = it->second;

  bool ok = false;
  co_await Load(std::move(sceneName), LoadSceneMode::Single, &ok);
  // A failed load replaced nothing: the scene on screen keeps its handle.
  if (!ok || !anterior) co_return;
  // Reloading the active scene from the catalogue has already put the new handle under this name.
  // The comparison keeps that entry, and only the old handle is released below.
  if (const auto it = S().handles.find(nombreActiva); it != S().handles.end() && it->second == anterior)
    S().handles.erase(it);
  // Its scene went with the single load; this frees what the handle held.
  // Not waited for.
  Catalogo().UnloadScene(anterior);
}

}  // namespace kemu
