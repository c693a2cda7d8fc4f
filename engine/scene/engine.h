#pragma once
// The engine: owns the scene objects, the clocks, the routines and the scenes,
// and steps the frame. One engine is "current" at a time (tests make a fresh
// one each); static services of the game reach it through Engine::Current().

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/base/random.h"
#include "engine/device/device_info.h"
#include "engine/device/memory_sampler.h"
#include "engine/device/url_opener.h"
#include "engine/device/vibrator.h"
#include "engine/store/secure_store.h"
#include "engine/net/http_client.h"
#include "engine/scene/audio_options.h"
#include "engine/scene/clock.h"
#include "engine/scene/game_object.h"
#include "engine/scene/routine.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/start_hooks.h"
#include "engine/scene/time.h"
#include "engine/store/data_folder.h"
#include "engine/store/preference_store.h"
#include "engine/store/resources.h"

namespace engine {

// The phases of one frame, in order. Hooks registered for a phase run at its
// point of the frame (input backends, the HTTP client's answer queue, the
// physics module's trigger contacts, after the routines and before LateUpdate).
enum class FramePhase { Input, AsyncOperations, Physics, BeforeRender, EndOfFrame };
using PhaseHookId = std::uint64_t;

// State that a module above the scene keeps for one engine (the physics
// module's trigger contacts). Made on first use by Engine::ModuleState, it
// lives until the engine is gone, after every object.
class EngineModuleState {
 public:
  virtual ~EngineModuleState() = default;
};

struct EngineOptions {
  Clock* clock = nullptr;                   // not owned; default nullptr = a RealClock owned by the engine
  std::string dataPath;                     // persistent data folder; default empty = $XDG_DATA_HOME/kemu
  std::string resourcesRoot = "resources";  // folder of authored resources; default "resources"
  DeviceInfoOptions device;                 // RAM, cores, screen; defaults read from the machine
  MemorySamplerOptions memory;              // /proc files of the memory sample
  UrlOpenerOptions urlOpener;               // how web addresses open; default launches xdg-open
  VibratorOptions vibrator;                 // what vibrating does; default records and logs each call
  SecureStoreKind secureStore = SecureStoreKind::SecretService;  // where secrets are kept; default the desktop's
  bool offline = false;                     // only loopback requests are sent (HttpClient::SetOffline); default false
  std::optional<std::uint64_t> randomSeed;  // seed of random(); default unset = from the time
  AudioOptions audio;                       // where the mix goes; default Manual (nothing plays unless asked)
};

class Engine {
 public:
  explicit Engine(const EngineOptions& options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* CurrentOrNull();

  // --- platform services, installed behind their static facades ------------
  DataFolder& dataFolder() { return *dataFolder_; }
  PreferenceStore& prefs() { return *prefs_; }
  ResourceFolder& resources() { return *resources_; }
  DeviceInfo& device() { return *device_; }
  MemorySampler& memorySampler() { return *memory_; }
  UrlOpener& urlOpener() { return *urlOpener_; }
  Vibrator& vibrator() { return *vibrator_; }
  SecureStore& secureStore() { return *secureStore_; }
  HttpClient& http() { return *http_; }

  // --- start-up and the frame ---------------------------------------------
  StartHooks& startHooks() { return hooks_; }
  SceneManager& scenes() { return *scenes_; }
  RoutineScheduler& routines() { return routines_; }
  const FrameTimes& times() const { return times_; }
  const Clock& clock() const { return *clock_; }
  double realtimeSinceStartup() const { return clock_->Now() - startClock_; }
  // The engine's random source (EngineOptions::randomSeed).
  Random& random() { return random_; }
  // Where the audio module sends the mix (EngineOptions::audio).
  const AudioOptions& audioOptions() const { return audioOptions_; }

  // The module state of type T (built from this engine on first use), or the
  // one already made.
  template <typename T>
  T& ModuleState() {
    if (T* made = FindModuleState<T>()) return *made;
    auto state = std::make_unique<T>(*this);
    T& out = *state;
    moduleStates_.push_back(std::move(state));
    return out;
  }
  template <typename T>
  T* FindModuleState() const {
    for (const auto& s : moduleStates_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // Runs the first two hook waves, loads `firstScene` at once, then the third wave.
  void Boot(const std::string& firstScene);
  bool booted() const { return booted_; }
  // Steps one frame (phases in engine.cpp).
  void Step();
  // Hooks of a phase run in the order they were added. One added while a
  // phase's hooks run first runs the next time its phase comes round, even
  // when that is the phase running now.
  // The id returned removes the hook again; a hook removed while its phase
  // runs (itself included) is not called again, not even later in that walk.
  PhaseHookId AddPhaseHook(FramePhase phase, std::function<void()> hook);
  void RemovePhaseHook(PhaseHookId id);

  // Forgets the resources nothing holds any more (ResourceFolder::UnloadUnused),
  // in the async phase of the next frame, and reports then that it is done.
  // Requests made before that frame share its one sweep.
  std::shared_ptr<AsyncOperation> UnloadUnusedAssets();

  // Asks the app to quit; the loop ends after this frame and Shutdown follows.
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Raises `quitting`, then destroys every object. Safe to call twice.
  void Shutdown();

  Event<> quitting;              // before the objects are destroyed on quit
  Event<bool> applicationPause;  // true when the app goes to the background
  Event<> lowMemory;             // the platform's low-memory notification

  // The platform says the app gained (true) or lost (false) the focus: another
  // window, the app switcher or a system dialog took the foreground. Changes
  // queue in order and are raised as applicationFocus in the next frame's input
  // phase, after the input hooks and before scene loads and HTTP answers; a
  // value equal to the last one queued or raised changes nothing. The app
  // starts focused.
  void SetApplicationFocus(bool hasFocus);
  bool applicationFocused() const { return focused_; }  // as last raised
  Event<bool> applicationFocus;

  // --- objects --------------------------------------------------------------
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // The same, placed at `siblingIndex` among the parent's children (clamped).
  GameObject* CreateObjectAt(std::string name, Transform* parent, int siblingIndex);
  // A root object in the loaded scene of `sceneHandle` (the persistent one
  // included), whichever scene is active or being built; it goes when that
  // scene is unloaded or replaced. nullptr, with an error naming the handle,
  // when no loaded scene has it (handles are never reused, so one of an
  // unloaded scene stays refused).
  GameObject* CreateObjectInScene(std::string name, int sceneHandle);
  // Marks for destruction at the end of the frame (children with it).
  void Destroy(GameObject* obj);
  void Destroy(Component* c);
  void DestroyImmediate(GameObject* obj);
  // Moves the object's root to the persistent scene, kept across single loads.
  void DontDestroyOnLoad(GameObject* obj);

  GameObject* Find(const std::string& name) const;  // active objects only
  GameObject* FindWithTag(const std::string& tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const auto& o : objects_) {
      if (o->destroyRequested_ || (!includeInactive && !o->activeInHierarchy())) continue;
      if (auto* c = o->GetComponent<T>()) return c;
    }
    return nullptr;
  }
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachObjectOfType<T>([&](T* c) { out.push_back(c); }, includeInactive);
    return out;
  }
  // The same walk without gathering: `visit(T*)` for each, in the same order.
  template <typename T, typename Visit>
  void ForEachObjectOfType(Visit&& visit, bool includeInactive = false) const {
    for (const auto& o : objects_) {
      if (o->destroyRequested_ || (!includeInactive && !o->activeInHierarchy())) continue;
      for (const auto& c : o->components())
        if (!c->isDestroyed())
          if (auto* t = dynamic_cast<T*>(c.get())) visit(t);
    }
  }
  std::size_t objectCount() const { return objects_.size(); }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

  // --- used by objects and components ----------------------------------------
  void OnComponentAttached(Component* c);
  void OnComponentEnabledChanged(Component* c, bool enabled);
  void OnActivationChanged(GameObject* obj, bool nowActive);
  void FlushDeferredAwake();
  std::uint64_t NextCreationIndex() { return ++lastCreationIndex_; }

 private:
  GameObject* AddObject(std::string name, int sceneHandle);
  void AdvanceClocks();
  void RaiseFocusChanges();
  void FinishAssetUnloads();
  void RunPhaseHooks(FramePhase phase);
  void StartPending();
  void RunUpdates(bool late);
  void DestroyMarked();
  void DestroyNow(GameObject* obj);
  void DestroyComponentNow(Component* c);
  void AwakeAndEnable(Component* c);
  void DisableComponent(Component* c);
  void SortUpdatables();

  void InstallServices(const EngineOptions& options);
  void UninstallServices();

  // Services first: objects may use them up to their destruction.
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<DataFolder> dataFolder_;
  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<ResourceFolder> resources_;
  std::unique_ptr<DeviceInfo> device_;
  std::unique_ptr<MemorySampler> memory_;
  std::unique_ptr<UrlOpener> urlOpener_;
  std::unique_ptr<Vibrator> vibrator_;
  std::unique_ptr<SecureStore> secureStore_;
  std::unique_ptr<Clock> ownedClock_;
  Clock* clock_;
  double startClock_ = 0;
  double lastClock_ = 0;
  FrameTimes times_;
  Random random_;
  AudioOptions audioOptions_;
  StartHooks hooks_;
  RoutineScheduler routines_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  // Destroyed after objects_ (and Shutdown empties that before any member goes).
  std::vector<std::unique_ptr<EngineModuleState>> moduleStates_;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> startBatch_, startWaiting_;  // StartPending's lists, kept for their storage
  std::vector<Component*> deferredAwake_;
  std::vector<Component*> updatables_;
  bool updatablesDirty_ = false;
  std::vector<GameObject*> doomedObjects_;
  std::vector<Component*> doomedComponents_;
  // A deque: adding a hook leaves the one that is running where it is.
  struct PhaseHook {
    FramePhase phase;
    PhaseHookId id;
    std::function<void()> run;
    bool removed = false;
  };
  void EraseRemovedHooks();
  std::deque<PhaseHook> phaseHooks_;
  PhaseHookId lastPhaseHookId_ = 0;
  int phaseHookWalks_ = 0;  // removed hooks are erased only outside every walk
  std::uint64_t lastCreationIndex_ = 0;
  struct AssetUnload {
    std::int64_t requestFrame;
    std::shared_ptr<AsyncOperation> op;
  };
  std::vector<AssetUnload> assetUnloads_;  // UnloadUnusedAssets, finished in a later async phase
  std::vector<bool> focusChanges_;  // queued by SetApplicationFocus, raised in the input phase
  bool focused_ = true;
  bool booted_ = false;
  bool quitRequested_ = false;
  bool shutDown_ = false;
  Engine* previousCurrent_ = nullptr;
};

}  // namespace engine
