// The connectivity verdict against real probes: loopback servers that answer
// (or refuse) and a forced network interface. Every answer is delivered before
// the next frame, so a probe takes exactly one frame and timings are exact to
// the frame step.
#include "game/accounts/connectivity_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/mapview/tile_manager.h"
#include "engine/net/http_client.h"
#include "engine/net/network_reachability.h"
#include "engine/net/network_state.h"
#include "engine/scene/engine.h"
#include "game/accounts/kemu_backend_settings.h"
#include "tests/support/http_frames.h"
#include "tests/support/refused_port.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"
#include "tests/support/tile_server_map.h"
#include "tools/loopback/loopback_server.h"

namespace kemu {
namespace {

using engine::Reachability;

// The frame step of the simulated clock. The tolerances below are written as multiples of it,
// since a probe can only start or end on a frame.
constexpr double kDt = 0.1;

// Runs one ConnectivityService in a simulated world against loopback servers, recording its
// events, forensic lines and warnings. A test chooses what the probes will meet with Targets(),
// then moves time by frames. Answers are handed over before each frame, so one frame sends a probe
// and the next applies its verdict.
class ConnectivityServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::NetworkReachability::Force(Reachability::ReachableViaLocalAreaNetwork);
    // The line arrives as a view, so emplace_back makes an owned string that can still be read
    // after the call.
    ConnectivityService::SetForensicLog([this](std::string_view line) { forensic.emplace_back(line); });
    // Closing each connection keeps an idle pooled one from holding the
    // server's shutdown.
    const loopback::LoopbackHeaders close = {{"Connection", "close"}};
    server.Reply("HEAD", "/ok/generate_204", {.status = 204, .headers = close});
    server.Reply("HEAD", "/portal/generate_204", {.status = 200, .body = "<html>login</html>", .headers = close});
    server.Reply("HEAD", "/plain", {.status = 200, .headers = close});
    backend.Reply("HEAD", "/api", {.status = 500, .headers = close});
    // The backend speaks TLS with the loopback certificate, so that certificate has to be the
    // trusted CA for its answers to get through.
    KemuBackendSettings::SetCaFile(std::string(KEMU_SOURCE_DIR) + "/tests/support/fixtures/loopback_cert.pem");
  }

  // Points the backend origin at the TLS server ("/") or at a dead address
  // ("refused"), and gives the public addresses to probe.
  ConnectivitySettings Targets(const std::string& origin, std::vector<std::string> publicPaths) {
    const std::string dead = "https://127.0.0.1:" + std::to_string(refused.port());
    // The origin is set through a static call, so Targets(), and with it AllDead() and AllWell(),
    // changes shared state at once, besides returning settings. Calling one in mid-test therefore
    // does more than build a value.
    EXPECT_EQ(KemuBackendSettings::SetOrigen(origin == "refused" ? dead : backend.url(origin)), "");
    ConnectivitySettings s;
    // The default public addresses are dropped so that the probes go only to addresses the test
    // controls.
    s.DestinosGenerales.clear();
    for (const auto& p : publicPaths)
      s.DestinosGenerales.push_back(p == "refused" ? refused.url("/generate_204") : server.url(p));
    return s;
  }
  ConnectivitySettings AllDead() { return Targets("refused", {"refused", "refused"}); }
  // One good public address is enough for success: the backend and the second address still
  // refuse.
  ConnectivitySettings AllWell() { return Targets("refused", {"/ok/generate_204", "refused"}); }

  ConnectivityService* Create(ConnectivitySettings s) {
    auto* obj = world.engine().CreateObject("ConnectivityService");
    auto* service = obj->AddComponent<ConnectivityService>(std::move(s));
    // Subscribed before the service's first frame, so the counters miss no change of verdict. A
    // further Create() overwrites both ids and adds to the same counters.
    lost = service->OnConnectivityLost.Subscribe([this] { ++lostCount; });
    restored = service->OnConnectivityRestored.Subscribe([this] { ++restoredCount; });
    return service;
  }

