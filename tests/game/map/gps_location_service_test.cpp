/*
 * Drives the location service through a scripted source and checks its status, its events and the
 * device behind it. Install puts the source into the engine, Spawn adds the service and records
 * its events as text in order, and the tests change the source and step time. The service works in
 * passes: it checks the permission and the switch, starts the device, then publishes once a
 * second, and after a failure it waits fifteen seconds before the next pass. Timings in the tests
 * are chosen to fall just before or just after those limits.
 */
#include "game/map/gps_location_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/location/location_scripted_source.h"
#include "engine/location/location_service.h"
#include "engine/scene/game_object.h"
#include "game/map/geo_anchor_origin.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using engine::LocationPermissionAnswer;
using engine::ScriptedLocationSource;

constexpr double kDt = 0.125;                    // exact in binary, so waits end on whole frames
constexpr double kLat = 43.7303, kLon = 7.4228;  // by the Cathedral

// Every event of the service, in order, as short text.
struct Recorder {
  std::vector<std::string> events;
  // Counts whole-string matches, so a status has to be given with its prefix, as in "status
  // SignalLost".
  int Count(const std::string& e) const {
    int n = 0;
    for (const auto& x : events) n += x == e;
    return n;
  }
  void Clear() { events.clear(); }
};

class GPSLocationServiceTest : public ::testing::Test {
 protected:
  void Install(ScriptedLocationSource::Options options = {}) {
    auto owned = std::make_unique<ScriptedLocationSource>(options);
    // The pointer is taken before ownership moves to the engine's location service. It is for
    // scripting only and is valid no longer than that service keeps the source.
    source = owned.get();
    engine::LocationService::Install(world.engine(), std::move(owned));
  }

  GPSLocationService& Spawn() {
    engine::GameObject* obj = world.engine().CreateObject("GPS");
    gps = obj->AddComponent<GPSLocationService>();
    // Subscribing comes straight after the component is added and before any step, so events from
    // the first frame on are recorded.
    gps->OnLocationUpdated.Subscribe([this](float, float) { rec.events.push_back("location"); });
    gps->OnStatusChanged.Subscribe([this](GPSStatus s) { rec.events.push_back(std::string("status ") + ToString(s)); });
    gps->OnPermissionDenied.Subscribe([this] { rec.events.push_back("denied"); });
    gps->OnLocationDisabled.Subscribe([this] { rec.events.push_back("disabled"); });
    gps->OnSignalLost.Subscribe([this] { rec.events.push_back("lost"); });
    gps->OnSignalRestored.Subscribe([this] { rec.events.push_back("restored"); });
    // Accuracy is written in tenths of a metre as an integer, which keeps the text exact: 8 gives
    // "accuracy 80" and 50.5 gives "accuracy 505".
    gps->OnAccuracyChanged.Subscribe(
        [this](float a) { rec.events.push_back("accuracy " + std::to_string(int(a * 10))); });
    return *gps;
  }

  // A service that started on a live fix by the Cathedral.
  void StartRunning(double accuracyMeters = 8) {
    Install();
    source->SetPosition(kLat, kLon, accuracyMeters);
    Spawn();
    // Ends on the very frame of the first real fix, so the times that follow in a test are counted
    // from there.
    ASSERT_TRUE(world.StepUntil([&] { return gps->HasRealFix(); }, 50, kDt));
  }

  // The event handlers write into rec and the world writes to the log, so both are declared before
  // the world and are destroyed after it.
  Recorder rec;
  engine::LogCapture log;
  test::TestWorld world;
  ScriptedLocationSource* source = nullptr;
  GPSLocationService* gps = nullptr;
};

