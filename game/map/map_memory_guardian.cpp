// The guardian's life, its frame, binding, measuring and the reactions to
// pressure. The snapshot text and the overlay's figures are in
// map_memory_guardian_snapshot.cpp.

#include "game/map/map_memory_guardian.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/mapview/tile_manager.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "game/core/kemu_device_memory.h"
#include "game/core/scene_singleton.h"
#include "game/map/kemu_retencion_niveles_zoom.h"
#include "game/map/kemu_tile_texture_optimizer.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<MapMemoryGuardian>;
using Optimizer = KemuTileTextureOptimizer;
using Pressure = MapMemoryGuardian::Pressure;

constexpr double kBindInterval = 0.5;        // s between looks for a map while unbound
constexpr double kHardPurgeInterval = 10.0;  // s between hard purges, unless immediate
// How long Measure keeps answering Hard after a low-memory notification, whatever the samples say.
constexpr double kLowMemoryHardSeconds = 15.0;
constexpr int kSoftDoublings = 3;  // the soft wait stops growing at softCooldown x 8
// Caps in pixels on the side of new tiles, written to the optimizer's TopePorPresion at trim
// levels 1 and 2.
constexpr int kTileNivel1 = 768, kTileNivel2 = 512;

// Shared by the whole process, so the level can be read without a guardian and stays after one is
// destroyed, until the next ApplyPressure or ResetStatics.
Pressure& CurrentSlot() {
  static Pressure current = Pressure::None;
  return current;
}

void LogGuardian(const std::string& line) { KemuDeviceMemory::Log("[MapMemoryGuardian] " + line); }

// Seconds as the tunables are written ("12", "20", "0.5").
std::string Segundos(float s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(s));
  return buf;
}

}  // namespace

const char* MapMemoryGuardian::Nombre(Pressure p) {
  switch (p) {
    case Pressure::Soft:
      return "Soft";
    case Pressure::Hard:
      return "Hard";
    case Pressure::None:
      break;
  }
  return "None";
}

MapMemoryGuardian::Pressure MapMemoryGuardian::Current() { return CurrentSlot(); }
MapMemoryGuardian* MapMemoryGuardian::Instance() { return Singleton::Instance(); }
void MapMemoryGuardian::ResetStatics() { CurrentSlot() = Pressure::None; }

void MapMemoryGuardian::Bootstrap() {
  engine::Engine* e = engine::Engine::CurrentOrNull();
  // An existing guardian makes this a no-op, so repeated calls do not create a second one.
  if (!e || e->FindObjectOfType<MapMemoryGuardian>(true)) return;
  engine::GameObject* obj = e->CreateObject("MapMemoryGuardian");
  e->DontDestroyOnLoad(obj);
  obj->AddComponent<MapMemoryGuardian>();
}

// While a trim holds downloads at 1, a new count must not take effect at once: it is stored as the
// base that Restore applies later. True means the count was taken, false that nothing was stored.
bool MapMemoryGuardian::TomarDescargas(int descargas) {
  MapMemoryGuardian* g = Instance();
  // A trim left over from a map that is gone is cleared at the next bind, so
  // only the bound map's trim may take the count.
  if (!g || !g->enlazado() || g->nivelRecorte_ == 0) return false;
  g->baseMaxDownloads_ = descargas;
  return true;
}

// --- life ----------------------------------------------------------------------------------

void MapMemoryGuardian::Awake() {
  if (!Singleton::Claim(*this, SecondInstance::DestroysItself)) return;
  KemuDeviceMemory::StartForensics();
  engine::Engine& e = gameObject().engine();
  // Both handlers capture this, so OnDestroy has to unsubscribe them before the object goes away.
  lowMemoryListener_ = e.lowMemory.Subscribe([this] { OnLowMemory(); });
  pauseListener_ = e.applicationPause.Subscribe([this](bool paused) { OnApplicationPause(paused); });
  ConectarDiagnostico();
}

