#include "engine/scene/engine.h"

#include <algorithm>
#include <exception>
#include <typeinfo>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/process_resets.h"

namespace engine {
namespace {

Engine* g_current = nullptr;

template <typename Fn>
void SafeCall(Component* c, const char* what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& ex) {
    Log::Error(std::string(what) + " of '" + c->name() + "' failed: " + ex.what());
  } catch (...) {
    Log::Error(std::string(what) + " of '" + c->name() + "' failed.");
  }
}

template <typename T>
void EraseValue(std::vector<T*>& v, const T* value) {
  v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

}  // namespace

Engine::Engine(const EngineOptions& options)
    : clock_(options.clock), random_(options.randomSeed.value_or(Random::SeedFromTime())),
      audioOptions_(options.audio) {
  if (!clock_) {
    ownedClock_ = std::make_unique<RealClock>();
    clock_ = ownedClock_.get();
  }
  startClock_ = lastClock_ = clock_->Now();
  // Process-wide engine state (hooks, switches, the network verdict) belongs
  // to the game that runs on an engine: each engine starts it afresh.
  ProcessResets::RunAll();
  InstallServices(options);
  scenes_ = std::make_unique<SceneManager>(*this);
  previousCurrent_ = g_current;
  g_current = this;
}

Engine::~Engine() {
  Shutdown();
  if (g_current == this) g_current = previousCurrent_;
  UninstallServices();
  ProcessResets::RunAll();  // nothing of this run reaches code that runs after it
}

void Engine::InstallServices(const EngineOptions& options) {
  http_ = std::make_unique<HttpClient>();
  http_->SetOffline(options.offline);
  dataFolder_ = std::make_unique<DataFolder>(DataFolderOptions{options.dataPath});
  prefs_ = std::make_unique<PreferenceStore>(*dataFolder_);
  resources_ = std::make_unique<ResourceFolder>(options.resourcesRoot);
  device_ = std::make_unique<DeviceInfo>(options.device, dataFolder_.get());
  memory_ = std::make_unique<MemorySampler>(options.memory);
  urlOpener_ = std::make_unique<UrlOpener>(options.urlOpener);
  vibrator_ = std::make_unique<Vibrator>(options.vibrator);
  if (options.secureStore == SecureStoreKind::Memory) {
    secureStore_ = std::make_unique<MemorySecureStore>();
  } else {
    secureStore_ = MakeSecretServiceStore();
  }
  DataFiles::Use(dataFolder_.get());
  Prefs::Use(prefs_.get());
  Resources::Use(resources_.get());
  Device::Use(device_.get());
  Memory::Use(memory_.get());
  Browser::Use(urlOpener_.get());
  Vibration::Use(vibrator_.get());
  Secrets::Use(secureStore_.get());
  HttpClient::Use(http_.get());
  // Added before any other, so answers arrive ahead of the work the game's
  // own async hooks finish.
  AddPhaseHook(FramePhase::AsyncOperations, [http = http_.get()] { http->DeliverCompleted(); });
}

void Engine::UninstallServices() {
  // Only the engine that installed the facades takes them down.
  if (Prefs::Current() == prefs_.get()) Prefs::Use(nullptr);
  if (DataFiles::Current() == dataFolder_.get()) DataFiles::Use(nullptr);
  if (Resources::Current() == resources_.get()) Resources::Use(nullptr);
  if (Device::Current() == device_.get()) Device::Use(nullptr);
  if (Memory::Current() == memory_.get()) Memory::Use(nullptr);
  if (Browser::Current() == urlOpener_.get()) Browser::Use(nullptr);
  if (Vibration::Installed() == vibrator_.get()) Vibration::Use(nullptr);
  if (Secrets::Current() == secureStore_.get()) Secrets::Use(nullptr);
}

Engine& Engine::Current() {
  if (!g_current) {
    Log::Error("No engine is running; create an engine before using scene services.");
    std::terminate();
  }
  return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

void Engine::Boot(const std::string& firstScene) {
  hooks_.Run(HookWave::SubsystemRegistration);
  hooks_.Run(HookWave::BeforeSceneLoad);
  scenes_->LoadSceneNow(firstScene);
  hooks_.Run(HookWave::AfterSceneLoad);
  booted_ = true;
}

// One frame. Components added while it runs start in the next frame's start
// phase (or this frame's, when added before it); destruction requested while it
// runs waits for the end of the frame, and a component marked for destruction
// gets no further callbacks but OnDisable/OnDestroy.
void Engine::Step() {
  AdvanceClocks();  // frame-quantised times for everyone below
  device_->AdvanceTime(times_.unscaledTime);      // a screen turn that is due
  routines_.SetCurrentFrame(times_.frameCount);
  RunPhaseHooks(FramePhase::Input);               // this frame's touches, mouse and keys
  RaiseFocusChanges();                            // focus gained or lost since the last frame
  scenes_->FinishDueLoads();                      // scene loads whose time has come
  FinishAssetUnloads();                           // unused resources forgotten
  RunPhaseHooks(FramePhase::AsyncOperations);     // HTTP answers, then other finished work
  StartPending();                                 // Start before the first Update
  RunUpdates(false);                              // Update by execution order
  routines_.ResumeFramePhase(times_.frameCount);  // routines whose wait is over
  RunPhaseHooks(FramePhase::Physics);             // trigger enter and exit, on the poses set so far
  RunUpdates(true);                               // LateUpdate by the same order
  RunPhaseHooks(FramePhase::BeforeRender);        // cameras take their final pose
  // Rendering would happen here; headless, what would be drawn is data.
  routines_.ResumeEndOfFramePhase(times_.frameCount);
  RunPhaseHooks(FramePhase::EndOfFrame);
  DestroyMarked();  // Destroy takes effect now
}

std::shared_ptr<AsyncOperation> Engine::UnloadUnusedAssets() {
  auto op = std::make_shared<AsyncOperation>();
  assetUnloads_.push_back({times_.frameCount, op});
  return op;
}

void Engine::FinishAssetUnloads() {
  if (assetUnloads_.empty() || assetUnloads_.front().requestFrame >= times_.frameCount) return;
  resources_->UnloadUnused();
  // Requests are in frame order: every one made before this frame is due.
  std::size_t due = 0;
  while (due < assetUnloads_.size() && assetUnloads_[due].requestFrame < times_.frameCount)
    assetUnloads_[due++].op->MarkDone();
  assetUnloads_.erase(assetUnloads_.begin(), assetUnloads_.begin() + static_cast<std::ptrdiff_t>(due));
}

void Engine::AdvanceClocks() {
  const double now = clock_->Now();
  const double dt = std::max(0.0, now - lastClock_);
  lastClock_ = now;
  times_.unscaledTime = now - startClock_;
  times_.unscaledDeltaTime = dt;
  times_.deltaTime = std::min(dt, times_.maximumDeltaTime) * times_.timeScale;
  times_.time += times_.deltaTime;
  ++times_.frameCount;
}

void Engine::SetApplicationFocus(bool hasFocus) {
  const bool last = focusChanges_.empty() ? focused_ : focusChanges_.back();
  if (hasFocus != last) focusChanges_.push_back(hasFocus);
}

void Engine::RaiseFocusChanges() {
  const auto changes = std::exchange(focusChanges_, {});
  for (bool hasFocus : changes) {
    focused_ = hasFocus;
    applicationFocus.InvokeIsolated("[Engine] applicationFocus", hasFocus);
  }
}

PhaseHookId Engine::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
  phaseHooks_.push_back(PhaseHook{phase, ++lastPhaseHookId_, std::move(hook)});
  return lastPhaseHookId_;
}

void Engine::RemovePhaseHook(PhaseHookId id) {
  for (PhaseHook& h : phaseHooks_)
    if (h.id == id) h.removed = true;
  if (phaseHookWalks_ == 0) EraseRemovedHooks();
}

void Engine::EraseRemovedHooks() {
  std::erase_if(phaseHooks_, [](const PhaseHook& h) { return h.removed; });
}

void Engine::RunPhaseHooks(FramePhase phase) {
  // Walked in place, without a copy: only the hooks there when the walk began.
  // A hook that removes itself is still running, so it is only marked now.
  ++phaseHookWalks_;
  const std::size_t count = phaseHooks_.size();
  bool anyRemoved = false;
  for (std::size_t i = 0; i < count; ++i) {
    PhaseHook& h = phaseHooks_[i];
    if (h.phase == phase && !h.removed) h.run();
    anyRemoved = anyRemoved || phaseHooks_[i].removed;
  }
  --phaseHookWalks_;
  if (anyRemoved && phaseHookWalks_ == 0) EraseRemovedHooks();
}

void Engine::StartPending() {
  // The lists keep their storage: components waiting on inactive objects are
  // queued again every frame, and a steady frame allocates nothing.
  startWaiting_.clear();
  while (!pendingStart_.empty()) {
    startBatch_.swap(pendingStart_);  // components added by a Start land in the emptied list
    for (Component* c : startBatch_) {
      if (!c || c->destroyRequested_ || c->started_) {
        if (c) c->queuedForStart_ = false;
        continue;
      }
      if (!c->isActiveAndEnabled()) {
        startWaiting_.push_back(c);
        continue;
      }
      c->queuedForStart_ = false;
      c->started_ = true;
      updatables_.push_back(c);
      updatablesDirty_ = true;
      SafeCall(c, "Start", [c] { c->Start(); });
    }
    startBatch_.clear();
  }
  pendingStart_.swap(startWaiting_);
}

void Engine::SortUpdatables() {
  updatables_.erase(std::remove(updatables_.begin(), updatables_.end(), nullptr), updatables_.end());
  std::stable_sort(updatables_.begin(), updatables_.end(), [](const Component* a, const Component* b) {
    const int oa = a->executionOrder(), ob = b->executionOrder();
    return oa != ob ? oa < ob : a->creationIndex() < b->creationIndex();
  });
  updatablesDirty_ = false;
}

void Engine::RunUpdates(bool late) {
  if (updatablesDirty_) SortUpdatables();
  // Indexed: entries of components destroyed at once are nulled, never erased, here.
  for (std::size_t i = 0; i < updatables_.size(); ++i) {
    Component* c = updatables_[i];
    if (!c || !c->isActiveAndEnabled()) continue;
    if (late)
      SafeCall(c, "LateUpdate", [c] { c->LateUpdate(); });
    else
      SafeCall(c, "Update", [c] { c->Update(); });
  }
}

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
  GameObject* raw = AddObject(std::move(name), scenes_->handleForNewObjects());
  if (parent) raw->transform().SetParent(parent, false);
  return raw;
}

