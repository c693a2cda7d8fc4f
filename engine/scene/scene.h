#pragma once
// Scenes are built by code: a registry maps each scene name to a builder that
// creates its objects. Loads are asynchronous and finish in the async phase of
// a later frame. A single load replaces every loaded scene but the persistent
// one ("DontDestroyOnLoad"); additive loads stack.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine;
class GameObject;
class Scene;

enum class LoadSceneMode { Single, Additive };

using SceneBuilder = std::function<void(Engine&, Scene&)>;

struct SceneDef {
  SceneBuilder builder;      // creates the scene's objects
  double loadSeconds = 0.0;  // unscaled time a load takes (at least one frame); lets tests and
                             // the headless app stand in for slow loads
};

class Scene {
 public:
  Scene(Engine& engine, int handle, std::string name, bool persistent)
      : engine_(&engine), handle_(handle), name_(std::move(name)), persistent_(persistent) {}
  int handle() const { return handle_; }
  const std::string& name() const { return name_; }
  bool isLoaded() const { return loaded_; }
  bool isPersistent() const { return persistent_; }

  // The objects of this scene without a parent, inactive ones included, in
  // creation order; those marked for destruction are left out.
  std::vector<GameObject*> GetRootObjects() const;

 private:
  friend class SceneManager;
  Engine* engine_;
  int handle_;
  std::string name_;
  bool persistent_;
  bool loaded_ = false;
};

// An operation that finishes on a later frame.
class AsyncOperation {
 public:
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : 0.0f; }
  // The handle of the scene a load built, once it is done; 0 otherwise.
  int sceneHandle() const { return sceneHandle_; }
  void MarkDone(int sceneHandle = 0) {
    done_ = true;
    sceneHandle_ = sceneHandle;
  }

 private:
  bool done_ = false;
  int sceneHandle_ = 0;
};

class SceneRegistry {
 public:
  void Register(const std::string& name, SceneDef def) { defs_[name] = std::move(def); }
  void Register(const std::string& name, SceneBuilder builder) { defs_[name] = SceneDef{std::move(builder)}; }
  bool Contains(const std::string& name) const { return defs_.count(name) > 0; }
  const SceneDef* Find(const std::string& name) const {
    auto it = defs_.find(name);
    return it == defs_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, SceneDef> defs_;
};

}  // namespace engine
