/*
 * Drives the location service through a scripted source inside a simulated world, so that
 * permission answers, provider failures and readings happen at chosen moments. Each test builds a
 * ScriptedWorld, prepares the source, asks the service for something, steps the world and then
 * checks the service's status and last reading. Time comes from the stepped world rather than from
 * waiting, so the seconds in the tests are simulated ones. The world has to be stepped between a
 * change on the source and the check that depends on it.
 */
#include "engine/location/location_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/location/location_scripted_source.h"
#include "tests/support/test_world.h"

namespace {

using engine::LocationPermissionAnswer;
using engine::LocationService;
using engine::LocationServiceStatus;
using engine::ScriptedLocationSource;

constexpr double kFrame = 1.0 / 60.0;

struct ScriptedWorld {
  // The raw pointer is taken before the move, because the unique_ptr gives up ownership when it is
  // handed to Install. `source` and `service` are therefore borrowed and must not be deleted here.
  explicit ScriptedWorld(ScriptedLocationSource::Options options = {}) {
    auto owned = std::make_unique<ScriptedLocationSource>(options);
    source = owned.get();
    service = &LocationService::Install(world.engine(), std::move(owned));
    world.Step(kFrame);
  }
  kemu::test::TestWorld world;
  ScriptedLocationSource* source = nullptr;
  LocationService* service = nullptr;
};

TEST(LocationServiceTest, PermissionAnswerArrivesInALaterFrame) {
  for (auto answer : {LocationPermissionAnswer::Granted, LocationPermissionAnswer::Denied}) {
    SCOPED_TRACE(answer == LocationPermissionAnswer::Granted ? "granted" : "denied");
    ScriptedWorld w({.permissionGranted = false, .answer = answer, .answerDelaySec = 0.5});
    // A list rather than a flag, so that an answer delivered twice would show up as a size of 2.
    std::vector<LocationPermissionAnswer> heard;
    EXPECT_FALSE(w.service->HasUserAuthorizedPermission(engine::kFineLocationPermission));
    w.service->RequestUserPermission(engine::kFineLocationPermission,
                                     [&](LocationPermissionAnswer a) { heard.push_back(a); });
    EXPECT_TRUE(heard.empty()) << "the answer must not come back inside the request";
    // The answer is due after 0.5 s. These 0.4 s stop short of it, and the next 0.2 s bring the
    // total to 0.6 s, just past it.
    w.world.StepFor(0.4, kFrame);
    EXPECT_TRUE(heard.empty());
    w.world.StepFor(0.2, kFrame);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], answer);
    EXPECT_EQ(w.service->HasUserAuthorizedPermission(engine::kFineLocationPermission),
              answer == LocationPermissionAnswer::Granted);
  }
}

TEST(LocationServiceTest, RunningOnlyComesWithAReading) {
  ScriptedWorld w;
  w.service->Start({.desiredAccuracyMeters = 1, .updateDistanceMeters = 1});
  EXPECT_EQ(w.service->status(), LocationServiceStatus::Initializing);
  // The provider has started but was never given a position. Even five seconds of frames must not
  // move the status on or produce a reading.
  w.world.StepFor(5, kFrame);
  EXPECT_EQ(w.service->status(), LocationServiceStatus::Initializing) << "no position yet, so not ready";
  EXPECT_FALSE(w.service->lastData().has_value());

  w.source->SetPosition(43.7303, 7.4228, 8);
  w.world.Step(kFrame);
  ASSERT_EQ(w.service->status(), LocationServiceStatus::Running);
  ASSERT_TRUE(w.service->lastData().has_value());
  EXPECT_DOUBLE_EQ(w.service->lastData()->latitude, 43.7303);
  EXPECT_DOUBLE_EQ(w.service->lastData()->horizontalAccuracy, 8);
  // The reading is stamped in seconds since the epoch of the world's own wall clock. No frame
  // passes between the reading and this line, so the two agree but for rounding.
  const double wall = std::chrono::duration<double>(w.world.clock().WallNow().time_since_epoch()).count();
  EXPECT_NEAR(w.service->lastData()->timestamp, wall, 1e-6);
  // What Start was given must reach the source too, not only be kept in the service.
  EXPECT_EQ(w.source->lastRequest().updateDistanceMeters, 1);
}