void MapMemoryGuardian::OnDestroy() {
  engine::Engine& e = gameObject().engine();
  if (lowMemoryListener_) e.lowMemory.Unsubscribe(lowMemoryListener_);
  if (pauseListener_) e.applicationPause.Unsubscribe(pauseListener_);
  lowMemoryListener_ = pauseListener_ = 0;
  Singleton::Release(*this);
}

void MapMemoryGuardian::Update() {
  const double now = engine::Time::unscaledTime();
  if (now - lastBreadcrumb_ >= breadcrumbInterval) {
    lastBreadcrumb_ = now;
    Breadcrumb();
  }
  // The reference reads null once the map is destroyed, which sends the guardian back to looking
  // for one. Until it binds, Update takes no measurements and the last pressure level stands.
  if (!map_.get()) {
    if (now - lastBind_ >= kBindInterval) {
      lastBind_ = now;
      TryBindMap();
    }
    return;
  }
  if (now - lastCheck_ >= checkInterval) {
    lastCheck_ = now;
    ApplyPressure(Measure(), false);
  }
  // The clean-up is costly; with a finger down it waits for the first frame without one.
  if (now - lastIdleCleanup_ >= idleCleanupInterval && !Interacting()) {
    // The time moves only when the clean-up runs, so one held back by a finger stays due and is
    // not put off by a whole interval.
    lastIdleCleanup_ = now;
    gameObject().engine().UnloadUnusedAssets();
  }
}

void MapMemoryGuardian::TryBindMap() {
  engine::GameObject* obj = gameObject().engine().FindWithTag("Map");
  if (!obj) return;
  auto* view = obj->GetComponent<engine::MapView>();
  if (!view) return;
  map_.Reset(view);
  tileSetControl_.Reset(obj->GetComponent<engine::TileSetControl>());
  tileCache_.Reset(obj->GetComponent<engine::TileCache>());
  // A new map brings its own settings and its set-up applies them again; a
  // trim of the previous map must not carry over to its tiles.
  nivelRecorte_ = 0;
  calmSince_ = -1;
  Optimizer::TopePorPresion = 0;
  // An active optimizer compresses tiles itself.
  if (auto* tileSet = tileSetControl_.get()) tileSet->compressTextures = !Optimizer::Activo();
  LogGuardian("Guardian enlazado al mapa. " + Snapshot());
}

// --- measuring and reacting --------------------------------------------------------------------

MapMemoryGuardian::Pressure MapMemoryGuardian::Measure() const {
  // The forced window comes before the sample, so a healthy reading just after a low-memory
  // notification cannot lower the level.
  if (engine::Time::unscaledTime() < forceHardUntil_) return Pressure::Hard;
  const KemuDeviceMemory::MemSample s = KemuDeviceMemory::Sample();
  // A failed reading counts as no pressure, so it never starts a purge.
  if (!s.valid) return Pressure::None;
  const double pss = static_cast<double>(s.pssMB);
  const double avail = static_cast<double>(s.availMB);
  const double thr = static_cast<double>(s.thresholdMB);
  // With a threshold of 200 MB, less than 260 MB available is Hard and less than 400 MB is Soft. A
  // process above its soft limit is Soft only while 800 MB or less is available, but above its
  // hard limit it is Hard however much is free.
  if (s.systemLow || thr * 1.3 > avail || pss > KemuDeviceMemory::HardLimitMB()) return Pressure::Hard;
  if (avail < 2 * thr || (pss > KemuDeviceMemory::SoftLimitMB() && !(avail > 4 * thr))) return Pressure::Soft;
  return Pressure::None;
}

// The old level is read before the new one is stored, so the reactions can log a change of level
// once and not at every check.
void MapMemoryGuardian::ApplyPressure(Pressure p, bool immediate) {
  const Pressure previous = CurrentSlot();
  CurrentSlot() = p;
  switch (p) {
    case Pressure::Soft:
      ReaccionSoft(previous, immediate);
      break;
    case Pressure::Hard:
      ReaccionHard(previous, immediate);
      break;
    case Pressure::None:
      ReaccionSana();
      break;
  }
}

