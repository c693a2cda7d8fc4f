// Tile downloads against a loopback tile server: limits, statuses, retries,
// parent stand-ins and both caches.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/base/log.h"
#include "tests/support/tile_server_map.h"

namespace kemu::test {
namespace {

using engine::TileStatus;
constexpr int kX = MapFixture::kX, kY = MapFixture::kY;

TEST(TileManagerTest, ConcurrentDownloadsStayWithinTheProcessWideLimit) {
  TileServer server;
  // The delay keeps downloads open long enough to overlap, so that the pumping loop can observe
  // them side by side.
  server.SetDefaultRule({.delayMs = 150});
  MapFixture map(server.urlTemplate(), {}, 700);  // about 4 x 4 tiles
  engine::TileManager::SetMaxConcurrentDownloads(2);
  int peak = 0;
  const bool all = PumpUntil(map.world, [&] {
    // The peak is sampled on each check of the condition, before deciding whether to stop.
    peak = std::max(peak, engine::TileManager::activeDownloads());
    const auto& tiles = map.view->tileManager().tiles();
    // Nothing is pending before the first tiles are requested either, so without the check for an
    // empty list the loop would end at once.
    return !tiles.empty() && map.view->tileManager().PendingCount() == 0;
  });
  ASSERT_TRUE(all);
  const auto& tiles = map.view->tileManager().tiles();
  EXPECT_GE(tiles.size(), 9u);
  // Equality tests both sides: the limit was never seen exceeded, and it was actually reached.
  EXPECT_EQ(peak, 2);
  // One request for each tile means that none was fetched twice.
  EXPECT_EQ(server.requestCount(), static_cast<int>(tiles.size()));
  for (const auto& t : tiles) EXPECT_EQ(t->status(), TileStatus::Loaded);
  const auto reqs = server.requests();
  ASSERT_FALSE(reqs.empty());
  EXPECT_NE(reqs.front().header("User-Agent").find("Kemu"), std::string::npos);
}

TEST(TileManagerTest, LoadedTileCarriesTheDecodedImageAndRaisesTileLoaded) {
  TileServer server;
  MapFixture map(server.urlTemplate());
  int loadedEvents = 0;
  engine::TileManager::tileLoaded().Subscribe([&](engine::MapTile& t) {
    ++loadedEvents;
    EXPECT_EQ(t.status(), TileStatus::Loaded);
  });
  ASSERT_TRUE(PumpUntil(map.world, [&] { return map.Loaded(16, kX, kY); }));
  map.world.Step();
  const auto& tex = map.Tile(16, kX, kY)->texture();
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), 256);
  EXPECT_TRUE(tex->isReadable());
  // The test server paints each tile in a colour derived from its coordinates, so one pixel tells
  // whether the right tile was decoded.
  EXPECT_EQ(tex->GetPixel32(10, 10), TileServer::ColorOf(16, kX, kY));
  EXPECT_EQ(loadedEvents, 1);
  const engine::DrawnTile* slot = map.tileSet->DrawnAt(16, kX, kY);
  ASSERT_NE(slot, nullptr);
  // The drawn slot must share the tile's texture object itself, not hold a copy of it.
  EXPECT_EQ(slot->texture, tex);
}

