// The map memory guardian: measuring, the soft and hard reactions, the trim
// and its restore, binding, the engine's notifications and the idle clean-up.

#include "game/map/map_memory_guardian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/allocator_counters.h"
#include "engine/render/texture.h"
#include "engine/render/texture_memory.h"
#include "game/core/kemu_diagnostico_pantalla.h"
#include "game/map/kemu_retencion_niveles_zoom.h"
#include "tests/game/map/map_memory_guardian_world.h"

namespace kemu::test {
namespace {

using kemu::MapMemoryGuardian;
using Opt = kemu::KemuTileTextureOptimizer;

// Both rely on the default threshold of 400 MB: 700 is under 2 x 400 = 800 but not under 1.3 x 400
// = 520, so it reads Soft, while 500 is under 520 and reads Hard.
constexpr Mem kSoft{.avail = 700};
constexpr Mem kHard{.avail = 500};

// Hard pressure from t = 20 (past the first 10 s, so its first reaction
// purges) until level 2, which comes at 34.
void DriveToLevel2(GuardWorld& w) {
  w.StepTo(20);
  // The measurement at 20 has already been made, so the first hard one comes at 22 and brings
  // level 1; level 2 needs 12 s more of it.
  w.Script(kHard);
  w.StepTo(34);
  // A fatal assertion in a helper returns from the helper only; the calling test goes on.
  ASSERT_EQ(w.guardian->nivelRecorte(), 2);
}

TEST(MapMemoryGuardianTest, MeasuresPressureFromTheSample) {
  GuardWorld w;
  // The limits belong to the device, so the cases are built from them: one MB above is the
  // smallest value that counts as over.
  const long long soft = KemuDeviceMemory::SoftLimitMB();
  const long long hard = KemuDeviceMemory::HardLimitMB();
  struct Case {
    const char* name;
    Mem mem;
    Pressure expected;
  };
  // The threshold is 400 where a case sets none, so the borders are 520, 800 and 1600 MB. The
  // comparisons are strict: exactly 520 is no longer Hard and exactly 800 no longer Soft. A
  // process size above soft counts only while available memory is not above 1600, so 900 reads
  // Soft and 1700 None. With threshold 0 that border is 0 and 3000 lies above it, while the hard
  // limit applies whatever is available. An invalid sample reads None even with the low flag set.
  const Case cases[] = {
      {"thr x 1.3 above avail", {.avail = 500}, Pressure::Hard},
      {"thr x 1.3 equal to avail", {.avail = 520}, Pressure::Soft},
      {"avail below 2 x thr", {.avail = 700}, Pressure::Soft},
      {"avail at 2 x thr", {.avail = 800}, Pressure::None},
      {"pss above soft, avail not above 4 x thr", {.pss = soft + 1, .avail = 900}, Pressure::Soft},
      {"pss above soft, avail above 4 x thr", {.pss = soft + 1, .avail = 1700}, Pressure::None},
      {"pss above hard", {.pss = hard + 1, .avail = 1700}, Pressure::Hard},
      {"the system's low flag", {.avail = 4000, .low = true}, Pressure::Hard},
      {"invalid sample", {.avail = 100, .low = true, .valid = false}, Pressure::None},
      {"thr 0, pss above soft", {.pss = soft + 1, .avail = 3000, .thr = 0}, Pressure::None},
      {"thr 0, pss above hard", {.pss = hard + 1, .avail = 3000, .thr = 0}, Pressure::Hard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.Script(c.mem);
    w.Measure();
    EXPECT_EQ(MapMemoryGuardian::Current(), c.expected);
  }
  // For 15 s after the engine's low-memory notification every measurement reads Hard.
  w.Script({});
  w.engine().lowMemory.Invoke();
  const double notified = w.Now();
  // Measurements come every 2 s, so the last one before 14.5 s still falls inside the 15 s window,
  // and by 17 s one has been made outside it.
  w.StepTo(notified + 14.5);
  EXPECT_EQ(MapMemoryGuardian::Current(), Pressure::Hard);
  w.StepTo(notified + 17);
  EXPECT_EQ(MapMemoryGuardian::Current(), Pressure::None);
}

// Purges are seen as the memory cache emptying, asset unloads as an
// unheld asset being forgotten (a frame after the request).
TEST(MapMemoryGuardianTest, PersistingSoftPressurePurgesAtWideningIntervals) {
  for (const bool finger : {false, true}) {
    SCOPED_TRACE(finger ? "finger down" : "nothing pressed");
    GuardWorld w;
    // Pushes the idle clean-up out of the test's reach, because it also unloads assets and would
    // show up in the probe.
    w.guardian->idleCleanupInterval = 1e6f;
    if (finger) w.Finger(true);
    w.StepTo(9);
    w.Script(kSoft);  // first measured at 10, more than 8 s after the start
    w.FillMemoryCache();
    w.ArmAssetProbe();
    std::vector<double> purges, unloads;
    // The callback runs after each frame and sets the cache and the probe up again once they fire,
    // so that the next purge or unload can be seen too. Stopping at 252 takes in the purge at 250
    // and ends well before the next, due at 314.
    w.StepTo(252, [&] {
      if (w.MemoryCacheEmpty()) purges.push_back(w.Now()), w.FillMemoryCache();
      if (w.AssetsUnloaded()) unloads.push_back(w.Now()), w.ArmAssetProbe();
    });
    // At once, then after waits of 16, 32 and 64 s, and every 64 s from then on.
    EXPECT_EQ(purges, (std::vector<double>{10, 26, 58, 122, 186, 250}));
    // The purge at 10 asks for the unload and the asset is gone one frame of 0.25 s later.
    EXPECT_EQ(unloads, finger ? std::vector<double>{} : std::vector<double>{10.25})
        << "only the first purge of a streak unloads assets, and never under a finger";
    // Six purges, one line: the message marks the start of the streak.
    EXPECT_EQ(w.GuardianLines("[MapMemoryGuardian] Presion SOFT -> purga de tiles/cache. pss=300MB"), 1);
    EXPECT_EQ(w.guardian->nivelRecorte(), 0) << "soft pressure trims nothing";
  }
}

TEST(MapMemoryGuardianTest, SustainedHardPressureTrimsInTwoLevelsAndPurgesAtMostEvery10s) {
  GuardWorld w;
  w.guardian->idleCleanupInterval = 1e6f;
  // A known count to trim from; it appears as 3->1 in the level 1 message.
  engine::TileManager::SetMaxConcurrentDownloads(3);
  w.StepTo(20);
  w.Script(kHard);
  w.ArmAssetProbe();
  std::vector<std::pair<double, int>> levels;
  std::vector<double> unloads;
  // Adds an entry only when the level differs from the last one seen, so each entry holds the
  // first frame at that level. The opening entry is just the first recorded frame, 20.25.
  const auto record = [&] {
    if (levels.empty() || levels.back().second != w.guardian->nivelRecorte())
      levels.emplace_back(w.Now(), w.guardian->nivelRecorte());
    if (w.AssetsUnloaded()) unloads.push_back(w.Now()), w.ArmAssetProbe();
  };
  w.StepTo(22, record);
  EXPECT_EQ(w.guardian->nivelRecorte(), 1) << "level 1 at the first hard measurement";
  EXPECT_EQ(engine::TileManager::maxConcurrentDownloads(), 1);
  EXPECT_FALSE(w.cache->useMemoryCache());
  EXPECT_EQ(Opt::TopePorPresion, 768);
  EXPECT_EQ(Opt::MaxPendientes, 1);
  EXPECT_EQ(w.view->parentLevels, 2) << "parent tiles stay at level 1";
  EXPECT_TRUE(w.log.contains("[MapMemoryGuardian] Presion HARD -> purga fuerte + recorte temporal. pss=300MB "
                             "avail=500MB thr=400MB"));
  EXPECT_TRUE(w.log.contains(
      "[MapMemoryGuardian] Recorte NIVEL 1: descargas 3->1, cache memoria off, cola 5->1, tiles nuevos a 768px"));
  w.StepTo(50, record);
  // Hard pressure is first measured at 22, and 12 s later, at 34, it counts as sustained.
  EXPECT_EQ(levels, (std::vector<std::pair<double, int>>{{20.25, 0}, {22, 1}, {34, 2}}));
  // Purges at 22, 32 and 42, each seen one frame later. The next would come at 52, after the end
  // at 50.
  EXPECT_EQ(unloads, (std::vector<double>{22.25, 32.25, 42.25}));
  EXPECT_EQ(w.view->parentLevels, 0);
  EXPECT_EQ(Opt::TopePorPresion, 512);
  EXPECT_TRUE(w.log.contains(
      "[MapMemoryGuardian] Recorte NIVEL 2: presion HARD sostenida 12s -> parentLevels 2->0, tiles nuevos a 512px"));
  EXPECT_EQ(w.GuardianLines("Presion HARD"), 1) << "logged when hard pressure begins, not at every measurement";
  EXPECT_EQ(w.GuardianLines("Recorte NIVEL"), 2);
  // The snapshot gives the tile size as normal and trimmed, 1024->512, while a cap is in force.
  EXPECT_NE(w.guardian->Snapshot().find(" pres=Hard recorte=2 tile=1024->512px"), std::string::npos);
}

// A tile the retention pins after the view zoomed away from its level stays
// through a soft purge; a hard purge releases the pins first, so it goes.
TEST(MapMemoryGuardianTest, OnlyAHardPurgeReleasesTheZoomRetention) {
  struct Case {
    const char* name;
    Mem mem;
    bool released;
  };
  for (const Case& c : {Case{"soft", kSoft, false}, Case{"hard", kHard, true}}) {
    SCOPED_TRACE(c.name);
    GuardWorld w;
    auto* retencion = w.map->AddComponent<kemu::KemuRetencionNivelesZoom>();
    // Levels 14 to 16 are retained, so tiles of level 16 stay pinned when the view goes to 15.
    retencion->zoomMin = 14;
    retencion->zoomMax = 16;
    w.StepTo(5);
    const engine::MapTile* pinned = nullptr;
    for (const auto& t : w.view->tileManager().tiles())
      if (t->zoom() == 16 && t->IsBlockedBy(retencion)) pinned = t.get();
    ASSERT_NE(pinned, nullptr);
    // The coordinates are copied because a purge may destroy the tile; from here on it is looked
    // up by key and the pointer is left alone.
    const int x = pinned->x(), y = pinned->y();
    w.view->SetZoom(15);  // its level is no longer wanted, but it is still near the view
    w.StepTo(19);
    // Shows that the tile outlives the zoom change by itself, so its later absence can only come
    // from the purge.
    ASSERT_NE(w.view->tileManager().Find(16, x, y), nullptr);
    w.Script(c.mem);
    w.StepTo(20.25);  // the purge at 20
    EXPECT_EQ(w.view->tileManager().Find(16, x, y) == nullptr, c.released);
  }
}

TEST(MapMemoryGuardianTest, TwentySecondsOfCalmRestoreWhatTheTrimTook) {
  GuardWorld w;
  engine::TileManager::SetMaxConcurrentDownloads(3);
  DriveToLevel2(w);
  // The helper stops at 34, just after a hard measurement, so the next one, at 36, is the first
  // calm one.
  w.Script({});  // calm from the measurement at 36
  w.StepTo(55);
  w.Script(kSoft);  // one soft measurement at 56, 20 s after the calm began
  w.StepTo(57);
  EXPECT_EQ(w.guardian->nivelRecorte(), 2) << "a soft measurement starts the calm over";
  w.Script({});  // calm again from 58
  // One frame before 20 s of calm are complete, counted from 58; the next frame, at 78, restores.
  // Had the soft reading at 56 been ignored, the restore would have come long before.
  w.StepTo(77.75);
  EXPECT_EQ(w.guardian->nivelRecorte(), 2);
  w.StepTo(78);
  EXPECT_EQ(w.guardian->nivelRecorte(), 0);
  EXPECT_EQ(w.view->parentLevels, 2);
  // Three is the count set before the trim, so the restore puts back what it found, across both
  // levels in one go.
  EXPECT_EQ(engine::TileManager::maxConcurrentDownloads(), 3);
  EXPECT_TRUE(w.cache->useMemoryCache());
  EXPECT_EQ(Opt::MaxPendientes, 5);
  EXPECT_EQ(Opt::TopePorPresion, 0);
  EXPECT_TRUE(
      w.log.contains("[MapMemoryGuardian] Memoria sana 20s -> recorte nivel 2 restaurado (tiles nuevos vuelven a "
                     "1024px)."));
}

TEST(MapMemoryGuardianTest, BindingLeavesCompressionToAnActiveOptimizer) {
  for (const bool active : {true, false}) {
    SCOPED_TRACE(active ? "optimizer active" : "optimizer off");
    GuardWorld w({.optimizerActive = active});
    w.tileSet->compressTextures = active;  // the opposite of what binding sets
    w.StepTo(0.5);
    ASSERT_TRUE(w.guardian->enlazado());
    // With an active optimizer the flag goes from true to false, without one from false to true.
    // Starting from the opposite value makes the check fail if binding writes nothing.
    EXPECT_EQ(w.tileSet->compressTextures, !active);
    EXPECT_EQ(w.GuardianLines("[MapMemoryGuardian] Guardian enlazado al mapa. pss=300MB"), 1);
  }
}

TEST(MapMemoryGuardianTest, ANewMapBindsUntrimmedWhileCurrentKeepsItsValue) {
  GuardWorld w;
  DriveToLevel2(w);
  w.DestroyMap();
  w.Script({});
  // The sample is healthy from here on, so a guardian that still measured without a map would turn
  // Current to None by 36.
  w.StepTo(40);
  EXPECT_FALSE(w.guardian->enlazado());
  EXPECT_EQ(MapMemoryGuardian::Current(), Pressure::Hard) << "nothing is measured without a map";
  w.AddMap();
  w.StepTo(40.5);
  ASSERT_TRUE(w.guardian->enlazado());
  // The level 2 trim of the destroyed map must not carry over to the new one, although Current
  // still held Hard just before it was added.
  EXPECT_EQ(w.guardian->nivelRecorte(), 0);
  EXPECT_EQ(Opt::TopePorPresion, 0) << "new tiles at full resolution";
  EXPECT_EQ(w.GuardianLines("Guardian enlazado al mapa."), 2);
}

TEST(MapMemoryGuardianTest, LowMemoryWithoutAMapIsLoggedAndTrimsTheNextMap) {
  GuardWorld w({.withMap = false});
  engine::TileManager::SetMaxConcurrentDownloads(3);
  // The handler reacts at once, without a frame or a measurement in between.
  w.engine().lowMemory.Invoke();
  EXPECT_EQ(MapMemoryGuardian::Current(), Pressure::Hard);
  EXPECT_EQ(w.log.count(engine::LogLevel::Info, "recibido -> purga fuerte"), 1);
  // Minus one stands for tile, download and zoom figures that have no map to come from.
  EXPECT_TRUE(w.log.contains("tiles=-1 dl=-1 zoom=-1"));
  EXPECT_EQ(w.guardian->nivelRecorte(), 0) << "nothing to trim without a map";
  EXPECT_EQ(engine::TileManager::maxConcurrentDownloads(), 3);
  EXPECT_EQ(Opt::TopePorPresion, 0);
  w.StepTo(5);
  w.AddMap();
  // The measurement at 6 is the first with the new map and lies 6 s after the notification, so the
  // healthy sample still reads Hard and level 1 is applied.
  w.StepTo(6);
  EXPECT_EQ(w.guardian->nivelRecorte(), 1) << "within 15 s of the notification a healthy sample reads Hard";
  EXPECT_EQ(engine::TileManager::maxConcurrentDownloads(), 1);
}

TEST(MapMemoryGuardianTest, GoingToTheBackgroundClearsTheMemoryCacheOnly) {
  GuardWorld w;
  w.StepTo(1);
  w.FillMemoryCache();
  w.ArmAssetProbe();
  w.engine().applicationPause.Invoke(true);
  EXPECT_TRUE(w.MemoryCacheEmpty());
  EXPECT_EQ(test::ReadFile(KemuDeviceMemory::StatePath()), "BACKGROUND");
  // An unload shows one frame after it is requested, so checking at once would miss it.
  w.world.StepFrames(2, GuardWorld::kDt);
  EXPECT_FALSE(w.AssetsUnloaded());
  // Filled again so that a purge on return would leave a visible trace.
  w.FillMemoryCache();
  w.engine().applicationPause.Invoke(false);
  EXPECT_FALSE(w.MemoryCacheEmpty()) << "coming back purges nothing";
  EXPECT_EQ(test::ReadFile(KemuDeviceMemory::StatePath()), "RUNNING");
}

TEST(MapMemoryGuardianTest, AFingerHeldForTwoMinutesDelaysTheIdleCleanUpUntilLifted) {
  GuardWorld w;
  w.ArmAssetProbe();
  std::vector<double> unloads;
  // Notes each unload and arms the probe again, as it reports a single asset being forgotten.
  const auto record = [&] {
    if (w.AssetsUnloaded()) unloads.push_back(w.Now()), w.ArmAssetProbe();
  };
  w.StepTo(30, record);
  w.Finger(true);
  // The clean-up falls due during these two minutes and has to wait, since no unload may happen
  // under a finger.
  w.StepTo(150, record);
  w.Finger(false);
  // The next interval of 60 s runs from the delayed clean-up and not from the missed time: asked
  // at 210.25, seen at 210.5. Ending at 215 leaves room for no third one.
  w.StepTo(215, record);
  // Asked in the frame the finger is seen lifted (150.25), done in the next.
  EXPECT_EQ(unloads, (std::vector<double>{150.5, 210.5}));
}

TEST(MapMemoryGuardianTest, SnapshotAndBreadcrumbs) {
  GuardWorld w;
  w.StepTo(0.5);
  w.Script({.pss = 612, .avail = 1830, .thr = 216});
  // No frame passes between the script and this call, so the snapshot must read the sample itself
  // and not repeat the last measurement.
  const std::string with = w.guardian->Snapshot();
  // A find from the end limited to position 0 tests for a prefix. The heap and graphics figures in
  // the middle vary from run to run, so only the head and the tail are compared in full.
  EXPECT_EQ(with.rfind("pss=612MB avail=1830MB thr=216MB alloc=", 0), 0U) << with;
  const std::string tail = " tiles=" + std::to_string(w.view->tileManager().tiles().size()) +
                           " dl=" + std::to_string(w.view->tileManager().PendingCount()) + " zoom=16.0 tier=" +
                           KemuDeviceTierName(KemuDeviceMemory::Tier()) + " pres=None recorte=0 tile=1024px";
  EXPECT_NE(with.find("MB gfx="), std::string::npos) << with;
  EXPECT_EQ(with.substr(with.size() - tail.size()), tail) << with;
  // Without this the tail could match on a view that has no tiles at all.
  EXPECT_GT(w.view->tileManager().tiles().size(), 0U);

  w.Script({.valid = false});
  EXPECT_EQ(w.guardian->Snapshot().rfind("pss=n/aMB avail=n/aMB thr=n/aMB alloc=", 0), 0U);
  // A breadcrumb every 8 s, with a map and without one.
  w.StepTo(16);
  // Breadcrumbs at 8 and 16 s; the next, at 24, is written after the map is gone.
  EXPECT_EQ(w.log.countContaining(" MEM pss=n/aMB"), 2);
  w.DestroyMap();
  w.StepTo(24);
  EXPECT_EQ(w.log.countContaining(" MEM pss=n/aMB"), 3);
  EXPECT_NE(w.guardian->Snapshot().find(" tiles=-1 dl=-1 zoom=-1 "), std::string::npos);
}

// The whole MB after `label` in the overlay's text, or -1.
long long FigureAfter(const std::string& text, const std::string& label) {
  // Takes the first occurrence of the label, so a label that appears more than once needs a text
  // cut to start at the right place.
  const std::size_t at = text.find(label);
  // The conversion stops at the first character that is no digit, so a unit after the number does
  // no harm. A label with no number behind it gives 0, not -1.
  return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + label.size());
}

TEST(MapMemoryGuardianTest, TheOverlayShowsTheGuardiansFiguresAndPressure) {
  GuardWorld w;
  // 2048 x 2048 texels of 4 bytes are 16 MB. The pointer keeps the texture alive to the end, so it
  // is counted in the live bytes read below.
  const auto texture = std::make_shared<engine::Texture2D>(2048, 2048);  // 16 MB of texels
  KemuDiagnosticoPantalla::Configurar(true);
  w.StepTo(20);
  w.Script(kHard);
  // Hard is first measured at 22; the extra half second gives the overlay time to refresh its
  // text.
  w.StepTo(22.5);
  const std::string vivo = KemuDiagnosticoPantalla::Instancia()->vivo;
  EXPECT_NE(vivo.find("presion=Hard"), std::string::npos) << vivo;
  constexpr std::int64_t kMB = 1048576;
  const engine::AllocatorCounters heap = engine::ReadAllocatorCounters();
  // The heap moves a little between the overlay's reading and this one.
  EXPECT_NEAR(FigureAfter(vivo, "motor="), heap.allocatedBytes / kMB, 2) << vivo;
  EXPECT_NEAR(FigureAfter(vivo, "heap="), heap.allocatedBytes / kMB, 2) << vivo;
  // The reserved figure follows the slash in the heap entry. Cutting the text at heap= keeps an
  // earlier slash from being found first.
  const std::string reserved = vivo.substr(vivo.find("heap="));
  EXPECT_NEAR(FigureAfter(reserved, "/"), heap.reservedBytes / kMB, 2) << vivo;
  // The tolerance of 2 MB would let a figure of 0 pass on a very small heap; this rules it out.
  EXPECT_GT(FigureAfter(vivo, "motor="), 0) << vivo;
  EXPECT_EQ(FigureAfter(vivo, "gpu="), engine::TextureMemory::LiveBytes() / kMB) << vivo;
  EXPECT_GE(FigureAfter(vivo, "gpu="), 16) << vivo;
}

TEST(MapMemoryGuardianTest, OneGuardianStartsTheForensicSessionAndLetsGoWhenDestroyed) {
  GuardWorld w;
  MapMemoryGuardian::Bootstrap();  // one exists: nothing more
  EXPECT_EQ(w.engine().FindObjectsOfType<MapMemoryGuardian>().size(), 1U);
  EXPECT_EQ(w.guardian->gameObject().name(), "MapMemoryGuardian");
  EXPECT_EQ(w.log.countContaining("INICIO sesion."), 1);
  EXPECT_EQ(test::ReadFile(KemuDeviceMemory::StatePath()), "RUNNING");
  w.engine().Destroy(&w.guardian->gameObject());
  // Destruction takes effect at the end of the frame, so the instance is gone only after a step.
  w.world.Step(GuardWorld::kDt);
  EXPECT_EQ(MapMemoryGuardian::Instance(), nullptr);
  // With a guardian still subscribed this would set Current to Hard at once, even without a map,
  // and log the purge.
  w.engine().lowMemory.Invoke();
  w.engine().applicationPause.Invoke(true);
  EXPECT_EQ(MapMemoryGuardian::Current(), Pressure::None) << "no longer listening";
  EXPECT_FALSE(w.log.contains("recibido -> purga fuerte"));
}

}  // namespace
}  // namespace kemu::test
