#pragma once
// Watches process and system memory while a map is open and reacts in
// measured steps. Soft pressure purges unused tiles and the in-memory tile
// cache, each purge of a streak waiting twice as long as the last (8, 16, 32,
// then 64 s). Hard pressure purges harder and trims how the map loads:
//
//   level 0 --hard--> level 1 (1 download, no memory cache, queue 1, new tiles 768 px)
//   level 1 --hard for 12 s--> level 2 (no parent-level tiles, new tiles 512 px)
//   level 1|2 --20 s of healthy memory--> level 0 (everything put back)
//   any level --a new map is bound--> level 0
//
// It also reacts at once to the engine's low-memory notification (hard for
// the next 15 s), purges when the app goes to the background, unloads
// orphaned assets every 60 s while no finger or mouse button is down, and
// writes a "MEM" breadcrumb to the forensic log every 8 s. One persistent
// object, made after the first scene has loaded; it starts the forensic
// session and binds itself to whichever map scene is open.

#include <string>

#include "engine/base/event.h"
#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_cache.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace kemu {

class MapMemoryGuardian : public engine::Component {
 public:
  enum class Pressure : int { None = 0, Soft = 1, Hard = 2 };
  static const char* Nombre(Pressure p);  // "None", "Soft", "Hard"

  float checkInterval = 2;          // s between measurements
  float softCooldown = 8;           // s between soft purges, doubled per purge of a streak (up to x8)
  float calmSecondsToRestore = 20;  // s of healthy memory before a trim is put back
  float segundosParaEscalar = 12;   // s of hard pressure at level 1 before level 2
  float breadcrumbInterval = 8;     // s between "MEM" breadcrumbs
  float idleCleanupInterval = 60;   // s between unloads of orphaned assets, only with nothing pressed

  // The last measured or forced pressure; the diagnostics overlay shows it.
  static Pressure Current();
  static bool UnderPressure() { return Current() != Pressure::None; }
  // The live guardian, or nullptr.
  static MapMemoryGuardian* Instance();

  // After-load start hook: makes the persistent guardian unless one exists.
  static void Bootstrap();

  // Purges the bound map's unused tiles (nothing without a map); the short
  // form keeps the zoom retention's pins.
  void PurgeTiles(bool unloadAssets, bool clearMemoryCache) { PurgeTiles(unloadAssets, clearMemoryCache, false); }
  void PurgeTiles(bool unloadAssets, bool clearMemoryCache, bool soltarRetencion);

  // The map set-up's download count on readiness. While a trim holds, the
  // guardian records it as the count to put back and answers true: the
  // caller leaves the tile manager's count alone. False otherwise (no
  // guardian, no map bound, or level 0).
  static bool TomarDescargas(int descargas);

  // The one-line memory snapshot: "pss=...MB avail=...MB thr=...MB alloc=...MB
  // gfx=...MB tiles=... dl=... zoom=... tier=... pres=... recorte=... tile=...px".
  std::string Snapshot() const;

  // --- read by tests and the overlay ---------------------------------------------------------
  int nivelRecorte() const { return nivelRecorte_; }
  bool enlazado() const { return map_.get() != nullptr; }

  // Start-hook reset of Current (a fresh process measures None).
  static void ResetStatics();

  int executionOrder() const override { return 1000; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void TryBindMap();
  Pressure Measure() const;
  void ApplyPressure(Pressure p, bool immediate);
  void ReaccionSoft(Pressure previous, bool immediate);
  void ReaccionHard(Pressure previous, bool immediate);
  void ReaccionSana();
  void Escalar();
  void Restore();
  void Breadcrumb();
  bool Interacting() const;
  void OnLowMemory();
  void OnApplicationPause(bool paused);
  void ConectarDiagnostico();

  engine::Ref<engine::MapView> map_;
  engine::Ref<engine::TileSetControl> tileSetControl_;
  engine::Ref<engine::TileCache> tileCache_;
  double lastBind_ = 0, lastCheck_ = 0, lastSoft_ = 0, lastBreadcrumb_ = 0, lastIdleCleanup_ = 0;  // unscaled s
  double calmSince_ = -1;  // unscaled s; -1 when not counting
  double forceHardUntil_ = 0;
  int softStreak_ = 0;
  double lastHardPurge_ = 0;
  int nivelRecorte_ = 0;
  double nivel1Desde_ = 0;
  int baseParentLevels_ = 0, baseMaxDownloads_ = 0, baseColaTiles_ = 0;
  bool baseUseMemoryCache_ = false;
  engine::ListenerId lowMemoryListener_ = 0;
  engine::ListenerId pauseListener_ = 0;
};

}  // namespace kemu