TEST(TileManagerTest, BadAnswersMarkTheTileAsErrorWithoutCrashing) {
  struct Case {
    const char* name;
    TileRule rule;
    int maxSidePx;
  };
  const Case cases[] = {
      {"not found", {.status = 404}, 2048},
      {"garbage bytes", {.garbage = true}, 2048},
      {"image beyond the size limit", {.sidePx = 512}, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TileServer server;
    server.SetDefaultRule(c.rule);
    MapFixture map(server.urlTemplate());
    // Set before pumping begins, so that it already applies when the tile is downloaded. The last
    // row serves an image 512 pixels wide against a limit of 256.
    map.view->tileManager().source.limits.maxSidePx = c.maxSidePx;
    ASSERT_TRUE(PumpUntil(map.world, [&] { return map.StatusOf(16, kX, kY) == TileStatus::Error; }));
    EXPECT_FALSE(map.Tile(16, kX, kY)->error().empty());
    EXPECT_EQ(map.Tile(16, kX, kY)->texture(), nullptr);
    // Permanent failures are not retried on their own.
    map.world.StepFor(20.0, 0.5);
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(map.StatusOf(16, kX, kY), TileStatus::Error);
  }
}

TEST(TileManagerTest, TransientFailureIsRetriedAfterItsDelayAndManualRetryRevivesPermanentOnes) {
  TileServer server;
  server.SetDefaultRule({.status = 503});
  MapFixture map(server.urlTemplate());
  ASSERT_TRUE(PumpUntil(map.world, [&] { return map.StatusOf(16, kX, kY) == TileStatus::Error; }));
  map.world.StepFor(1.0, 0.25);  // before the 2 s retry delay
  EXPECT_EQ(server.requestCount(), 1);
  // The server recovers before the retry falls due, so the second request is the one that
  // succeeds.
  server.SetDefaultRule({});
  ASSERT_TRUE(PumpUntil(
      map.world, [&] { return map.Loaded(16, kX, kY); }, kPumpCap, 0.25));
  EXPECT_EQ(server.requestCount(), 2);

  server.SetDefaultRule({.status = 404});
  // Five columns away lies a tile that has not been requested yet, so it meets the new 404 rule.
  map.CentreOnTile(16, kX + 5, kY);
  ASSERT_TRUE(PumpUntil(map.world, [&] { return map.StatusOf(16, kX + 5, kY) == TileStatus::Error; }));
  server.SetDefaultRule({});
  // A 404 counts as permanent and is not tried again by itself, so only this call can bring the
  // tile back.
  map.view->tileManager().RetryFailedTiles();
  ASSERT_TRUE(PumpUntil(map.world, [&] { return map.Loaded(16, kX + 5, kY); }));
}

TEST(TileSetControlTest, ParentLevelTileStandsInForAMissingTile) {
  TileServer server;
  server.SetLevelRule(17, {.status = 404});
  MapFixture map(server.urlTemplate(), {}, 200, 1);
  map.view->SetZoom(17);
  // A tile splits into four at the next level, with columns 2x and 2x + 1 and rows 2y and 2y + 1.
  // Since y grows southwards, the odd column and the even row pick the north-east one.
  map.CentreOnTile(17, 2 * kX + 1, 2 * kY);  // the north-east quarter of (16, kX, kY)
  ASSERT_TRUE(PumpUntil(
      map.world, [&] { return map.Loaded(16, kX, kY) && map.StatusOf(17, 2 * kX + 1, 2 * kY) == TileStatus::Error; }));
  map.world.Step();
  const engine::DrawnTile* slot = map.tileSet->DrawnAt(17, 2 * kX + 1, 2 * kY);
  ASSERT_NE(slot, nullptr);
  ASSERT_TRUE(slot->fromParent());
  EXPECT_EQ(slot->source, map.Tile(16, kX, kY));
  // The child covers the eastern half of its parent, so sampling starts halfway across and spans
  // half the width.
  EXPECT_FLOAT_EQ(slot->uv.x, 0.5f);
  EXPECT_FLOAT_EQ(slot->uv.y, 0.5f);  // the top half of a bottom-up texture
  EXPECT_FLOAT_EQ(slot->uv.width, 0.5f);

  map.view->parentLevels = 0;
  map.view->Redraw();
  map.world.Step();
  // The tile's own download failed with 404, so once parents are switched off its slot has nothing
  // left to draw.
  EXPECT_EQ(map.tileSet->DrawnAt(17, 2 * kX + 1, 2 * kY)->source, nullptr);
}

TEST(TileSetControlTest, TextureChangesAreRaisedOncePerSlotThatGotANewTexture) {
  TileServer server;
  MapFixture map(server.urlTemplate(), {}, 700);  // 3 x 3 slots around (kX, kY)
  std::vector<std::uint64_t> raised;
  map.tileSet->materialTextureChanged.Subscribe(
      [&](engine::MapTile* t, engine::Texture2D*) { raised.push_back(t->key()); });
  engine::TileManager& tiles = map.view->tileManager();
  const auto allLoaded = [&] { return !tiles.tiles().empty() && tiles.PendingCount() == 0; };
  ASSERT_TRUE(PumpUntil(map.world, allLoaded));
  map.world.Step();
  ASSERT_EQ(map.tileSet->drawnTiles().size(), 9u);
  std::sort(raised.begin(), raised.end());
  // On sorted keys std::unique moves the distinct ones to the front, so the distance to the new
  // end is the number of different tiles that raised the event.
  EXPECT_EQ(std::unique(raised.begin(), raised.end()) - raised.begin(), 9) << "each slot once";

  raised.clear();
  const engine::GeoPoint c = map.view->center();
  map.view->SetCenter(c.lon + 0.0005, c.lat);  // a tenth of a tile: the same slots
  map.world.Step();
  EXPECT_TRUE(raised.empty());

  map.CentreOnTile(16, kX + 1, kY);  // one column in, one out
  // Without this frame only the old, loaded tiles would be known, and the wait below would succeed
  // before the new column was requested.
  map.world.Step();                  // the new column is asked for
  ASSERT_TRUE(PumpUntil(map.world, allLoaded));
  map.world.Step();
  // The window slides from columns kX - 1 to kX + 1 over to kX to kX + 2. Only the three rows of
  // column kX + 2 receive a texture they did not have.
  ASSERT_EQ(raised.size(), 3u);
  // The tile's column sits in the 28 bits of the key that start at bit 28, so a shift and a 28-bit
  // mask read it back.
  for (std::uint64_t key : raised)
    EXPECT_EQ((key >> 28) & 0xFFFFFFF, static_cast<std::uint64_t>(kX + 2)) << "the new column";

  raised.clear();
  engine::MapTile* tile = map.Tile(16, kX + 1, kY);
  tile->SetTexture(std::make_shared<engine::Texture2D>(4, 4));  // replaced in place, as an optimiser does
  map.world.Step();
  EXPECT_TRUE(raised.empty()) << "nothing asked for a redraw";
  map.view->Redraw();
  map.world.Step();
  // The redraw goes over all nine slots, but only the one whose texture differs may raise the
  // event.
  EXPECT_EQ(raised, (std::vector<std::uint64_t>{tile->key()}));
}

TEST(TileCacheTest, StorageCacheServesTilesAfterARestart) {
  TileServer server;
  std::string dataPath;
  // Declared outside the inner block so that the folder outlives the first fixture and the second
  // one finds the stored tiles.
  TempFolder folder;
  int loads = 0, downloads = 0;
  // Called once for each fixture. A subscription surviving from the first would count the second
  // load twice and make `loads` 3 instead of 2.
  auto count = [&] {
    engine::TileManager::tileLoaded().Subscribe([&](engine::MapTile&) { ++loads; });
    engine::TileManager::tileDownloaded().Subscribe([&](engine::MapTile&) { ++downloads; });
  };
  {
    MapFixture first(server.urlTemplate(), folder.path());
    count();
    ASSERT_TRUE(PumpUntil(first.world, [&] { return first.Loaded(16, kX, kY); }));
  }
  EXPECT_EQ(server.requestCount(), 1);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(downloads, 1);
  // From here on every download fails, so a tile that still loads can only have come from the
  // storage cache.
  server.SetDefaultRule({.status = 500});
  MapFixture second(server.urlTemplate(), folder.path());
  count();
  ASSERT_TRUE(PumpUntil(second.world, [&] { return second.Loaded(16, kX, kY); }));
  EXPECT_EQ(server.requestCount(), 1);
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(downloads, 1) << "a tile from the cache is no download";
  EXPECT_EQ(second.Tile(16, kX, kY)->texture()->GetPixel32(0, 0), TileServer::ColorOf(16, kX, kY));
  // Every name below the cache folder is made of numbers.
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder.path() + "/tiles")) {
    const std::string name = e.path().filename().string();
    // The argument is a set of allowed characters, not a pattern: digits, underscore, dot and the
    // letters of "tile".
    EXPECT_EQ(name.find_first_not_of("0123456789_.tile"), std::string::npos) << name;
  }

  // With the caches cleared and the server answering 500, the tile must end in an error. It first
  // has to leave the view and be unloaded, because otherwise the copy held by the manager would
  // simply be shown again.
  ASSERT_TRUE(second.cache->ClearAll().ok);
  second.view->tileManager().UnloadUnusedTiles();
  second.CentreOnTile(16, kX + 3, kY);
  second.world.Step();
  second.view->tileManager().UnloadUnusedTiles();
  second.CentreOnTile(16, kX, kY);
  ASSERT_TRUE(PumpUntil(second.world, [&] { return second.StatusOf(16, kX, kY) == TileStatus::Error; }));
}

