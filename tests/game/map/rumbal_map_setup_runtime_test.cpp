// The map set-up at run time: the readiness gate, the zoom preload, the zoom
// and pan limits with their anchor, and the one-finger turn.

#include "game/map/rumbal_map_setup.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"
#include "engine/store/preference_store.h"
#include "game/core/kemu_diagnostico_pantalla.h"
#include "game/core/kemu_touch_guard.h"
#include "tests/game/map/live_map_fixture.h"

namespace kemu::test {
namespace {

using kemu::RumbalMapSetup;

// Runs the map set-up inside a live map and watches it become ready, limit panning and turn the
// camera. WithSetup adjusts the set-up before it starts; the tests then step the world and read
// the outcome from the zoom events, the log, the saved preferences and the view. Readiness comes
// either from tiles that have gone quiet or from a maximum wait, and PanWorld combines short waits
// with stalled tiles to get past it quickly. Its location starts switched off, so the tests decide
// when real fixes begin.
constexpr double kDt = 1.0 / 32.0;

LiveMapOptions WithSetup(std::function<void(RumbalMapSetup&)> set = {}) {
  LiveMapOptions o;
  o.withSetup = true;
  // The hook keeps its own copy of set, because the options outlive this call. Calling an empty
  // std::function would throw, hence the check.
  o.before = [set](kemu::MapPlayerController&, RumbalMapSetup* s) {
    if (set) set(*s);
  };
  return o;
}

// Checks before each step, so it stops on the first ready frame and returns the set-up's own
// clock. Running out of frames gives -1, which cannot pass for a wait of 18 or 28 s.
double ReadySeconds(LiveMap& m, int maxFrames) {
  for (int i = 0; i < maxFrames && !m.setup->MapReady(); ++i) m.world.Step(kDt);
  return m.setup->MapReady() ? m.setup->SegundosDesdeInicio() : -1;
}

TEST(RumbalMapSetupRuntimeTest, ReadyOnceTilesAreQuietAndThePreloadIsDone) {
  LiveMap m(WithSetup());
  std::vector<float> zooms;
  m.view->zoomChanged.Subscribe([&](float, float z) { zooms.push_back(z); });
  EXPECT_FALSE(m.input->enabled()) << "no map input before the map is ready";
  ASSERT_TRUE(PumpUntil(
      m.world, [&] { return m.setup->MapReady(); }, kPumpCap, kDt));
  const double t = m.setup->SegundosDesdeInicio();
  EXPECT_GE(t, 1.0) << "at least a second passes";
  EXPECT_LT(t, 18.0);
  EXPECT_TRUE(m.log.contains("precarga=completa")) << "clean, not by timeout";
  EXPECT_TRUE(m.input->enabled());
  EXPECT_EQ(engine::TileManager::maxConcurrentDownloads(), m.setup->effectiveMaxDownloads);
  EXPECT_EQ(engine::Prefs::GetInt(RumbalMapSetup::PrefMapaCargado, 0), 1);
  EXPECT_FALSE(RumbalMapSetup::EsPrimeraCarga());
  // A clean load is remembered in the preferences, which shortens the longest wait from the 28 s
  // of a first load to 18 s.
  EXPECT_EQ(m.setup->MaxEsperaEfectiva(), 18.0f);
  // Start zoom 20 and minimum 19: one level below is fetched, then the zoom comes back.
  EXPECT_EQ(zooms, (std::vector<float>{19, 20}));
  int z19 = 0;
  // rfind at position 0 tests for a prefix: the path begins with the zoom level, and each match
  // adds 1.
  for (const auto& r : m.tiles.requests()) z19 += r.path.rfind("/19/", 0) == 0;
  EXPECT_GT(z19, 0);
}

TEST(RumbalMapSetupRuntimeTest, PreloadStepsDownToTheMinimumAndRestoresTheZoom) {
  LiveMap m(WithSetup());
  m.setup->effectiveNivelesPrecarga = 3;  // after creation, before the start
  // A minimum between two levels: three steps down from 20 would end at 17, but the last is held
  // at 17.5 and still counts as the third level.
  m.setup->minZoom = 17.5f;
  std::vector<float> zooms;
  m.view->zoomChanged.Subscribe([&](float, float z) { zooms.push_back(z); });
  ASSERT_TRUE(PumpUntil(
      m.world, [&] { return m.setup->precargaCompleta; }, kPumpCap, kDt));
  // 19, 18, then 17.5 (level 17) is the last level above the minimum.
  EXPECT_EQ(zooms, (std::vector<float>{19, 18, 17.5f, 20}));
  EXPECT_TRUE(m.log.contains("[MapSetup] Precarga de zoom lista: 3 nivel(es) por debajo de 20.0"));
}

TEST(RumbalMapSetupRuntimeTest, SlowTilesMakeTheMapReadyAtTheMaximumWait) {
  struct Case {
    bool firstLoad;
    double seconds;
  };
  for (const Case c : {Case{true, 28}, Case{false, 18}}) {
    SCOPED_TRACE(c.seconds);
    LiveMapOptions o = WithSetup();
    o.stallTiles = true;
    LiveMap m(o);
    // Written after the map is built but before it steps, so the set-up sees a later load and not
    // a first one.
    if (!c.firstLoad) engine::Prefs::SetInt(RumbalMapSetup::PrefMapaCargado, 1);
    EXPECT_EQ(RumbalMapSetup::EsPrimeraCarga(), c.firstLoad);
    EXPECT_NEAR(ReadySeconds(m, 40 * 32), c.seconds, kDt + 1e-9);
    EXPECT_TRUE(m.log.contains("INCOMPLETA por timeout"));
    // The value stays as it was before the timeout, so a first load that timed out still counts as
    // a first load next time and gets the 28 s again.
    EXPECT_EQ(engine::Prefs::GetInt(RumbalMapSetup::PrefMapaCargado, 0), c.firstLoad ? 0 : 1)
        << "a timeout never marks the map as loaded";
    EXPECT_TRUE(m.input->enabled());
  }
}

// Fallback positions first, then a real fix 2.2 km north of the default position.
struct PanWorld {
  // The options must be complete before m is constructed, so a lambda called in the initialiser
  // list builds them.
  PanWorld()
      : m([] {
          LiveMapOptions o =
              WithSetup([](RumbalMapSetup& s) { s.maxWaitPrimeraVezSeconds = 0, s.maxWaitSeconds = 0.5f; });
          o.locationEnabled = false;
          o.stallTiles = true;
          return o;
        }()) {}
  LiveMap m;
};

TEST(RumbalMapSetupRuntimeTest, PanRangeStandsOnTheFirstRealFixAndMovesWithTheAvatar) {
  PanWorld w;
  LiveMap& m = w.m;
  m.world.StepFor(16, kDt);  // past the service's retry, which publishes the default position again
  ASSERT_TRUE(m.setup->MapReady());
  ASSERT_TRUE(m.log.contains("[GPS] El GPS del dispositivo esta desactivado."));
  EXPECT_FALSE(m.setup->hasAnchorCandidate) << "fallback positions do not anchor the pan range";
  EXPECT_EQ(m.view->locationRange(), nullptr);
  m.source->SetEnabledByUser(true);
  ASSERT_TRUE(m.world.StepUntil([&] { return m.gps->HasRealFix(); }, 40 * 32, kDt));
  m.world.StepFrames(3, kDt);
  ASSERT_TRUE(m.setup->locationAnchored);
  EXPECT_NEAR(m.setup->anchorLat, kLat0, 1e-5);
  EXPECT_NEAR(m.setup->anchorLon, kLon0, 1e-5);

  // Walking 2.2 km north, farther than the range: the map keeps the avatar in the middle.
  m.WalkTo(0, 2200);
  m.world.StepFor(4, kDt);
  const engine::GeoPoint c = m.view->center();
  EXPECT_LT(m.ShownMetersFrom(c.lat, c.lon), 2.0);
  EXPECT_LT(m.ShownMetersFromFix(kLat0 + NorthDeg(2200), kLon0), 0.1);
  EXPECT_TRUE(m.log.contains("[MapSetup] Zona de paseo recentrada en el avatar"));
}

TEST(RumbalMapSetupRuntimeTest, WithoutTheAvatarDrivingGpsRecentresWithinThePanRange) {
  PanWorld w;
  LiveMap& m = w.m;
  // Takes the avatar out of the way so that the fixes move the map themselves. The range then
  // stays on its first anchor instead of moving along, as the absent log line at the end confirms.
  m.avatar->followPlayer = false;
  m.world.StepFor(1, kDt);
  m.source->SetEnabledByUser(true);
  ASSERT_TRUE(m.world.StepUntil([&] { return m.gps->HasRealFix(); }, 40 * 32, kDt));
  m.world.StepFor(2, kDt);
  const engine::GeoPoint start = m.view->center();
  EXPECT_NEAR(start.lat, kLat0, 1e-5) << "GPS fixes recentre the map";
  m.WalkTo(0, 2200);
  m.world.StepFor(3, kDt);
  const engine::GeoPoint c = m.view->center();
  // The fix lies about 0.02 degrees north (2200 m at some 111 km per degree), twice the range of
  // 0.01, so the centre cannot reach it.
  EXPECT_LE(c.lat, kLat0 + 0.01 + 1e-6) << "the centre stays inside the pan range";
  EXPECT_GT(c.lat, kLat0 + 0.001) << "and moves toward the fix as far as the range lets it";
  EXPECT_FALSE(m.log.contains("recentrada"));
}

TEST(RumbalMapSetupRuntimeTest, OneFingerTurnsTheCameraThroughTheTouchGuard) {
  PanWorld w;
  LiveMap& m = w.m;
  kemu::KemuTouchGuard::Crear();
  engine::Input& input = engine::Input::For(m.world.engine());
  input.touchscreenPresent = true;
  m.world.StepFor(1, kDt);
  ASSERT_TRUE(m.setup->MapReady());
  // Every check compares with this yaw, so the turns add up: 10 after the first drag, still 10
  // through the pinch and the block, 15 at the end.
  const float yaw0 = m.orbit->yaw;
  input.InjectTouch(1, engine::TouchPhase::Began, {500, 500});
  m.world.Step(kDt);
  input.InjectTouch(1, engine::TouchPhase::Moved, {600, 540});
  m.world.Step(kDt);
  EXPECT_NEAR(m.orbit->yaw - yaw0, 10, 1e-3) << "100 px to the right at 0.1 degrees per pixel";
  input.InjectTouch(2, engine::TouchPhase::Began, {200, 200});
  m.world.Step(kDt);
  input.InjectTouch(1, engine::TouchPhase::Moved, {700, 540});
  m.world.Step(kDt);
  EXPECT_NEAR(m.orbit->yaw - yaw0, 10, 1e-3) << "two fingers belong to the pinch";
  input.InjectTouch(2, engine::TouchPhase::Ended, {200, 200});
  m.world.StepFrames(2, kDt);
  const engine::Component* owner = m.orbit;
  kemu::MapInputGate::Block(owner, false);
  input.InjectTouch(1, engine::TouchPhase::Moved, {800, 540});
  m.world.Step(kDt);
  EXPECT_NEAR(m.orbit->yaw - yaw0, 10, 1e-3) << "a blocked map does not turn";
  kemu::MapInputGate::Unblock(owner);
  // The finger went on from 700 to 800 while the map was blocked. Only the 50 px since then count,
  // 5 degrees, so travel under a block is not made up afterwards.
  input.InjectTouch(1, engine::TouchPhase::Moved, {850, 540});
  m.world.Step(kDt);
  EXPECT_NEAR(m.orbit->yaw - yaw0, 15, 1e-3);
}

TEST(RumbalMapSetupRuntimeTest, TheDiagnosticsOverlayReadsTheLiveMapAndTheOptimizer) {
  using kemu::KemuDiagnosticoPantalla;
  using Optimizer = kemu::KemuTileTextureOptimizer;
  // No housekeeping unloads, and every download in: the count the overlay
  // showed at its last refresh is still the count when it is compared.
  LiveMap m(WithSetup([](RumbalMapSetup& s) {
    s.mostrarDiagnosticoMemoria = true;
    s.tileUnloadInterval = 3600;
  }));
  ASSERT_TRUE(PumpUntil(
      m.world, [&] { return m.setup->MapReady() && m.view->tileManager().PendingCount() == 0; },
      kPumpCap, kDt));
  // Gives the overlay time to refresh after the last tile arrived, since its text is compared with
  // a count taken now.
  m.world.StepFor(1.1);
  KemuDiagnosticoPantalla* d = KemuDiagnosticoPantalla::Instancia();
  ASSERT_NE(d, nullptr);
  int cargados = 0;
  for (const auto& t : m.view->tileManager().tiles()) cargados += t->status() == engine::TileStatus::Loaded;
  ASSERT_GT(cargados, 0);
  EXPECT_EQ(KemuDiagnosticoPantalla::fuentes().tilesCargados(), cargados);
  const std::string esperado =
      "tiles=" + std::to_string(cargados) + " a " + std::to_string(Optimizer::ResolucionObjetivo()) + "px";
  EXPECT_NE(d->vivo.find(esperado), std::string::npos) << esperado << " / " << d->vivo;
  EXPECT_NE(Optimizer::ResolucionObjetivo(), 0);
  EXPECT_NE(d->vivo.find("\ntiles ok="), std::string::npos) << "the optimizer's summary closes the text: " << d->vivo;
  // The overlay outlives the map object, so d stays usable. The -1 tells a missing view from a map
  // with no loaded tiles, which would read 0.
  m.world.engine().Destroy(m.map);
  m.world.StepFor(1.1);
  EXPECT_NE(d->vivo.find("tiles=-1 a "), std::string::npos) << "no map view once the map is gone: " << d->vivo;
}

}  // namespace
}  // namespace kemu::test