GameObject* Engine::CreateObjectAt(std::string name, Transform* parent, int siblingIndex) {
  GameObject* raw = CreateObject(std::move(name), parent);
  raw->transform().SetSiblingIndex(siblingIndex);
  return raw;
}

GameObject* Engine::CreateObjectInScene(std::string name, int sceneHandle) {
  if (!scenes_->GetSceneByHandle(sceneHandle)) {
    Log::Error("[Scene] Cannot create '" + name + "' in scene " + std::to_string(sceneHandle) +
               ": no loaded scene has that handle.");
    return nullptr;
  }
  return AddObject(std::move(name), sceneHandle);
}

GameObject* Engine::AddObject(std::string name, int sceneHandle) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = obj.get();
  raw->sceneHandle_ = sceneHandle;
  objects_.push_back(std::move(obj));
  return raw;
}

void Engine::OnComponentAttached(Component* c) {
  if (scenes_->isBuilding()) {
    deferredAwake_.push_back(c);
    return;
  }
  if (c->gameObject().activeInHierarchy()) AwakeAndEnable(c);
}

void Engine::FlushDeferredAwake() {
  auto batch = std::move(deferredAwake_);
  deferredAwake_.clear();
  for (Component* c : batch)
    if (!c->destroyRequested_ && c->gameObject().activeInHierarchy()) AwakeAndEnable(c);
}