TEST(TileCacheTest, MemoryCacheSwitchDecidesWhetherAnUnloadedTileIsFetchedAgain) {
  for (const bool memoryOn : {true, false}) {
    SCOPED_TRACE(memoryOn ? "memory cache on" : "memory cache off");
    TileServer server;
    MapFixture map(server.urlTemplate());
    // With storage off, the memory cache is the only place an unloaded tile could come back from
    // without a request.
    map.cache->useStorageCache = false;
    map.cache->SetUseMemoryCache(memoryOn);
    ASSERT_TRUE(PumpUntil(map.world, [&] { return map.Loaded(16, kX, kY); }));
    map.CentreOnTile(16, kX + 4, kY);
    ASSERT_TRUE(PumpUntil(map.world, [&] { return map.Loaded(16, kX + 4, kY); }));
    // Only the first tile is out of view by now, so exactly one is unloaded.
    EXPECT_EQ(map.view->tileManager().UnloadUnusedTiles(), 1);
    EXPECT_EQ(map.Tile(16, kX, kY), nullptr);
    map.CentreOnTile(16, kX, kY);
    ASSERT_TRUE(PumpUntil(map.world, [&] { return map.Loaded(16, kX, kY); }));
    // With the memory cache on, the first download serves both visits. With it off, the second
    // visit needs a request of its own.
    EXPECT_EQ(server.RequestsFor(16, kX, kY), memoryOn ? 1 : 2);
  }
}