TEST_F(GPSLocationServiceTest, StartsOnTheFirstFixAndPublishesEverySecond) {
  Install();
  source->SetPosition(kLat, kLon, 8);
  Spawn();
  EXPECT_TRUE(rec.events.empty()) << "a fresh service publishes nothing";
  // The device is started in this first frame, but nothing is published until there is a fix.
  world.Step(kDt);
  EXPECT_TRUE(rec.events.empty()) << "the first Initializing is silent";
  EXPECT_EQ(source->startCount(), 1);
  EXPECT_DOUBLE_EQ(source->lastRequest().desiredAccuracyMeters, 1);
  EXPECT_DOUBLE_EQ(source->lastRequest().updateDistanceMeters, 1);

  ASSERT_TRUE(world.StepUntil([&] { return gps->HasRealFix(); }, 30, kDt));
  // The order matters to listeners: status first, then accuracy, then the position, so a position
  // arrives when the other two are already up to date.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"status Running", "accuracy 80", "location"}));
  EXPECT_TRUE(gps->IsRunning());
  EXPECT_FALSE(gps->IsFallbackPosition());
  EXPECT_FLOAT_EQ(gps->Latitude(), static_cast<float>(kLat));
  EXPECT_FLOAT_EQ(gps->Accuracy(), 8);
  EXPECT_TRUE(log.contains("[GPS] Servicio de ubicacion activo."));

  rec.Clear();
  world.StepFor(5, kDt);
  EXPECT_EQ(rec.Count("location"), 5) << "one publication a tick, moving or not";
  EXPECT_EQ(gps->Status(), GPSStatus::Running) << "standing still keeps the signal alive";
}

TEST_F(GPSLocationServiceTest, PermissionRefusedFallsBackAndAsksAgainEachPass) {
  Install({.permissionGranted = false, .answer = LocationPermissionAnswer::Denied});
  source->SetPosition(kLat, kLon);
  Spawn();
  // The permission poll lasts fifteen seconds. At 14.5 s it is still open and at 15.5 s it has
  // ended, so the refusal has to fall between the two.
  world.StepFor(14.5, kDt);
  EXPECT_TRUE(rec.events.empty()) << "still polling";
  world.StepFor(1.0, kDt);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"denied", "status PermissionDenied", "location"}));
  EXPECT_TRUE(gps->IsRunning());
  EXPECT_TRUE(gps->IsFallbackPosition());
  EXPECT_FLOAT_EQ(gps->Latitude(), GPSLocationService::DefaultLatitude);
  EXPECT_FALSE(GeoAnchorOrigin::HasOrigin) << "a fallback never anchors the world";
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "[GPS] Permiso denegado por el usuario."), 1);

  rec.Clear();
  // The first pass ends near 15 s, the wait near 30 s and the second poll near 45 s. The clock
  // stops at 46 s, before a third pass could ask again, hence two requests in total.
  world.StepFor(15 + 15.5, kDt);  // the retry wait, then a second pass of polls
  EXPECT_EQ(source->permissionRequestCount(), 2);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"location"})) << "no repeated denied or status events";
  // Without permission the device is not started at all, not even on the later pass.
  EXPECT_EQ(source->startCount(), 0);
}

TEST_F(GPSLocationServiceTest, PermissionGrantedInsideOrAfterThePoll) {
  struct Case {
    double answerDelaySec;
    GPSStatus afterFirstPass;
  };
  // An answer after 2 s falls inside the fifteen-second poll. One after 15.3 s just misses it, so
  // that pass ends as denied although the grant arrives moments later.
  const Case cases[] = {{2.0, GPSStatus::Running}, {15.3, GPSStatus::PermissionDenied}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answerDelaySec);
    Recorder r;
    test::TestWorld w;
    auto owned = std::make_unique<ScriptedLocationSource>(ScriptedLocationSource::Options{
        .permissionGranted = false, .answer = LocationPermissionAnswer::Granted, .answerDelaySec = c.answerDelaySec});
    owned->SetPosition(kLat, kLon);
    engine::LocationService::Install(w.engine(), std::move(owned));
    auto* service = w.engine().CreateObject("GPS")->AddComponent<GPSLocationService>();
    // At 17 s the first poll is over and the retry, due near 30 s, has not begun, so the status is
    // still that of the first pass.
    w.StepFor(17, kDt);
    EXPECT_EQ(service->Status(), c.afterFirstPass);
    // Brings the clock to 34 s, past the retry near 30 s and with time left for the device to
    // deliver a fix.
    w.StepFor(15 + 2, kDt);
    EXPECT_EQ(service->Status(), GPSStatus::Running) << "the next pass finds it granted";
  }
}

