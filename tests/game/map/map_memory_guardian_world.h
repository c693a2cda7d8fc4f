#pragma once
// The memory guardian in a fresh test world: a map object tagged "Map" (view,
// tile-set, cache) whose tiles never arrive unless a test points it at its
// loopback tile server, scripted memory samples, and probes for what a purge
// leaves behind (an emptied memory cache, an unloaded asset).

#include <memory>

#include "engine/base/log.h"
#include "engine/device/memory_sampler.h"
#include "engine/input/input.h"
#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_cache.h"
#include "engine/mapview/tile_manager.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "game/core/kemu_device_memory.h"
#include "game/map/kemu_tile_texture_optimizer.h"
#include "game/map/map_memory_guardian.h"
#include "tests/support/no_tile_fetcher.h"
#include "tests/support/test_world.h"
#include "tests/support/tile_server.h"

namespace kemu::test {

using Pressure = kemu::MapMemoryGuardian::Pressure;

// A sample in MB; the threshold defaults to 400.
struct Mem {
  long long pss = 300;
  long long avail = 4000;
  long long thr = 400;
  bool low = false;
  bool valid = true;
};

inline void ScriptMemory(engine::Engine& engine, const Mem& m) {
  engine::MemorySample s;
  s.valid = m.valid;
  s.pssKB = m.pss * 1024;
  s.availableKB = m.avail * 1024;
  s.thresholdKB = m.thr * 1024;
  s.systemLow = m.low;
  engine.memorySampler().Script(s);
}

struct GuardWorldOptions {
  bool withMap = true;
  bool optimizerActive = true;  // the optimizer on, at 1024 px with a queue of 5
  bool realTiles = false;       // tiles from the loopback server instead of never
};

class GuardWorld {
 public:
  static constexpr double kDt = 0.25;

  explicit GuardWorld(GuardWorldOptions o = {}) : options_(o) {
    Script({});
    if (o.optimizerActive) KemuTileTextureOptimizer::Activar(1024, 5, 6);
    if (o.withMap) AddMap();
    kemu::MapMemoryGuardian::Bootstrap();
    guardian = kemu::MapMemoryGuardian::Instance();
    world.Step(kDt);
  }

  engine::Engine& engine() { return world.engine(); }

  void AddMap() {
    map = engine().CreateObject("Map");
    map->SetTag("Map");
    cache = map->AddComponent<engine::TileCache>();
    cache->useStorageCache = false;
    view = map->AddComponent<engine::MapView>();
    view->providerUrl = server.urlTemplate();
    view->parentLevels = 2;
    if (!options_.realTiles) view->tileManager().SetFetcher(std::make_shared<NoTileFetcher>());
    tileSet = map->AddComponent<engine::TileSetControl>();
    tileSet->Resize(512, 512, 512, 512);
    view->SetZoom(16);
  }
  void DestroyMap() {
    engine().Destroy(map);
    map = nullptr;
    cache = nullptr;
    view = nullptr;
    tileSet = nullptr;
  }

  void Script(const Mem& m) { ScriptMemory(engine(), m); }

  double Now() const { return engine::Time::unscaledTime(); }
  // Steps frames until the unscaled time reaches `t`, calling `each` after every frame.
  template <typename Each>
  void StepTo(double t, Each each) {
    while (Now() < t - 1e-9) {
      world.Step(kDt);
      each();
    }
  }
  void StepTo(double t) {
    StepTo(t, [] {});
  }
  // One measurement from now.
  void Measure() { StepTo(Now() + guardian->checkInterval); }

  // Something for a purge to clear from the memory cache.
  void FillMemoryCache() { cache->Put(1, 16, 1, 1, "tile"); }
  bool MemoryCacheEmpty() const { return cache->memory().count() == 0; }

  // An asset nothing holds, which the next unload of unused assets forgets.
  void ArmAssetProbe() {
    (void)engine().resources().LoadText("KemuSfxSet");
    armedAssets_ = engine().resources().loadedCount();
  }
  bool AssetsUnloaded() { return engine().resources().loadedCount() < armedAssets_; }

  void Finger(bool down) {
    engine::Input& input = engine::Input::For(engine());
    input.touchscreenPresent = true;
    input.InjectTouch(1, down ? engine::TouchPhase::Began : engine::TouchPhase::Ended, {100, 100});
  }

  int GuardianLines(std::string_view needle) const { return log.countContaining(needle); }

  TileServer server;  // outlives the world, which cancels its downloads first
  engine::LogCapture log;
  TestWorld world;
  kemu::MapMemoryGuardian* guardian = nullptr;
  engine::GameObject* map = nullptr;
  engine::TileCache* cache = nullptr;
  engine::MapView* view = nullptr;
  engine::TileSetControl* tileSet = nullptr;

 private:
  GuardWorldOptions options_;
  std::size_t armedAssets_ = 0;
};

}  // namespace kemu::test