TEST(TileManagerTest, PinnedTilesSurviveUnloadUntilTheirLastOwnerLetsGo) {
  TileServer server;
  MapFixture map(server.urlTemplate());
  ASSERT_TRUE(PumpUntil(map.world, [&] { return map.Loaded(16, kX, kY); }));
  engine::MapTile* tile = map.Tile(16, kX, kY);
  // More owners than are kept in place, one of them pinning twice.
  int ownerA = 0, ownerB = 0, ownerC = 0;
  tile->Block(&ownerA);
  tile->Block(&ownerB);
  tile->Block(&ownerC);
  tile->Block(&ownerA);
  // Moving away leaves the tile unused, so from here only the pins keep it from being unloaded.
  map.CentreOnTile(16, kX + 4, kY);
  map.world.Step();
  map.view->tileManager().UnloadUnusedTiles();
  // Comparing pointers shows that the tile was kept and not dropped and created again.
  ASSERT_EQ(map.Tile(16, kX, kY), tile);
  for (int* owner : {&ownerA, &ownerC}) {
    // The first owner pinned twice, yet a single Unblock must release it: pins count owners, not
    // calls. Removing the first and third owner leaves the second, which must go on holding the
    // tile.
    tile->Unblock(owner);
    EXPECT_FALSE(tile->IsBlockedBy(owner));
    map.view->tileManager().UnloadUnusedTiles();
    ASSERT_EQ(map.Tile(16, kX, kY), tile);
  }
  EXPECT_TRUE(tile->IsBlockedBy(&ownerB));
  tile->Unblock(&ownerB);
  EXPECT_FALSE(tile->isBlocked());
  map.view->tileManager().UnloadUnusedTiles();
  EXPECT_EQ(map.Tile(16, kX, kY), nullptr);
}

}  // namespace
}  // namespace kemu::test