void Engine::AwakeAndEnable(Component* c) {
  if (!c->awoken_) {
    c->awoken_ = true;
    SafeCall(c, "Awake", [c] { c->Awake(); });
  }
  if (c->destroyRequested_ || !c->enabled_ || !c->gameObject().activeInHierarchy()) return;
  if (!c->enabledCalled_) {
    c->enabledCalled_ = true;
    SafeCall(c, "OnEnable", [c] { c->OnEnable(); });
  }
  if (!c->started_ && !c->queuedForStart_) {
    c->queuedForStart_ = true;
    pendingStart_.push_back(c);
  }
}

void Engine::DisableComponent(Component* c) {
  if (!c->enabledCalled_) return;
  c->enabledCalled_ = false;
  SafeCall(c, "OnDisable", [c] { c->OnDisable(); });
}

void Engine::OnComponentEnabledChanged(Component* c, bool enabled) {
  if (!c->awoken_ || !c->gameObject().activeInHierarchy() || c->destroyRequested_) return;
  if (enabled)
    AwakeAndEnable(c);
  else
    DisableComponent(c);
}

void Engine::OnActivationChanged(GameObject* obj, bool nowActive) {
  if (scenes_->isBuilding() && nowActive) return;  // the scene's deferred awake handles it
  std::vector<GameObject*> subtree{obj};
  for (std::size_t i = 0; i < subtree.size(); ++i)
    for (Transform* child : subtree[i]->transform().children())
      if (child->gameObject().activeSelf()) subtree.push_back(&child->gameObject());
  for (GameObject* o : subtree) {
    for (const auto& up : o->components_) {
      Component* c = up.get();
      if (c->destroyRequested_) continue;
      if (nowActive) {
        AwakeAndEnable(c);
      } else {
        DisableComponent(c);
        routines_.StopAllOf(c);
      }
    }
  }
}