void MapMemoryGuardian::ReaccionSoft(Pressure previous, bool immediate) {
  const double now = engine::Time::unscaledTime();
  calmSince_ = -1;
  // The wait doubles with each soft purge done in the streak. With a cooldown of 10 s the waits
  // are 10, 20, 40 and then 80 s; the cap also keeps the shift small.
  const double wait = softCooldown * static_cast<double>(1 << std::min(softStreak_, kSoftDoublings));
  if (!immediate && now - lastSoft_ < wait) return;
  lastSoft_ = now;
  if (previous != Pressure::Soft) LogGuardian("Presion SOFT -> purga de tiles/cache. " + Snapshot());
  // Unloading assets is the costly part, so only the first purge of a streak does it, and only
  // with no finger down. The retained zoom levels are kept for Hard.
  PurgeTiles(softStreak_ == 0 && !Interacting(), true, false);
  // Counts purges, not checks: a check that returned early above does not lengthen the wait.
  ++softStreak_;
}

void MapMemoryGuardian::ReaccionHard(Pressure previous, bool immediate) {
  const double now = engine::Time::unscaledTime();
  calmSince_ = -1;
  if (previous != Pressure::Hard) LogGuardian("Presion HARD -> purga fuerte + recorte temporal. " + Snapshot());
  // Runs at every hard check, outside the purge interval below, because the step to level 2
  // depends on elapsed time and not on purges.
  Escalar();
  if (immediate || now - lastHardPurge_ >= kHardPurgeInterval) {
    lastHardPurge_ = now;
    PurgeTiles(true, true, true);
  }
  // A soft phase that follows waits its cooldown from here.
  lastSoft_ = now;
}

// A trim is undone only after unbroken calm. With calmSecondsToRestore at 20, calm from second
// 100, Soft at 112 and calm again at 115 restore at the first check from 135 on, since Soft and
// Hard both set calmSince_ back to -1.
void MapMemoryGuardian::ReaccionSana() {
  softStreak_ = 0;
  if (nivelRecorte_ == 0) return;
  const double now = engine::Time::unscaledTime();
  if (calmSince_ < 0) calmSince_ = now;
  if (now - calmSince_ >= calmSecondsToRestore) Restore();
}

// --- trimming --------------------------------------------------------------------------------------

void MapMemoryGuardian::Escalar() {
  engine::MapView* view = map_.get();
  if (!view) return;
  const double now = engine::Time::unscaledTime();
  if (nivelRecorte_ == 0) {
    // The bases are saved only on leaving level 0, before anything is overwritten. Saving them
    // again during a trim would record the trimmed values, such as 1 download, and Restore would
    // make those permanent.
    baseParentLevels_ = view->parentLevels;
    baseMaxDownloads_ = engine::TileManager::maxConcurrentDownloads();
    engine::TileCache* cache = tileCache_.get();
    baseUseMemoryCache_ = cache && cache->useMemoryCache();
    baseColaTiles_ = Optimizer::MaxPendientes;
    nivelRecorte_ = 1;
    nivel1Desde_ = now;
    engine::TileManager::SetMaxConcurrentDownloads(1);
    if (cache) cache->SetUseMemoryCache(false);
    Optimizer::TopePorPresion = kTileNivel1;
    Optimizer::MaxPendientes = 1;
    LogGuardian("Recorte NIVEL 1: descargas " + std::to_string(baseMaxDownloads_) +
                "->1, cache memoria off, cola " + std::to_string(baseColaTiles_) + "->1, tiles nuevos a " +
                std::to_string(kTileNivel1) + "px");
  } else if (nivelRecorte_ == 1 && now - nivel1Desde_ >= segundosParaEscalar) {
    // Level 2 keeps the limits of level 1 and adds to them. There is no further level, so later
    // calls change nothing until Restore or a new bind sets the level to 0.
    nivelRecorte_ = 2;
    view->parentLevels = 0;
    Optimizer::TopePorPresion = kTileNivel2;
    LogGuardian("Recorte NIVEL 2: presion HARD sostenida " + Segundos(segundosParaEscalar) + "s -> parentLevels " +
                std::to_string(baseParentLevels_) + "->0, tiles nuevos a " + std::to_string(kTileNivel2) + "px");
  }
}

