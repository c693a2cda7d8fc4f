#pragma once
// Loads and unloads scenes. Requests queue in order; the head finishes in the
// async phase of a frame after it was requested, once its load time passed.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/scene/scene.h"

namespace engine {

class Engine;

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);

  SceneRegistry& registry() { return registry_; }

  // Starts a load; returns nullptr (and logs an error) when the name is not
  // registered, as a scene missing from the build fails.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  // Unloads the first loaded scene of that name; nullptr (and a warning) when none is.
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
  // Unloads that very scene, for names loaded more than once; nullptr (and a
  // warning) when it is not a loaded scene of this manager or is the persistent one.
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(const Scene& scene);
  // Loads at once; used for the first scene at boot.
  bool LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);

  Scene* activeScene() const;
  Scene* persistentScene() const { return persistent_.get(); }
  Scene* GetSceneByName(const std::string& name) const;
  Scene* GetSceneByHandle(int handle) const;
  // Loaded scenes, persistent one excluded, in load order.
  std::vector<Scene*> loadedScenes() const;
  bool SetActiveScene(Scene* scene);
  bool isBuilding() const { return !buildingHandles_.empty(); }
  // The scene that new objects join: the one being built, else the active one
  // (0 before any scene has loaded).
  int handleForNewObjects() const { return buildingHandles_.empty() ? activeHandle_ : buildingHandles_.back(); }

  // Raised in the async phase after the scene's objects awoke.
  Event<Scene&, LoadSceneMode> sceneLoaded;
  Event<Scene&> sceneUnloaded;

  // Called by the engine in the async phase of each frame.
  void FinishDueLoads();

 private:
  struct Pending {
    enum class Kind { Load, Unload } kind;
    std::string name;
    int sceneHandle;  // the scene an unload names; 0 for loads
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> op;
    std::int64_t requestFrame;
    double startedAt;  // unscaled time when it reached the head; < 0 until then
  };
  void Complete(Pending& p);
  std::shared_ptr<AsyncOperation> Enqueue(Pending::Kind kind, const std::string& name, int sceneHandle,
                                          LoadSceneMode mode);
  Scene& Build(const std::string& name, LoadSceneMode mode);
  void Unload(Scene* scene);

  Engine& engine_;
  SceneRegistry registry_;
  std::unique_ptr<Scene> persistent_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  int activeHandle_ = 0;
  int lastHandle_ = 1;
  std::vector<int> buildingHandles_;
  std::deque<Pending> queue_;
};

}  // namespace engine