TEST(LocationServiceTest, StatusFollowsTheProviderAndTheSwitch) {
  struct Case {
    const char* name;
    ScriptedLocationSource::Options options;
    // A plain function pointer is enough because the lambdas in the table capture nothing; they
    // get the source as an argument.
    void (*act)(ScriptedLocationSource&);  // while running; nullptr: nothing
    LocationServiceStatus expected;
  };
  const Case cases[] = {
      {"switch off at start", {.enabledByUser = false}, nullptr, LocationServiceStatus::Failed},
      {"provider refuses", {.refuseStart = true}, nullptr, LocationServiceStatus::Failed},
      {"provider fails", {}, [](ScriptedLocationSource& s) { s.FailProvider(); }, LocationServiceStatus::Failed},
      {"platform stops it", {}, [](ScriptedLocationSource& s) { s.StopByPlatform(); }, LocationServiceStatus::Stopped},
      {"switch turned off",
       {},
       [](ScriptedLocationSource& s) { s.SetEnabledByUser(false); },
       LocationServiceStatus::Stopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedWorld w(c.options);
    w.source->SetPosition(43.73, 7.42);
    w.service->Start();
    w.world.Step(kFrame);
    // Rows with an action must first reach Running, or the action would prove nothing. Rows
    // without one are expected to have failed already by the first step.
    if (c.act) {
      ASSERT_EQ(w.service->status(), LocationServiceStatus::Running);
      c.act(*w.source);
      w.world.Step(kFrame);
    }
    EXPECT_EQ(w.service->status(), c.expected);
    // However the session ended, the source itself must be left not started.
    EXPECT_FALSE(w.source->started());
  }
}

TEST(LocationServiceTest, DeliversEverySecondWhileStandingStillAndNothingWithoutSignal) {
  ScriptedWorld w;
  w.source->SetPosition(43.73, 7.42);
  w.service->Start();
  std::vector<double> stamps;
  // Keeps a timestamp only when it differs from the previous one, so `stamps` holds one entry for
  // each reading and not one for each frame. It dereferences lastData unchecked, so a reading must
  // exist before the first call; the position set before Start provides it in the first frame.
  auto sample = [&] {
    const double t = w.service->lastData()->timestamp;
    if (stamps.empty() || stamps.back() != t) stamps.push_back(t);
  };
  for (int i = 0; i < 600; ++i) {  // ten seconds standing still
    w.world.Step(kFrame);
    sample();
  }
  ASSERT_GE(stamps.size(), 10u);
  // A reading that falls due between two frames waits for the next one, so a gap may be one second
  // plus one frame, about 1.0167 s. The last term covers rounding.
  for (std::size_t i = 1; i < stamps.size(); ++i) EXPECT_LE(stamps[i] - stamps[i - 1], 1.0 + kFrame + 1e-6);

  w.source->SetSignal(false);
  const double silentFrom = w.service->lastData()->timestamp;
  w.world.StepFor(5, kFrame);
  EXPECT_EQ(w.service->lastData()->timestamp, silentFrom) << "no signal, no reading";
  EXPECT_EQ(w.service->status(), LocationServiceStatus::Running);
  w.source->SetSignal(true);
  // After five silent seconds a reading is long overdue, so one frame with the signal back is
  // enough.
  w.world.Step(kFrame);
  EXPECT_GT(w.service->lastData()->timestamp, silentFrom);
}

TEST(LocationServiceTest, MovesShorterThanTheUpdateDistanceWaitForTheSecond) {
  ScriptedWorld w;
  w.source->SetPosition(43.73, 7.42);
  w.service->Start({.desiredAccuracyMeters = 10, .updateDistanceMeters = 10});
  w.world.Step(kFrame);
  const double first = w.service->lastData()->timestamp;
  // A degree of latitude is about 111320 m, so 3 m is roughly 0.000027 degrees. That is below the
  // update distance of 10 m.
  w.source->SetPosition(43.73 + 3.0 / 111320.0, 7.42);  // 3 m north
  w.world.Step(kFrame);
  EXPECT_EQ(w.service->lastData()->timestamp, first) << "a 3 m move must wait";
  w.world.StepFor(1.0, kFrame);
  // A billionth of a degree is about 0.1 mm, so the old position, 3 m away, cannot pass for the
  // new one.
  EXPECT_NEAR(w.service->lastData()->latitude, 43.73 + 3.0 / 111320.0, 1e-9) << "the second brings it";

  const double before = w.service->lastData()->timestamp;
  // The last reading was taken at the 3 m point, so this jump measures 17 m from it, still more
  // than the 10 m update distance.
  w.source->SetPosition(43.73 + 20.0 / 111320.0, 7.42);  // 20 m north
  w.world.Step(kFrame);
  EXPECT_GT(w.service->lastData()->timestamp, before) << "a 20 m move comes at once";
}

TEST(LocationServiceTest, TimestampsKeepRisingWhenTheWallClockIsSetBack) {
  ScriptedWorld w;
  w.source->SetPosition(43.73, 7.42);
  w.service->Start();
  w.world.Step(kFrame);
  const double first = w.service->lastData()->timestamp;
  // A timestamp copied straight from the clock would now fall by almost 3600 s. The 1.1 s of
  // frames that follow make sure that a new reading is due even though the position has not
  // changed.
  w.world.clock().SetWall(w.world.clock().WallNow() - std::chrono::hours(1));
  w.world.StepFor(1.1, kFrame);
  EXPECT_GT(w.service->lastData()->timestamp, first);
}

TEST(LocationServiceTest, EachEngineHasItsOwnServiceAndInstallReplacesTheSource) {
  {
    // The inner block destroys this world before `other` is built, so the null result at the end
    // shows that the service went away with its engine.
    ScriptedWorld w;
    EXPECT_EQ(LocationService::Current(), w.service);
    w.source->SetPosition(43.73, 7.42);
    w.service->Start();
    w.world.Step(kFrame);
    auto fresh = std::make_unique<ScriptedLocationSource>();
    ScriptedLocationSource* next = fresh.get();
    // Install on an engine that already has a service returns that same service with its source
    // swapped. `w.source` still points at the replaced source, so the checks go through `next`.
    EXPECT_EQ(&LocationService::Install(w.world.engine(), std::move(fresh)), w.service);
    EXPECT_EQ(&w.service->source(), next);
    EXPECT_EQ(w.service->status(), LocationServiceStatus::Stopped);
    EXPECT_FALSE(w.service->lastData()->latitude == 0) << "the last reading survives a new provider";
  }
  kemu::test::TestWorld other;
  EXPECT_EQ(LocationService::Current(), nullptr);
}

}  // namespace
