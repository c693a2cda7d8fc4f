// The engine's own process-wide state (switches, hooks, events in statics) is
// put back by every engine it creates and destroys, without any list kept by
// the game or the tests.

#include "engine/base/process_resets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/mapview/map_input_access.h"
#include "engine/mapview/map_input_hooks.h"
#include "engine/mapview/map_tile.h"
#include "engine/mapview/tile_manager.h"
#include "engine/net/network_reachability.h"
#include "engine/net/network_state.h"
#include "engine/render/texture_render_target.h"
#include "engine/render/texture_settings.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;

// Leaves every engine static away from its default, as a run may.
void DisturbEverything() {
  TextureSettings::SetAnisotropicFiltering(AnisotropicFiltering::ForceEnable);
  TextureSettings::SetCompressedFormats(std::nullopt, std::nullopt);
  TextureSettings::SetPlatformName("Android");
  MapInputHooks::SetTouchCount(nullptr, [] { return 3; });
  MapInputHooks::SetInputPosition(nullptr, [] { return Vector2(1, 2); });
  MapInputAccess::SetRawSource([] { return MapRawInput{{{5, 5}}, {}, true, 1}; });
  TileManager::SetMaxConcurrentDownloads(9);
  TileManager::tileLoaded().Subscribe([](MapTile&) {});
  TileManager::tileDownloaded().Subscribe([](MapTile&) {});
  NetworkState::SetInternetReachable(false);
  NetworkReachability::Force(Reachability::NotReachable);
  RenderTexture::SetActive(std::make_shared<RenderTexture>(4, 4, true));
}

void ExpectEverythingAsAtStart(const char* when) {
  SCOPED_TRACE(when);
  EXPECT_EQ(TextureSettings::anisotropicFiltering(), AnisotropicFiltering::Enable);
  EXPECT_EQ(TextureSettings::compressedFormat(false), TextureFormat::DXT1);
  EXPECT_EQ(TextureSettings::platformName(), "Linux");
  EXPECT_FALSE(MapInputHooks::hasTouchCount());
  EXPECT_FALSE(MapInputHooks::hasInputPosition());
  EXPECT_FALSE(MapInputAccess::Raw().mouseLeftHeld) << "the raw source is the engine's input again";
  EXPECT_EQ(TileManager::maxConcurrentDownloads(), 2);
  EXPECT_TRUE(TileManager::tileLoaded().Empty());
  EXPECT_TRUE(TileManager::tileDownloaded().Empty());
  EXPECT_TRUE(NetworkState::internetReachable());
  EXPECT_EQ(RenderTexture::active(), nullptr);
}

TEST(EngineProcessResetsTest, EachEngineStartsAndLeavesTheEngineStaticsAsAtStartUp) {
  DisturbEverything();
  {
    TestWorld world;
    ExpectEverythingAsAtStart("a new engine");
    DisturbEverything();
  }
  ExpectEverythingAsAtStart("after the engine is gone");
}

// A forced reachability reads the system again; what the system says is the
// machine's, so the test asks only that the reset is there.
TEST(EngineProcessResetsTest, EachResetIsRegisteredOnceByItsOwner) {
  const auto names = ProcessResets::Names();
  for (const char* name : {"TextureSettings", "MapInputHooks", "MapInputAccess", "TileManager", "NetworkState",
                           "NetworkReachability", "RenderTexture.active"}) {
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
  }
  ProcessResets::Add("TileManager", [] { FAIL() << "a second registration of a name replaces nothing"; });
  ProcessResets::RunAll();
}

}  // namespace
}  // namespace engine