  // Hands every outstanding answer over, then steps one frame.
  void Frame(double dt = kDt) { test::StepAfterAnswers(world, dt); }
  void RunFor(double seconds) { test::RunAfterAnswersFor(world, seconds, kDt); }
  template <typename Pred>
  bool RunUntil(Pred done, double maxSeconds) {
    // The limit is in simulated seconds, not wall time. The predicate is tested before each frame,
    // so no frame runs if it already holds, and it is read once more at the end so that success on
    // the last frame still counts.
    const double end = now() + maxSeconds;
    while (!done() && now() < end) Frame();
    return done();
  }
  // The unscaled clock is the one that proximaPrueba(), primerFalloEn() and ultimoTraficoOk() are
  // compared with.
  double now() const { return const_cast<test::TestWorld&>(world).engine().times().unscaledTime; }

  std::vector<std::string> forensic;
  int lostCount = 0;
  int restoredCount = 0;
  engine::ListenerId lost = 0, restored = 0;
  engine::LogCapture log;
  loopback::LoopbackServer server;
  loopback::LoopbackServer backend{{.tls = true}};
  test::RefusedPort refused;
  // Declared last and so destroyed first: the service in it goes while the servers, the log and
  // the counters its listeners write to still exist.
  test::TestWorld world;
};

TEST_F(ConnectivityServiceTest, WithInterfaceUpOfflineNeedsTwentySecondsOfFailures) {
  auto* service = Create(AllDead());
  Frame();  // Start: immediate probe
  Frame();  // its verdict
  ASSERT_EQ(service->fallosSeguidos(), 1);
  // The 20 s are counted from this first failure, not from the service's creation.
  const double firstFailure = service->primerFalloEn();
  EXPECT_TRUE(service->IsOnline());
  EXPECT_NEAR(service->proximaPrueba() - now(), 2.0, 1e-6) << "held back: twice the first-failure wait";

  ASSERT_TRUE(RunUntil([&] { return !service->IsOnline(); }, 40));
  const double declaredAt = now();
  EXPECT_GE(declaredAt, firstFailure + 20.0);
  // Probes are at most 2 s apart here, so the first one to fail after the 20 s mark ends by 20 + 2
  // + 0.2 = 22.2 s, the 0.2 being its two frames.
  EXPECT_LE(declaredAt, firstFailure + 20.0 + 2.0 + 2 * kDt) << "the first failed probe after 20 s declares";
  EXPECT_GE(service->fallosSeguidos(), 3);
  EXPECT_EQ(lostCount, 1);
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "[Connectivity] Sin conexion a internet/datos."), 1);
  ASSERT_EQ(forensic.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test. The number of
  // failures is taken from the service because it depends on the waits between probes.
  EXPECT_EQ(
      forensic[0].rfind(
          "CONEXION declarada perdida: " + std::to_string(service->fallosSeguidos()) + " sondeos fallidos en ", 0),
      0u);
  EXPECT_NE(forensic[0].find(" s, interfaz=ReachableViaLocalAreaNetwork"), std::string::npos);
  EXPECT_TRUE(engine::NetworkState::internetReachable())
      << "with an interface up the map's tiles keep trying: one that arrives proves the connection";

  // While offline each further failed probe repeats the line.
  RunFor(1.6);
  // One more failed probe fits into the 1.6 s, giving a second line, while the lost event stays at
  // one because the verdict did not change.
  EXPECT_EQ(forensic.size(), 2u);
  EXPECT_EQ(lostCount, 1);
}

TEST_F(ConnectivityServiceTest, RecentTrafficKeepsOnlineHoweverManyProbesFail) {
  auto* service = Create(AllDead());
  // Sixty seconds in all, three times the span that declares offline in the test above, with each
  // report no more than about 10 s old. Failures pass ten without a verdict, so their number and
  // duration do not decide alone.
  for (int i = 0; i < 6; ++i) {
    ConnectivityService::ReportarTraficoOk();  // a map tile every 10 s
    RunFor(10);
  }
  EXPECT_TRUE(service->IsOnline());
  EXPECT_GT(service->fallosSeguidos(), 10);
  EXPECT_EQ(lostCount, 0);
  EXPECT_TRUE(forensic.empty());
}