TEST_F(GPSLocationServiceTest, LocationSwitchOffAtStartAndDuringPlay) {
  Install({.enabledByUser = false});
  source->SetPosition(kLat, kLon);
  Spawn();
  world.StepFor(1, kDt);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"disabled", "status LocationDisabled", "location"}));
  // Sixteen seconds contain one retry wait of fifteen, so one more pass runs. It publishes the
  // fallback position again, which makes two.
  world.StepFor(16, kDt);
  EXPECT_EQ(rec.Count("disabled"), 1) << "the next pass finds it off without a second event";
  EXPECT_EQ(rec.Count("location"), 2);

  source->SetEnabledByUser(true);
  // A pause event with false means the app has resumed. It ends the retry wait early; otherwise
  // the service would look at the switch again only when the wait ran out.
  world.engine().applicationPause.Invoke(false);  // back to the app: retry at once
  ASSERT_TRUE(world.StepUntil([&] { return gps->Status() == GPSStatus::Running; }, 30, kDt));

  rec.Clear();
  source->SetEnabledByUser(false);
  // Slightly more than one publishing tick, so the check made on that tick has seen the switch.
  world.StepFor(1.1, kDt);
  // Unlike at start-up, no position follows the status: switching off during play does not publish
  // a fallback at this point.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"disabled", "status LocationDisabled"}));
  EXPECT_TRUE(log.contains("[GPS] El usuario desactivo el GPS durante el juego."));
  EXPECT_FALSE(source->started());
  world.StepFor(16, kDt);
  EXPECT_EQ(rec.Count("disabled"), 1);
}

TEST_F(GPSLocationServiceTest, WithoutALocationSourceItFallsBackAsSwitchedOff) {
  Spawn();
  world.StepFor(1, kDt);
  // The events are the same as for a switched-off device; only the log line tells the two
  // situations apart.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"disabled", "status LocationDisabled", "location"}));
  EXPECT_TRUE(gps->IsFallbackPosition());
  EXPECT_TRUE(log.contains("[GPS] No hay servicio de ubicacion"));
}

TEST_F(GPSLocationServiceTest, StartOutcomes) {
  struct Case {
    const char* name;
    ScriptedLocationSource::Options options;
    double failAtSec;  // < 0: never
    GPSStatus expected;
  };
  // The last two rows enclose the twenty-second limit on starting: 20.5 s is too late and 19.5 s
  // is in time. In the second row the provider fails at 2 s, well before its 5 s of initialisation
  // are over.
  const Case cases[] = {
      {"provider refuses to start", {.refuseStart = true}, -1, GPSStatus::Failed},
      {"provider fails while starting", {.initializationSec = 5}, 2, GPSStatus::Failed},
      {"still starting after twenty seconds", {.initializationSec = 20.5}, -1, GPSStatus::Failed},
      {"ready in the twentieth second", {.initializationSec = 19.5}, -1, GPSStatus::Running},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    test::TestWorld w;
    auto owned = std::make_unique<ScriptedLocationSource>(c.options);
    ScriptedLocationSource* s = owned.get();
    s->SetPosition(kLat, kLon);
    // Scheduled on the source before it is installed, so the failure is already in its script when
    // the service starts it.
    if (c.failAtSec >= 0) s->At(c.failAtSec, [](ScriptedLocationSource& src) { src.FailProvider(); });
    engine::LocationService::Install(w.engine(), std::move(owned));
    auto* service = w.engine().CreateObject("GPS")->AddComponent<GPSLocationService>();
    service->OnStatusChanged.Subscribe([&r](GPSStatus st) { r.events.push_back(ToString(st)); });
    // The first Initializing is not announced, so the first event to arrive is already the outcome
    // of the start.
    ASSERT_TRUE(w.StepUntil([&] { return !r.events.empty(); }, 200, kDt));
    EXPECT_EQ(service->Status(), c.expected);
    if (c.expected == GPSStatus::Failed) {
      EXPECT_FALSE(s->started()) << "a failed start leaves no device running";
      EXPECT_FALSE(service->HasRealFix());
      EXPECT_TRUE(log.contains("[GPS] No se pudo iniciar el servicio de ubicacion."));
      w.StepFor(14.5, kDt);
      EXPECT_EQ(r.events, (std::vector<std::string>{"Failed"})) << "the retry waits fifteen seconds";
      w.StepFor(1, kDt);
      // At least two and not exactly two, because the new pass may fail again within the same
      // second and add a third event.
      ASSERT_GE(r.events.size(), 2u);
      EXPECT_EQ(r.events[1], "Initializing") << "then starts a new pass";
    }
  }
}

