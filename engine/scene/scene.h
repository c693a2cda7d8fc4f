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

namespace engine {

class Engine;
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
  Scene(int handle, std::string name, bool persistent)
      : handle_(handle), name_(std::move(name)), persistent_(persistent) {}
  int handle() const { return handle_; }
  const std::string& name() const { return name_; }
  bool isLoaded() const { return loaded_; }
  bool isPersistent() const { return persistent_; }

 private:
  friend class SceneManager;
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
  void MarkDone() { done_ = true; }

 private:
  bool done_ = false;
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