TEST_F(ConnectivityServiceTest, LosingTheInterfaceForcesAProbeAndThreeQuickFailuresDeclare) {
  auto* service = Create(AllWell());
  RunFor(3);
  ASSERT_TRUE(service->IsOnline());
  ASSERT_GT(service->proximaPrueba(), now() + 5) << "next regular probe is ~10 s away";
  // The generation moves on when a new probe begins, which lets the test notice the forced probe
  // without watching the servers.
  const int generationBefore = service->generacion();

  // The targets go dead before the interface drops, so the forced probe cannot find the address
  // that answered until now.
  service->settings = AllDead();
  engine::NetworkReachability::Force(Reachability::NotReachable);
  const double lostAt = now();
  ASSERT_TRUE(RunUntil([&] { return service->generacion() != generationBefore; }, 3));
  EXPECT_NEAR(now() - lostAt, 1.0, 0.25 + 2 * kDt) << "forced probe about a second after the loss";
  const double forcedAt = now();

  ASSERT_TRUE(RunUntil([&] { return !service->IsOnline(); }, 5));
  // Three failures one second apart; each probe takes a frame to start and one to end.
  EXPECT_GE(now() - forcedAt, 2.0);
  // Two waits of 1 s lie between three failures, and three probes of two frames each add up to 0.6
  // s, so the limit is 2.6 s. The 1e-6 absorbs rounding in the summed frame times.
  EXPECT_LE(now() - forcedAt, 2.0 + 6 * kDt + 1e-6);
  EXPECT_EQ(service->fallosSeguidos(), 3);
  ASSERT_EQ(forensic.size(), 1u);
  // Only 2 s of failures are enough here: the 20 s minimum holds only while an interface is up.
  EXPECT_EQ(forensic[0].rfind("CONEXION declarada perdida: 3 sondeos fallidos en 2 s", 0), 0u) << forensic[0];
  EXPECT_NE(forensic[0].find("interfaz=NotReachable"), std::string::npos);
  EXPECT_FALSE(engine::NetworkState::internetReachable()) << "no interface and offline: the map's downloads wait";

  // Traffic proves nothing while the interface is still down...
  ConnectivityService::ReportarTraficoOk();
  EXPECT_FALSE(service->IsOnline());
  // ...but with it back, one tile declares online at once, before any probe.
  engine::NetworkReachability::Force(Reachability::ReachableViaCarrierDataNetwork);
  ConnectivityService::AlDescargarTile();
  EXPECT_TRUE(service->IsOnline());
  EXPECT_EQ(service->fallosSeguidos(), 0);
  // -1 means that no run of failures is open.
  EXPECT_EQ(service->primerFalloEn(), -1);
  EXPECT_EQ(restoredCount, 1);
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "[Connectivity] Conexion recuperada."), 1);
  EXPECT_TRUE(engine::NetworkState::internetReachable());
}