// The retry after a failure waits fifteen seconds unless the player comes
// back to the app: focus regained through the engine cuts the wait short.
TEST_F(GPSLocationServiceTest, RegainedFocusCutsTheRetryWaitShort) {
  struct Case {
    const char* name;
    std::vector<bool> focusAtThreeSeconds;
    double retryAfterSec;
  };
  // Only the return of focus shortens the wait. Losing it changes nothing, so that row waits the
  // full fifteen seconds like the row without a change.
  const Case cases[] = {
      {"focus lost and regained", {false, true}, 3},
      {"focus lost only", {false}, 15},
      {"no focus change", {}, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w;
    engine::LocationService::Install(
        w.engine(), std::make_unique<ScriptedLocationSource>(ScriptedLocationSource::Options{.refuseStart = true}));
    auto* service = w.engine().CreateObject("GPS")->AddComponent<GPSLocationService>();
    std::vector<std::pair<GPSStatus, double>> changes;
    service->OnStatusChanged.Subscribe(
        [&](GPSStatus st) { changes.emplace_back(st, w.engine().times().unscaledTime); });
    ASSERT_TRUE(w.StepUntil([&] { return !changes.empty(); }, 20, kDt));
    ASSERT_EQ(changes[0].first, GPSStatus::Failed);
    // StepUntil stops on the frame of the failure, and its time is the start of the measured wait.
    const double failedAt = changes[0].second;

    w.StepFor(3, kDt);
    for (bool hasFocus : c.focusAtThreeSeconds) w.engine().SetApplicationFocus(hasFocus);
    ASSERT_TRUE(w.StepUntil([&] { return changes.size() >= 2; }, 200, kDt));
    EXPECT_EQ(changes[1].first, GPSStatus::Initializing) << "a new pass";
    // Focus changes between two frames and is noticed in the next, so the new pass may come one
    // frame late: 3.125 s for an expected 3. The tiny extra term absorbs rounding.
    EXPECT_NEAR(changes[1].second - failedAt, c.retryAfterSec, kDt + 1e-9);
  }
}

// The threshold is exclusive: 80 m is degraded, exactly 50 m counts as good and 50.5 m is degraded
// again.
TEST_F(GPSLocationServiceTest, DegradedAccuracyFollowsTheThreshold) {
  StartRunning(80);
  EXPECT_EQ(gps->Status(), GPSStatus::DegradedAccuracy);
  source->SetPosition(kLat, kLon, 50);
  world.StepFor(1, kDt);
  EXPECT_EQ(gps->Status(), GPSStatus::Running) << "50 m is not above the threshold";
  rec.Clear();
  source->SetPosition(kLat, kLon, 50.5);
  world.StepFor(1, kDt);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"accuracy 505", "status DegradedAccuracy", "location"}));
}

