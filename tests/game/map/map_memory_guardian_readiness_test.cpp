// The memory guardian's trim across the map's readiness: the download count
// the map set-up asks for when it becomes ready is the one a restore puts back.

#include <gtest/gtest.h>

#include "game/map/map_memory_guardian.h"
#include "tests/game/map/live_map_fixture.h"
#include "tests/game/map/map_memory_guardian_world.h"

namespace kemu::test {
namespace {

constexpr double kDt = 1.0 / 32.0;

TEST(MapMemoryGuardianReadinessTest, ARestoreAfterReadinessEndsAtTheReadyDownloadCount) {
  LiveMapOptions o;
  o.withSetup = true;
  o.stallTiles = true;  // ready by the maximum wait, at 6 s
  o.before = [](kemu::MapPlayerController&, kemu::RumbalMapSetup* s) {
    s->maxWaitPrimeraVezSeconds = 0;
    s->maxWaitSeconds = 6;
  };
  LiveMap m(o);
  ScriptMemory(m.world.engine(), {.avail = 500});  // hard from the first measurement, during the load
  kemu::MapMemoryGuardian::Bootstrap();
  const kemu::MapMemoryGuardian* guardian = kemu::MapMemoryGuardian::Instance();
  const int ready = m.setup->effectiveMaxDownloads;
  ASSERT_NE(ready, 1);
  ASSERT_NE(ready, m.setup->effectiveMaxDownloadsCarga);

  ASSERT_TRUE(m.world.StepUntil([&] { return guardian->nivelRecorte() == 1; }, 5 * 32, kDt));
  EXPECT_FALSE(m.setup->MapReady());
  EXPECT_TRUE(m.log.contains("Recorte NIVEL 1: descargas " + std::to_string(m.setup->effectiveMaxDownloadsCarga) +
                             "->1"));
  ASSERT_TRUE(m.world.StepUntil([&] { return m.setup->MapReady(); }, 10 * 32, kDt));
  EXPECT_EQ(engine::TileManager::maxConcurrentDownloads(), 1) << "readiness leaves the trim in place";

  ScriptMemory(m.world.engine(), {});
  ASSERT_TRUE(m.world.StepUntil([&] { return guardian->nivelRecorte() == 0; }, 30 * 32, kDt));
  EXPECT_EQ(engine::TileManager::maxConcurrentDownloads(), ready)
      << "the restore ends at the count of a ready map, not of the load";
}

}  // namespace
}  // namespace kemu::test
