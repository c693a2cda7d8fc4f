/*
 * Queues scene loads and unloads and completes them in request order, while keeping the list of
 * loaded scenes. The async calls check their request and hand it to Enqueue; FinishDueLoads later
 * takes at most one due entry per call and passes it to Complete, which runs Build or Unload.
 * LoadSceneNow goes straight to Build. Objects are tied to a scene only by its integer handle, so
 * Build sets up the handle that new objects join before it runs the builder, and Unload finds a
 * scene's objects by comparing handles.
 */
#include "engine/scene/scene_manager.h"

#include <algorithm>
#include <exception>

#include "engine/base/log.h"
#include "engine/scene/engine.h"

namespace engine {

// The persistent scene takes handle 1 and lastHandle_ starts at 1, so built scenes count from 2
// and 0 is left to mean no scene. It stays out of scenes_, which is why a Single load does not
// unload it.
SceneManager::SceneManager(Engine& engine)
    : engine_(engine), persistent_(std::make_unique<Scene>(engine, 1, "DontDestroyOnLoad", true)) {
  persistent_->loaded_ = true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  if (!registry_.Contains(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build.");
    return nullptr;
  }
  return Enqueue(Pending::Kind::Load, name, 0, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  if (!GetSceneByName(name)) {
    Log::Warning("Scene '" + name + "' can't be unloaded: it is not loaded.");
    return nullptr;
  }
  return Enqueue(Pending::Kind::Unload, name, 0, LoadSceneMode::Additive);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const Scene& scene) {
  // The pointer comparison matters because handles are unique only within one manager: a scene of
  // another manager could carry the same number.
  if (scene.isPersistent() || GetSceneByHandle(scene.handle()) != &scene) {
    Log::Warning("Scene '" + scene.name() + "' (" + std::to_string(scene.handle()) +
                 ") can't be unloaded: it is not a loaded scene.");
    return nullptr;
  }
  return Enqueue(Pending::Kind::Unload, scene.name(), scene.handle(), LoadSceneMode::Additive);
}

std::shared_ptr<AsyncOperation> SceneManager::Enqueue(Pending::Kind kind, const std::string& name, int sceneHandle,
                                                      LoadSceneMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  const double now = engine_.times().unscaledTime;
  // A request that finds the queue empty is the head at once, so its load time starts now; others
  // hold -1 until the entry before them is popped.
  queue_.push_back({kind, name, sceneHandle, mode, op, engine_.times().frameCount, queue_.empty() ? now : -1.0});
  return op;
}

bool SceneManager::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
  if (!registry_.Contains(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build.");
    return false;
  }
  Build(name, mode);
  return true;
}

void SceneManager::FinishDueLoads() {
  if (queue_.empty()) return;
  Pending& head = queue_.front();
  const double now = engine_.times().unscaledTime;
  if (head.startedAt < 0) head.startedAt = now;
  const SceneDef* def = head.kind == Pending::Kind::Load ? registry_.Find(head.name) : nullptr;
  const double loadSeconds = def ? def->loadSeconds : 0.0;
  // A request made in frame 10 finishes in frame 11 at the earliest, even with no load time.
  // Unloads have a load time of 0, so only the frame rule and their place in the queue delay them.
  if (engine_.times().frameCount <= head.requestFrame || now - head.startedAt < loadSeconds) return;
  // The entry leaves the queue before Complete runs, because event listeners called from there can
  // add requests.
  Pending done = std::move(head);
  queue_.pop_front();
  // The next load time counts from here, so waits add up: two queued loads of 2 seconds take at
  // least 4.
  if (!queue_.empty()) queue_.front().startedAt = now;
  Complete(done);
}

void SceneManager::Complete(Pending& p) {
  if (p.kind == Pending::Kind::Load) {
    p.op->MarkDone(Build(p.name, p.mode).handle());
    return;
  }
  // The scene is looked up again because it may have gone since the request. The operation is
  // marked done either way, so nobody waits on it forever.
  Scene* s = p.sceneHandle != 0 ? GetSceneByHandle(p.sceneHandle) : GetSceneByName(p.name);
  if (s && !s->isPersistent()) Unload(s);
  p.op->MarkDone();
}

Scene& SceneManager::Build(const std::string& name, LoadSceneMode mode) {
  if (mode == LoadSceneMode::Single) {
    while (!scenes_.empty()) Unload(scenes_.back().get());
    // Objects made before any scene existed belong to no scene and go too.
    std::vector<GameObject*> strays;
    // Roots are gathered first so that the object list is not walked while DestroyImmediate runs.
    for (const auto& o : engine_.objects())
      if (o->sceneHandle_ == 0 && !o->transform().parent()) strays.push_back(o.get());
    for (GameObject* o : strays) engine_.DestroyImmediate(o);
  }
  auto scene = std::make_unique<Scene>(engine_, ++lastHandle_, name, false);
  Scene& ref = *scene;
  // The scene is listed, marked loaded and, if due, made active before its builder runs, so the
  // builder can already look it up.
  scene->loaded_ = true;
  scenes_.push_back(std::move(scene));
  if (mode == LoadSceneMode::Single || activeHandle_ == 0) activeHandle_ = ref.handle();

  // This is a stack because a builder may load another scene: new objects join the innermost one,
  // and deferred awakes wait until the outermost build ends.
  buildingHandles_.push_back(ref.handle());
  try {
    // The name must be registered, since Find's result is used unchecked; both public load calls
    // test this first.
    registry_.Find(name)->builder(engine_, ref);
  } catch (const std::exception& ex) {
    // A failed builder does not undo the load: the scene stays with what was built so far, and
    // sceneLoaded is still raised.
    Log::Error("Scene '" + name + "' builder failed: " + ex.what());
  }
  buildingHandles_.pop_back();
  if (buildingHandles_.empty()) engine_.FlushDeferredAwake();
  sceneLoaded.InvokeIsolated("[SceneManager] sceneLoaded", ref, mode);
  return ref;
}

void SceneManager::Unload(Scene* scene) {
  // The handle is copied because erasing the scene below frees it before the last comparison.
  const int handle = scene->handle();
  std::vector<GameObject*> roots;
  for (const auto& o : engine_.objects())
    if (o->sceneHandle_ == handle && !o->transform().parent()) roots.push_back(o.get());
  for (GameObject* o : roots) engine_.DestroyImmediate(o);
  scene->loaded_ = false;
  // Listeners run while the scene is still owned by scenes_, so their reference is valid, though
  // its objects are destroyed and loaded_ is false.
  sceneUnloaded.InvokeIsolated("[SceneManager] sceneUnloaded", *scene);
  scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == scene; }),
                scenes_.end());
  // The most recently loaded remaining scene becomes active.
  if (activeHandle_ == handle) activeHandle_ = scenes_.empty() ? 0 : scenes_.back()->handle();
}

Scene* SceneManager::activeScene() const { return GetSceneByHandle(activeHandle_); }

Scene* SceneManager::GetSceneByName(const std::string& name) const {
  for (const auto& s : scenes_)
    if (s->name() == name) return s.get();
  return nullptr;
}

Scene* SceneManager::GetSceneByHandle(int handle) const {
  if (handle == persistent_->handle()) return persistent_.get();
  for (const auto& s : scenes_)
    if (s->handle() == handle) return s.get();
  return nullptr;
}

std::vector<Scene*> SceneManager::loadedScenes() const {
  std::vector<Scene*> out;
  for (const auto& s : scenes_) out.push_back(s.get());
  return out;
}

bool SceneManager::SetActiveScene(Scene* scene) {
  if (!scene || !scene->isLoaded() || scene->isPersistent()) return false;
  activeHandle_ = scene->handle();
  return true;
}

}  // namespace engine