TEST_F(GPSLocationServiceTest, SignalLostAndRestored) {
  StartRunning();
  source->SetSignal(false);
  rec.Clear();
  // The timeout is passed only when more than ten seconds have gone by, so the status holds at 10
  // s and has changed by 11 s.
  world.StepFor(10, kDt);
  EXPECT_EQ(gps->Status(), GPSStatus::Running) << "ten seconds are not yet more than the timeout";
  world.StepFor(1, kDt);
  EXPECT_EQ(gps->Status(), GPSStatus::SignalLost);
  world.StepFor(5, kDt);
  EXPECT_EQ(rec.Count("lost"), 1);
  EXPECT_EQ(rec.Count("status SignalLost"), 1);
  // Ten, one and five seconds of stepping at one publication a second make sixteen; losing the
  // signal does not interrupt them.
  EXPECT_EQ(rec.Count("location"), 16) << "the last position keeps being published";
  EXPECT_FLOAT_EQ(gps->Latitude(), static_cast<float>(kLat));
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "[GPS] Senal perdida (1"), 1);

  rec.Clear();
  // The position is moved before the signal returns, so the first fix after the gap can be told
  // from the last one before it.
  source->SetPosition(kLat + 0.0001, kLon, 8);
  source->SetSignal(true);
  world.StepFor(1, kDt);
  // The accuracy is 8 m as before the gap, so no accuracy event comes between the status and the
  // position.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"restored", "status Running", "location"}));
  EXPECT_FLOAT_EQ(gps->Latitude(), static_cast<float>(kLat + 0.0001));
  EXPECT_TRUE(log.contains("[GPS] Senal recuperada."));
}

TEST_F(GPSLocationServiceTest, StatusLeavesRunningWhenTheDeviceStops) {
  StartRunning();
  rec.Clear();
  source->StopByPlatform();
  world.StepFor(1, kDt);
  EXPECT_EQ(gps->Status(), GPSStatus::Failed);
  EXPECT_TRUE(log.contains("[GPS] El servicio dejo de correr."));
  EXPECT_TRUE(log.contains("[GPS] El servicio se detuvo. Reintentando..."));
  // Fifteen seconds for the retry wait and one and a half for the device to start again and give a
  // fix.
  world.StepFor(15 + 1.5, kDt);
  EXPECT_EQ(rec.events[0], "status Failed");
  EXPECT_EQ(rec.Count("status Initializing"), 1);
  EXPECT_EQ(gps->Status(), GPSStatus::Running) << "the next pass starts the device again";
  // One start at the beginning and one by the retry: the service must start the device anew after
  // the platform has stopped it.
  EXPECT_EQ(source->startCount(), 2);
}