void Engine::Destroy(GameObject* obj) {
  if (!obj || obj->destroyRequested_) return;
  std::vector<GameObject*> subtree{obj};
  for (std::size_t i = 0; i < subtree.size(); ++i) {
    subtree[i]->destroyRequested_ = true;
    for (Transform* child : subtree[i]->transform().children()) subtree.push_back(&child->gameObject());
  }
  doomedObjects_.push_back(obj);
}

void Engine::Destroy(Component* c) {
  if (!c || c->destroyRequested_) return;
  c->destroyRequested_ = true;
  doomedComponents_.push_back(c);
}

void Engine::DestroyImmediate(GameObject* obj) {
  if (!obj) return;
  EraseValue(doomedObjects_, obj);
  DestroyNow(obj);
}

void Engine::DestroyMarked() {
  while (!doomedComponents_.empty() || !doomedObjects_.empty()) {
    auto components = std::move(doomedComponents_);
    doomedComponents_.clear();
    for (Component* c : components) DestroyComponentNow(c);
    auto objects = std::move(doomedObjects_);
    doomedObjects_.clear();
    for (GameObject* o : objects) DestroyNow(o);
  }
  if (updatablesDirty_ || std::find(updatables_.begin(), updatables_.end(), nullptr) != updatables_.end())
    SortUpdatables();
}

void Engine::DestroyComponentNow(Component* c) {
  GameObject& owner = c->gameObject();
  auto it =
      std::find_if(owner.components_.begin(), owner.components_.end(), [c](const auto& p) { return p.get() == c; });
  if (it == owner.components_.end()) return;
  c->destroyRequested_ = true;
  DisableComponent(c);
  routines_.StopAllOf(c);
  if (c->awoken_) SafeCall(c, "OnDestroy", [c] { c->OnDestroy(); });
  c->life_.reset();
  std::replace(updatables_.begin(), updatables_.end(), c, static_cast<Component*>(nullptr));
  EraseValue(pendingStart_, c);
  EraseValue(deferredAwake_, c);
  EraseValue(doomedComponents_, c);
  // Look again: OnDestroy may have added components to the same object.
  it = std::find_if(owner.components_.begin(), owner.components_.end(), [c](const auto& p) { return p.get() == c; });
  if (it != owner.components_.end()) owner.components_.erase(it);
}

void Engine::DestroyNow(GameObject* obj) {
  auto found = std::find_if(objects_.begin(), objects_.end(), [obj](const auto& p) { return p.get() == obj; });
  if (found == objects_.end()) return;
  obj->destroyRequested_ = true;
  auto children = obj->transform().children();
  for (Transform* child : children) DestroyNow(&child->gameObject());
  while (!obj->components_.empty()) DestroyComponentNow(obj->components_.back().get());
  obj->transform().DetachFromParent();
  obj->life_.reset();
  EraseValue(doomedObjects_, obj);
  auto it = std::find_if(objects_.begin(), objects_.end(), [obj](const auto& p) { return p.get() == obj; });
  if (it != objects_.end()) objects_.erase(it);
}

void Engine::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  Transform* root = obj->transform().root();
  std::vector<Transform*> stack{root};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->gameObject().sceneHandle_ = scenes_->persistentScene()->handle();
    for (Transform* c : t->children()) stack.push_back(c);
  }
}

GameObject* Engine::Find(const std::string& name) const {
  for (const auto& o : objects_)
    if (!o->destroyRequested_ && o->name() == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

GameObject* Engine::FindWithTag(const std::string& tag) const {
  for (const auto& o : objects_)
    if (!o->destroyRequested_ && o->tag() == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (!o->destroyRequested_ && o->tag() == tag && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

void Engine::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  quitting.InvokeIsolated("[Engine] quitting");
  while (!objects_.empty()) DestroyNow(&objects_.back()->transform().root()->gameObject());
  prefs_->Save();  // as a phone engine saves its preferences when the app quits
}

}  // namespace engine
