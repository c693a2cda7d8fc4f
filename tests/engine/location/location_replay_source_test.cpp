#include "engine/location/location_replay_source.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/log.h"
#include "engine/location/location_service.h"
#include "tests/support/test_world.h"

namespace {

using engine::LocationServiceStatus;
using engine::LocationTrack;
using engine::LocationTrackPoint;

constexpr double kFrame = 1.0 / 60.0;

LocationTrack GappedTrack() {
  // Three points; the walker pauses four seconds before the last one.
  return LocationTrack{"gapped.csv",
                       {LocationTrackPoint{43.7300, 7.4200, 6, 0}, LocationTrackPoint{43.7301, 7.4200, 7, 1},
                        LocationTrackPoint{43.7302, 7.4200, 8, 5}}};
}

struct ReplayWorld {
  ReplayWorld() {
    auto owned =
        std::make_unique<engine::ReplayLocationSource>(GappedTrack(), engine::ReplayLocationSource::Options{1.0});
    source = owned.get();
    service = &engine::LocationService::Install(world.engine(), std::move(owned));
    world.Step(kFrame);
  }
  kemu::test::TestWorld world;
  engine::ReplayLocationSource* source = nullptr;
  engine::LocationService* service = nullptr;
};

TEST(ReplayLocationSourceTest, WalksTheTrackInRealTimeAndKeepsReadingsFresh) {
  engine::LogCapture log;
  ReplayWorld w;
  EXPECT_TRUE(w.service->HasUserAuthorizedPermission(engine::kFineLocationPermission));
  EXPECT_TRUE(w.service->isEnabledByUser());
  w.service->Start();
  w.world.StepFor(0.9, kFrame);
  EXPECT_EQ(w.service->status(), LocationServiceStatus::Initializing);
  w.world.StepFor(0.2, kFrame);
  ASSERT_EQ(w.service->status(), LocationServiceStatus::Running);
  EXPECT_DOUBLE_EQ(w.service->lastData()->latitude, 43.7300);

  w.world.StepFor(1.0, kFrame);
  EXPECT_DOUBLE_EQ(w.service->lastData()->latitude, 43.7301);
  EXPECT_DOUBLE_EQ(w.service->lastData()->horizontalAccuracy, 7);

  // Inside the pause the walker stands still, yet readings keep coming.
  double stamp = w.service->lastData()->timestamp;
  for (int second = 0; second < 3; ++second) {
    w.world.StepFor(1.05, kFrame);
    EXPECT_GT(w.service->lastData()->timestamp, stamp);
    EXPECT_DOUBLE_EQ(w.service->lastData()->latitude, 43.7301);
    stamp = w.service->lastData()->timestamp;
  }
  w.world.StepFor(1.0, kFrame);
  EXPECT_DOUBLE_EQ(w.service->lastData()->latitude, 43.7302);
  EXPECT_EQ(log.count(engine::LogLevel::Info, "gapped.csv' reached its last point"), 1);

  w.world.StepFor(5, kFrame);
  EXPECT_DOUBLE_EQ(w.service->lastData()->latitude, 43.7302) << "the walker stands at the end";
  EXPECT_GT(w.service->lastData()->timestamp, stamp + 4);
}

TEST(ReplayLocationSourceTest, RestartResumesWhereTheWalkIsNow) {
  ReplayWorld w;
  w.service->Start();
  w.world.StepFor(1.1, kFrame);
  w.service->Stop();
  w.world.StepFor(5, kFrame);  // the walk goes on while the provider is off
  w.service->Start();
  w.world.Step(kFrame);
  ASSERT_EQ(w.service->status(), LocationServiceStatus::Running);
  EXPECT_DOUBLE_EQ(w.service->lastData()->latitude, 43.7302);
}

TEST(ReplayLocationSourceTest, AHeldWalkerStandsAndWalksOnFromThereWhenLetGo) {
  ReplayWorld w;
  w.service->Start();
  w.world.StepFor(2.1, kFrame);  // at the second point, one second into the walk
  ASSERT_DOUBLE_EQ(w.service->lastData()->latitude, 43.7301);
  w.source->Hold(true, w.world.engine().times().unscaledTime);
  w.source->Hold(true, w.world.engine().times().unscaledTime + 1);  // already held: the hold began earlier
  w.world.StepFor(10, kFrame);
  EXPECT_TRUE(w.source->held());
  EXPECT_DOUBLE_EQ(w.service->lastData()->latitude, 43.7301) << "held well past the last point's time";
  w.source->Hold(false, w.world.engine().times().unscaledTime);
  w.world.StepFor(3.0, kFrame);
  EXPECT_DOUBLE_EQ(w.service->lastData()->latitude, 43.7301) << "four seconds of walk were left, not none";
  w.world.StepFor(1.2, kFrame);
  EXPECT_DOUBLE_EQ(w.service->lastData()->latitude, 43.7302);
}

}  // namespace