TEST_F(GPSLocationServiceTest, EndingTheServiceStopsTheDevice) {
  struct Case {
    const char* name;
    bool withFix;     // false: the device is still initialising
    bool deactivate;  // else destroy
  };
  const Case cases[] = {{"destroyed while starting", false, false},
                        {"destroyed while running", true, false},
                        {"deactivated while running", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w;
    auto owned = std::make_unique<ScriptedLocationSource>();
    ScriptedLocationSource* s = owned.get();
    // Without a position the source has no fix to give, which keeps the service in its starting
    // phase while the device itself is already running.
    if (c.withFix) s->SetPosition(kLat, kLon);
    auto& device = engine::LocationService::Install(w.engine(), std::move(owned));
    engine::GameObject* obj = w.engine().CreateObject("GPS");
    auto* service = obj->AddComponent<GPSLocationService>();
    w.StepFor(2, kDt);
    ASSERT_TRUE(s->started());
    if (c.deactivate) {
      obj->SetActive(false);
    } else {
      w.engine().Destroy(obj);
    }
    // The shutdown is checked one frame after the object is destroyed or switched off.
    w.Step(kDt);
    EXPECT_FALSE(s->started());
    EXPECT_EQ(device.status(), engine::LocationServiceStatus::Stopped);
    if (c.deactivate) {
      obj->SetActive(true);
      // The status was Running before the object was switched off, so it could be a leftover; the
      // device must also have been started again.
      ASSERT_TRUE(w.StepUntil([&] { return service->Status() == GPSStatus::Running && s->started(); }, 30, kDt));
    } else {
      EXPECT_EQ(GPSLocationService::Instance(), nullptr);
    }
  }
}

TEST_F(GPSLocationServiceTest, OriginLatchesOnTheFirstRealFixOnly) {
  Install({.enabledByUser = false});
  source->SetPosition(kLat, kLon);
  Spawn();
  world.StepFor(1, kDt);
  ASSERT_EQ(gps->Status(), GPSStatus::LocationDisabled);
  EXPECT_FALSE(GeoAnchorOrigin::HasOrigin);

  source->SetEnabledByUser(true);
  // Focus has to be lost before it can be regained, and regaining it is what ends the wait after
  // the switched-off pass.
  world.engine().SetApplicationFocus(false);  // the player looks at the settings...
  world.engine().SetApplicationFocus(true);   // ...and comes back
  ASSERT_TRUE(world.StepUntil([&] { return gps->HasRealFix(); }, 30, kDt));
  EXPECT_TRUE(GeoAnchorOrigin::HasOrigin);
  // The origin comes from the published float position, so the expected value is rounded to float
  // first and then widened; the plain double would not be equal.
  EXPECT_DOUBLE_EQ(GeoAnchorOrigin::OriginLat, static_cast<double>(static_cast<float>(kLat)));
  EXPECT_DOUBLE_EQ(GeoAnchorOrigin::OriginLon, static_cast<double>(static_cast<float>(kLon)));

  source->SetPosition(kLat + 0.001, kLon + 0.001);
  world.StepFor(2, kDt);
  EXPECT_FLOAT_EQ(gps->Latitude(), static_cast<float>(kLat + 0.001));
  // The player has moved by 0.001 degrees, and the published position follows while the origin
  // stays on the first fix.
  EXPECT_DOUBLE_EQ(GeoAnchorOrigin::OriginLat, static_cast<double>(static_cast<float>(kLat)));

  // The map scene is entered again somewhere else: the run keeps its origin.
  world.engine().Destroy(&gps->gameObject());
  // The destruction has to take effect before another service is spawned, since a second one
  // beside a live instance has its object destroyed.
  world.Step(kDt);
  source->SetPosition(kLat - 0.002, kLon);
  Spawn();
  ASSERT_TRUE(world.StepUntil([&] { return gps->HasRealFix(); }, 30, kDt));
  // The new service gets its first fix 0.002 degrees further south, yet the origin is static and
  // already latched, so the earlier latitude must remain.
  EXPECT_DOUBLE_EQ(GeoAnchorOrigin::OriginLat, static_cast<double>(static_cast<float>(kLat)));
}

TEST_F(GPSLocationServiceTest, OneInstancePerSceneAndAFailingListenerDoesNotEndIt) {
  StartRunning();
  engine::GameObject* second = world.engine().CreateObject("GPS 2");
  second->AddComponent<GPSLocationService>();
  world.Step(kDt);
  EXPECT_EQ(world.engine().Find("GPS 2"), nullptr) << "the second service's object is destroyed";
  EXPECT_EQ(GPSLocationService::Instance(), gps);

  // Added after the recorder, which therefore still notes each position before this listener
  // throws. Three positions in three seconds show that the exception does not end the publishing
  // loop.
  gps->OnLocationUpdated.Subscribe([](float, float) { throw std::runtime_error("listener bug"); });
  rec.Clear();
  world.StepFor(3, kDt);
  EXPECT_EQ(rec.Count("location"), 3) << "the service keeps publishing";
  EXPECT_TRUE(log.contains("listener bug"));
}

}  // namespace
}  // namespace kemu
