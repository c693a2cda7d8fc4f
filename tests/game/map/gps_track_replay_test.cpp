/*
 * Plays a recorded walk through the location stack in simulated time and checks the GPS component
 * near both ends of it, then checks that a malformed or absent track leaves no location service
 * behind. The replay is installed before the component is created, and the component then takes
 * its fixes from it. The expected positions come from a separate load of the same file.
 */
#include "game/map/gps_track_replay.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "engine/location/location_service.h"
#include "engine/location/location_track.h"
#include "engine/scene/game_object.h"
#include "game/map/geo_anchor_origin.h"
#include "game/map/gps_location_service.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

// An eighth of a second is exact in binary, so summed steps do not drift; ten seconds are 80
// steps.
constexpr double kDt = 0.125;

const std::string kWalk = std::string(KEMU_SOURCE_DIR) + "/resources/tracks/monaco-ville-walk.csv";

TEST(GPSTrackReplayTest, TheShippedWalkDrivesTheServiceToItsEnd) {
  engine::LogCapture log;
  // Declared before the world, so it outlives the component whose callback holds a reference to
  // it.
  int lostCount = 0;
  test::TestWorld world;
  const GPSTrackReplayResult r = InstallTrackReplay(world.engine(), kWalk);
  ASSERT_TRUE(r.ok) << r.error;
  const auto track = engine::LoadLocationTrack(kWalk).track;
  EXPECT_EQ(r.pointCount, track.points.size());

  auto* gps = world.engine().CreateObject("GPS")->AddComponent<GPSLocationService>();
  gps->OnSignalLost.Subscribe([&] { ++lostCount; });
  world.StepFor(10, kDt);
  ASSERT_EQ(gps->Status(), GPSStatus::Running);
  EXPECT_TRUE(GeoAnchorOrigin::HasOrigin);
  EXPECT_NEAR(GeoAnchorOrigin::OriginLat, track.points[0].latitude, 1e-5) << "anchored on the walk's first fix";
  EXPECT_GE(log.countContaining("[GPS] Posicion 43.73"), 8);
  EXPECT_TRUE(log.contains("[GPS] Estado publicado Running"));

  // To the end of the walk and half a minute standing there: never a lost signal.
  world.StepFor(track.durationSec() + 30, kDt);
  EXPECT_EQ(lostCount, 0);
  EXPECT_EQ(gps->Status(), GPSStatus::Running);
  // 1e-5 degrees of latitude is about one metre.
  EXPECT_NEAR(gps->Latitude(), track.points.back().latitude, 1e-5);
  EXPECT_NEAR(gps->Longitude(), track.points.back().longitude, 1e-5);
}

TEST(GPSTrackReplayTest, BadTrackFilesInstallNothing) {
  test::TempFolder dir;
  const std::string broken = dir / "broken.csv";
  test::WriteFile(broken, "43.73,7.42\n43.73;7.42\n");
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {{broken, broken + ":2:"}, {dir / "absent.csv", dir / "absent.csv"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    test::TestWorld world;
    const GPSTrackReplayResult r = InstallTrackReplay(world.engine(), c.path);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
    EXPECT_EQ(engine::LocationService::Current(), nullptr);
  }
}

}  // namespace
}  // namespace kemu