TEST_F(ConnectivityServiceTest, OnlyRealAnswersCount) {
  struct Case {
    const char* name;
    const char* backend;
    std::vector<std::string> destinos;
    // Whether the probe should count as a success, whatever status the answer had.
    bool answered;
  };
  // The same status 200 is judged by address: on a generate_204 path it is a portal's page and
  // fails, on a plain page it passes. From the backend even a 500 passes, since some server had to
  // send it.
  const std::vector<Case> cases = {
      {"public 204", "refused", {"refused", "/ok/generate_204"}, true},
      {"captive portal 200 on generate_204", "refused", {"/portal/generate_204", "refused"}, false},
      {"backend 500 still answers", "/", {"refused", "refused"}, true},
      {"plain public page 200", "refused", {"/plain"}, true},
      {"nobody", "refused", {"refused", "refused"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* service = Create(Targets(c.backend, c.destinos));
    Frame();
    Frame();
    EXPECT_FALSE(service->probando());
    EXPECT_EQ(service->fallosSeguidos(), c.answered ? 0 : 1);
    // The stamp is static and outlives each case's service. Comparing it with the current time,
    // which has moved on two frames since the last case, keeps an older success from passing for
    // this one.
    EXPECT_EQ(ConnectivityService::ultimoTraficoOk() == now(), c.answered);
    // The service must be gone before the next Create(), because a second one beside a living
    // first removes itself.
    world.engine().DestroyImmediate(&service->gameObject());
    ASSERT_EQ(ConnectivityService::Instance(), nullptr);
  }
}

TEST_F(ConnectivityServiceTest, FailureDuringSceneLoadOrLongFrameChangesNothing) {
  world.engine().scenes().registry().Register("Empty", [](engine::Engine&, engine::Scene&) {});
  auto* service = Create(AllDead());
  Frame();  // probe in flight
  ASSERT_TRUE(service->probando());
  // Loaded additively, so the scene holding the service and its running probe stays.
  world.engine().scenes().LoadSceneNow("Empty", engine::LoadSceneMode::Additive);
  Frame();
  EXPECT_EQ(service->fallosSeguidos(), 0);
  // The discarded failure is not counted, but the service tries again after 0.75 s instead of a
  // full interval.
  EXPECT_NEAR(service->proximaPrueba() - now(), 0.75, 1e-6);

  RunUntil([&] { return service->probando(); }, 2);
  // Ten times the normal step. The refused answers arrive in this frame, and a failure seen across
  // such a gap is discarded like the one during the load.
  Frame(1.0);  // a hitch while the probe runs
  EXPECT_EQ(service->fallosSeguidos(), 0);
  EXPECT_NEAR(service->proximaPrueba() - now(), 0.75, 1e-6);

  // The control case: with neither a load nor a hitch, the same dead targets do raise the count,
  // so the zeros above come from the exemptions.
  RunUntil([&] { return service->probando(); }, 2);
  Frame();
  EXPECT_EQ(service->fallosSeguidos(), 1) << "an ordinary failure counts";
}

TEST_F(ConnectivityServiceTest, ResumeCancelsTheProbeInFlightAndDropsItsResult) {
  auto* service = Create(AllDead());
  Frame();
  ASSERT_TRUE(service->probando());
  const int generation = service->generacion();

  // Old and new probe are given opposite outcomes, so a failure count above zero could only come
  // from the cancelled one.
  service->settings = AllWell();
  world.engine().applicationPause.Invoke(false);  // back from the background
  EXPECT_FALSE(service->probando());
  // Cancelling already advances the generation, before any new probe has gone out.
  EXPECT_GT(service->generacion(), generation);
  Frame();  // the failed answers of the old probe arrive now; the new probe starts
  Frame();
  EXPECT_EQ(service->fallosSeguidos(), 0) << "the cancelled probe's failure was applied";
  EXPECT_EQ(ConnectivityService::ultimoTraficoOk(), now());

  // Going to the background forgets the failure run.
  service->settings = AllDead();
  // The success just recorded puts the next regular probe about 10 s away, hence the limit of 15
  // s.
  RunUntil([&] { return service->fallosSeguidos() > 0; }, 15);
  ASSERT_GT(service->fallosSeguidos(), 0);
  world.engine().applicationPause.Invoke(true);
  EXPECT_EQ(service->fallosSeguidos(), 0);
  EXPECT_EQ(service->primerFalloEn(), -1);
}

TEST_F(ConnectivityServiceTest, RegainedFocusProbesAtOnceAndTheProbeItCutsCountsForNothing) {
  // Both servers answer here so that the requests reaching each can be counted.
  auto* service = Create(Targets("/", {"/ok/generate_204"}));
  RunFor(3);
  ASSERT_TRUE(service->IsOnline());
  const double regularProbe = service->proximaPrueba();
  ASSERT_GT(regularProbe, now() + 5) << "next regular probe is ~10 s away";
  const std::size_t seen = server.requests().size();
  const std::size_t seenBackend = backend.requests().size();
  const int generation = service->generacion();

  world.engine().SetApplicationFocus(false);
  // Two frames are enough for a probe to go out and be answered, so unchanged request counts show
  // that none was sent.
  Frame();
  Frame();
  EXPECT_EQ(service->generacion(), generation) << "losing the focus starts nothing";
  EXPECT_EQ(server.requests().size(), seen);
  EXPECT_EQ(backend.requests().size(), seenBackend);

  world.engine().SetApplicationFocus(true);
  Frame();  // raised in this frame's input phase; the probe goes out in its Update
  EXPECT_GT(service->generacion(), generation);
  Frame();  // its answers
  ASSERT_EQ(server.requests().size(), seen + 1) << "the public address and the backend, at once";
  ASSERT_EQ(backend.requests().size(), seenBackend + 1);
  EXPECT_EQ(server.requests().back().method, "HEAD");
  EXPECT_EQ(backend.requests().back().path, "/api");
  // More than 5 s ahead of the regular schedule, so the requests just seen belong to the probe
  // that the focus started.
  EXPECT_LT(now(), regularProbe - 5);
  EXPECT_EQ(ConnectivityService::ultimoTraficoOk(), now());

  // A probe in flight when the focus comes back is dropped, not applied.
  service->settings = AllDead();
  ASSERT_TRUE(RunUntil([&] { return service->probando(); }, 12));
  service->settings = AllWell();
  // Focus has to be lost first, for it is the return that triggers the probe. Both calls come
  // before the frame in which the dead probe's answers would be applied.
  world.engine().SetApplicationFocus(false);
  world.engine().SetApplicationFocus(true);
  Frame();  // the dead probe's failures are handed over, but focus cancels it first
  Frame();
  EXPECT_EQ(service->fallosSeguidos(), 0) << "the cut probe's failure was applied";
  EXPECT_EQ(ConnectivityService::ultimoTraficoOk(), now());
}

TEST_F(ConnectivityServiceTest, BootstrapMakesOnePersistentServiceAndASecondRemovesItself) {
  ConnectivityService::Bootstrap();
  ConnectivityService* first = ConnectivityService::Instance();
  ASSERT_NE(first, nullptr);
  first->settings = AllWell();  // before its first frame: no probe has gone out yet
  ConnectivityService::Bootstrap();
  EXPECT_EQ(world.engine().FindObjectsOfType<ConnectivityService>().size(), 1u);
  EXPECT_EQ(first->gameObject().name(), "ConnectivityService");
  EXPECT_EQ(first->gameObject().scene(), world.engine().scenes().persistentScene());

  // A duplicate with dead targets: had it survived and probed, it would have met only failures. It
  // removes itself during the next frame, so the pointer must not be used after that.
  auto* second = Create(AllDead());
  Frame();
  EXPECT_EQ(ConnectivityService::Instance(), first);
  EXPECT_EQ(world.engine().FindObjectsOfType<ConnectivityService>().size(), 1u);
  (void)second;
  Frame();
  // The first frame sent the surviving service's probe and the second applied it, so this verdict
  // comes from its own settings and not the duplicate's.
  EXPECT_TRUE(first->IsOnline());
  EXPECT_EQ(first->fallosSeguidos(), 0);
}

TEST_F(ConnectivityServiceTest, ThrowingListenerIsLoggedAndOthersStillHear) {
  auto* service = Create(AllDead());
  // With no minimum duration the number of failures decides, and the test need not run through 20
  // s.
  service->settings.segundosMinimosDeFallaConInterfaz = 0;
  service->OnConnectivityLost.Subscribe([] { throw std::runtime_error("listener bug"); });
  int after = 0;
  // Subscribed after the throwing listener, while Create()'s own came before it, so the two counts
  // cover both sides of the exception.
  service->OnConnectivityLost.Subscribe([&] { ++after; });
  ASSERT_TRUE(RunUntil([&] { return !service->IsOnline(); }, 10));
  EXPECT_EQ(lostCount, 1);
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(log.contains("listener bug"));
  RunFor(3);  // the service keeps probing
  // Further lines appear only when further probes fail, so the exception did not stop the probing.
  EXPECT_GT(forensic.size(), 1u);
}

// A tile the map really downloads proves the connection: it restores an
// offline verdict at once, before any probe. A tile read from the disk cache
// proves nothing.
TEST(ConnectivityServiceTileTest, ADownloadedTileRestoresTheVerdictACachedOneDoesNot) {
  constexpr int kX = test::MapFixture::kX, kY = test::MapFixture::kY;
  test::TileServer tiles;
  test::RefusedPort refused;
  test::TempFolder folder;
  {
    // This map lives only in the inner block: it downloads one tile into the folder and is gone
    // before the map under test opens the same folder with the same URL template.
    test::MapFixture warm(tiles.urlTemplate(), folder.path());
    ASSERT_TRUE(test::PumpUntil(warm.world, [&] { return warm.Loaded(16, kX, kY); }));
  }
  ASSERT_EQ(tiles.requestCount(), 1);

  test::MapFixture map(tiles.urlTemplate(), folder.path());
  engine::NetworkReachability::Force(Reachability::ReachableViaLocalAreaNetwork);
  ConnectivityService::SetForensicLog([](std::string_view) {});
  map.obj->SetActive(false);  // the map waits until the verdict is offline
  ConnectivitySettings s;
  ASSERT_EQ(KemuBackendSettings::SetOrigen("https://127.0.0.1:" + std::to_string(refused.port())), "");
  s.DestinosGenerales = {refused.url("/generate_204")};
  // One failure with no minimum duration declares offline, so the first refused probe is enough
  // and ten frames are ample.
  s.fallosParaDeclararSinConexion = 1;
  s.segundosMinimosDeFallaConInterfaz = 0;
  s.intervaloSinConexion = 600;  // no probe while the tiles come
  auto* service = map.world.engine().CreateObject("ConnectivityService")->AddComponent<ConnectivityService>(s);
  for (int i = 0; i < 10 && service->IsOnline(); ++i) test::StepAfterAnswers(map.world, 0.1);
  ASSERT_FALSE(service->IsOnline());
  // Kept to show later that no probe began in between, which leaves the tile as the only thing
  // that can have changed the verdict.
  const int generation = service->generacion();

  map.obj->SetActive(true);
  ASSERT_TRUE(test::PumpUntil(map.world, [&] { return map.Loaded(16, kX, kY); }));
  EXPECT_EQ(tiles.requestCount(), 1) << "the tile came from the disk cache";
  EXPECT_FALSE(service->IsOnline()) << "a cached tile proves nothing";

  // Three tiles along x is a tile that the first map never fetched, so it cannot come from the
  // disk and must be requested.
  map.CentreOnTile(16, kX + 3, kY);
  ASSERT_TRUE(test::PumpUntil(map.world, [&] { return service->IsOnline(); }));
  EXPECT_TRUE(map.Loaded(16, kX + 3, kY));
  // One request from the warm-up and one for the new tile; the cached one added none.
  EXPECT_EQ(tiles.requestCount(), 2);
  EXPECT_EQ(service->generacion(), generation) << "restored before any probe";
  EXPECT_EQ(service->fallosSeguidos(), 0);
  EXPECT_EQ(service->primerFalloEn(), -1);

  // tileDownloaded() is static and outlives the service, so a subscription left behind would call
  // into a destroyed object.
  EXPECT_EQ(engine::TileManager::tileDownloaded().Count(), 1u);
  map.world.engine().DestroyImmediate(&service->gameObject());
  EXPECT_EQ(engine::TileManager::tileDownloaded().Count(), 0u) << "the service that went stops listening";
}

}  // namespace
}  // namespace kemu