void MapMemoryGuardian::Restore() {
  if (nivelRecorte_ == 0) return;
  const int nivel = nivelRecorte_;
  nivelRecorte_ = 0;
  calmSince_ = -1;
  if (auto* view = map_.get()) view->parentLevels = baseParentLevels_;
  engine::TileManager::SetMaxConcurrentDownloads(baseMaxDownloads_);
  if (auto* cache = tileCache_.get()) cache->SetUseMemoryCache(baseUseMemoryCache_);
  Optimizer::TopePorPresion = 0;
  if (baseColaTiles_ > 0) Optimizer::MaxPendientes = baseColaTiles_;
  LogGuardian("Memoria sana " + Segundos(calmSecondsToRestore) + "s -> recorte nivel " + std::to_string(nivel) +
              " restaurado (tiles nuevos vuelven a " + std::to_string(Optimizer::ResolucionObjetivo()) + "px).");
}

// --- purging ---------------------------------------------------------------------------------------

void MapMemoryGuardian::PurgeTiles(bool unloadAssets, bool clearMemoryCache, bool soltarRetencion) {
  engine::MapView* view = map_.get();
  if (!view) return;
  if (soltarRetencion) {
    // Comes before the unloading below, so that tiles it lets go of can leave in the same pass.
    if (KemuRetencionNivelesZoom* retencion = KemuRetencionNivelesZoom::Instance()) retencion->SoltarTodo();
  }
  // A failure here is logged and does not stop the cache and asset steps that follow.
  try {
    view->tileManager().UnloadUnusedTiles();
  } catch (const std::exception& ex) {
    engine::Log::Warning(std::string("[MapMemoryGuardian] UnloadUnusedTiles: ") + ex.what());
  }
  if (clearMemoryCache) {
    if (auto* cache = tileCache_.get()) {
      try {
        cache->ClearMemoryCache();
      } catch (...) {
        // Only memory the cache would have given back anyway; the purge goes on.
      }
    }
  }
  // Last, so that assets whose final references went with the tiles and the cache can be freed
  // too.
  if (unloadAssets) gameObject().engine().UnloadUnusedAssets();
}

// --- the engine's notifications and the player ------------------------------------------------

void MapMemoryGuardian::OnLowMemory() {
  LogGuardian("Engine.lowMemory recibido -> purga fuerte");
  // Set before reacting, so the regular checks that follow keep the level at Hard for the window.
  // Another notification starts the window afresh.
  forceHardUntil_ = engine::Time::unscaledTime() + kLowMemoryHardSeconds;
  // Immediate skips the interval between hard purges. With no map bound the level still becomes
  // Hard, but trimming and purging return at once.
  ApplyPressure(Pressure::Hard, true);
}

void MapMemoryGuardian::OnApplicationPause(bool paused) {
  KemuDeviceMemory::NotifyPause(paused);
  // Going to the background drops unused tiles and the memory cache, but leaves out the asset
  // unload and keeps the retained levels. Resuming purges nothing.
  if (paused && map_.get()) PurgeTiles(false, true, false);
}

bool MapMemoryGuardian::Interacting() const {
  const engine::Input& input = engine::Input::For(gameObject().engine());
  // Touch slots are read only when there is a touchscreen; otherwise a held left or right mouse
  // button counts as a finger.
  if (input.hasTouchscreen() && input.pressedTouchSlotCount() > 0) return true;
  return input.GetMouseButton(engine::MouseButton::Left) || input.GetMouseButton(engine::MouseButton::Right);
}

}  // namespace kemu
