#pragma once
// Loads and unloads scenes by name, from the game's content catalogue when it
// delivers a scene of that name, else from the scenes built into the game,
// and keeps the handle of every scene it loaded from the catalogue until that
// scene is unloaded here or replaced by a single load.
//
// Every operation is a routine that advances once per frame: the caller runs
// it on one of its own components and may wait for it (co_await). Several may
// run at once, each for its own scene name.
//
// A single load that fails leaves the scene on screen where it was, and its
// handle held: only a load that succeeded releases the handle of the scene
// it replaced.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/content/content_catalog.h"
#include "engine/scene/routine.h"

namespace kemu {

class AddressableSceneLoader {
 public:
  static constexpr const char* TablaDeContenido = "KeMuContent/catalogo";

  // On top of the loaded scenes.
  static engine::Routine LoadAdditive(std::string sceneName);
  // A scene loaded on top; nothing when the name is neither held nor loaded.
  static engine::Routine UnloadAdditive(std::string sceneName);
  // In place of every loaded scene but the persistent one.
  static engine::Routine LoadSingle(std::string sceneName);

  // Scene name -> handle of the scene loaded from the catalogue under it.
  static const std::map<std::string, engine::ContentHandle>& activeHandles();
  // The catalogue asked for scenes: the one set by UsarCatalogo, else the
  // game's table (TablaDeContenido) over the current engine, made on first use.
  static engine::ContentCatalog& Catalogo();
  // Puts another catalogue in place of the game's (a test's fixture).
  static void UsarCatalogo(std::shared_ptr<engine::ContentCatalog> catalogo);
  // Forgets the handles and the catalogue.
  static void ResetStatics();

 private:
  static engine::Routine IsAddressable(std::string sceneName, std::function<void(bool)> onResult);
  // The check, then the load from the catalogue or the built-in scene; `ok`
  // tells whether a scene loaded.
  static engine::Routine Load(std::string sceneName, engine::LoadSceneMode mode, bool* ok);
  static engine::Routine LoadFromCatalogue(std::string sceneName, engine::LoadSceneMode mode, bool* ok);
  static engine::Routine LoadBuiltIn(std::string sceneName, engine::LoadSceneMode mode, bool* ok);
};

}  // namespace kemu
