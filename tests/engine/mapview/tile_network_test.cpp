// Tile downloads and the network: a failure waits out its delay even across
// an unload, and nothing is asked while the network is known to be down.

#include <gtest/gtest.h>

#include "engine/mapview/http_tile_fetcher.h"
#include "engine/net/http_client.h"
#include "engine/net/network_state.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tile_server_map.h"

namespace kemu::test {
namespace {

using engine::TileStatus;
constexpr int kX = MapFixture::kX, kY = MapFixture::kY;

// The connectivity verdict says the internet is gone, until this goes.
struct NetworkDown {
  NetworkDown() { engine::NetworkState::SetInternetReachable(false); }
  ~NetworkDown() { engine::NetworkState::SetInternetReachable(true); }
};

TEST(TileNetworkTest, AFailedTileWaitsOutItsDelayAlsoWhenUnloadedAndWantedAgain) {
  TileServer server;
  server.SetDefaultRule({.status = 503});
  MapFixture map(server.urlTemplate());
  ASSERT_TRUE(PumpUntil(map.world, [&] { return map.StatusOf(16, kX, kY) == TileStatus::Error; }));
  ASSERT_EQ(server.RequestsFor(16, kX, kY), 1);

  map.CentreOnTile(16, kX + 5, kY);
  map.world.Step(0.1);
  map.view->tileManager().UnloadUnusedTiles();
  ASSERT_EQ(map.Tile(16, kX, kY), nullptr) << "unloaded";
  map.CentreOnTile(16, kX, kY);
  map.world.StepFor(1.0, 0.1);  // still inside the 2 s delay
  EXPECT_EQ(map.StatusOf(16, kX, kY), TileStatus::Error) << "back with its failure";
  EXPECT_EQ(map.Tile(16, kX, kY)->failedAttempts(), 1);
  EXPECT_EQ(server.RequestsFor(16, kX, kY), 1) << "not asked again before its delay";

  server.SetDefaultRule({});
  ASSERT_TRUE(PumpUntil(
      map.world, [&] { return map.Loaded(16, kX, kY); }, kPumpCap, 0.25));
  EXPECT_EQ(server.RequestsFor(16, kX, kY), 2) << "asked once more once the delay was over";
}

TEST(TileNetworkTest, NothingIsAskedWhileTheNetworkIsDownAndTheWaitingTilesLoadWhenItReturns) {
  TileServer server;
  TempFolder folder;
  {
    MapFixture first(server.urlTemplate(), folder.path());
    ASSERT_TRUE(PumpUntil(first.world, [&] { return first.Loaded(16, kX, kY); }));
  }
  const int served = server.requestCount();
  MapFixture map(server.urlTemplate(), folder.path());
  engine::TileManager& tiles = map.view->tileManager();
  {
    NetworkDown down;
    map.world.StepFor(1.0, 0.1);
    EXPECT_TRUE(map.Loaded(16, kX, kY)) << "the storage cache still answers";
    map.CentreOnTile(16, kX + 5, kY);  // tiles no cache holds
    map.world.StepFor(30.0, 0.5);
    EXPECT_EQ(server.requestCount(), served);
    ASSERT_NE(map.Tile(16, kX + 5, kY), nullptr);
    EXPECT_EQ(map.StatusOf(16, kX + 5, kY), TileStatus::Idle);
    EXPECT_TRUE(map.Tile(16, kX + 5, kY)->waitingForNetwork());
    EXPECT_EQ(tiles.PendingCount(), 0) << "waiting for the network is not loading";
    EXPECT_TRUE(tiles.networkDown());
  }
  ASSERT_TRUE(PumpUntil(map.world, [&] { return map.Loaded(16, kX + 5, kY); }));
  EXPECT_GT(server.requestCount(), served);
  EXPECT_FALSE(tiles.networkDown());
}

TEST(TileNetworkTest, AFailureBeforeTheNetworkWentDownIsRetriedWhenItReturns) {
  TileServer server;
  server.SetDefaultRule({.status = 404});
  MapFixture map(server.urlTemplate());
  ASSERT_TRUE(PumpUntil(map.world, [&] { return map.StatusOf(16, kX, kY) == TileStatus::Error; }));
  server.ClearRules();
  server.SetDefaultRule({});
  {
    NetworkDown down;
    map.world.StepFor(5.0, 0.5);
    EXPECT_EQ(map.StatusOf(16, kX, kY), TileStatus::Error) << "a permanent failure waits for a manual retry";
  }
  ASSERT_TRUE(PumpUntil(map.world, [&] { return map.Loaded(16, kX, kY); }));
}

TEST(TileNetworkTest, TheHttpFetcherReachesOnlyThisMachineWhileTheClientIsOffline) {
  struct Case {
    bool offline;
    const char* urlTemplate;
    bool reachable;
  };
  const Case cases[] = {
      {false, "https://tile.openstreetmap.org/{z}/{x}/{y}.png", true},
      {true, "https://tile.openstreetmap.org/{z}/{x}/{y}.png", false},
      {true, "http://127.0.0.1:8080/{z}/{x}/{y}.png", true},
      {true, "http://127.0.0.1.example.org/{z}/{x}/{y}.png", false},
  };
  engine::HttpTileFetcher fetcher;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.urlTemplate);
    engine::HttpClient::Shared().SetOffline(c.offline);
    EXPECT_EQ(fetcher.Reachable(c.urlTemplate), c.reachable);
  }
  engine::HttpClient::Shared().SetOffline(false);
}

}  // namespace
}  // namespace kemu::test
