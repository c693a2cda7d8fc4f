// The zoom-level tile retention on a real tile manager fed by a loopback tile
// server: which tiles it pins, that pins survive the unloading of unused
// tiles, how failed and disposed tiles are treated, and that every pin goes
// when retention is released, suspended, disabled or destroyed.

#include "game/map/kemu_retencion_niveles_zoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "game/map/rumbal_map_setup.h"
#include "tests/support/tile_server_map.h"

namespace kemu::test {
namespace {

using engine::MapTile;
using engine::TileStatus;
using Retencion = kemu::KemuRetencionNivelesZoom;

// The centre tile of the view at level 20, and the same place one and two levels up.
constexpr int kCx = 1000, kCy = 2000;

// A map at zoom 20 centred in tile (1000, 2000) with two parent levels, a map
// set-up of its own (limits 19.7 to 20.2) and the retention on the map object.
// The big tile-set asks for 17 x 17 tiles at level 20, wider than the radius.
struct RetencionFixture {
  struct Options {
    int texturePx = 4096;
    bool stall = true;  // tiles stay idle or loading: the geometry needs no image
    bool withSetup = true;
    int parentLevels = 2;
  };
  RetencionFixture() : RetencionFixture(Options{}) {}
  explicit RetencionFixture(Options o) : map(server.urlTemplate(), {}, o.texturePx, o.parentLevels) {
    if (o.stall) server.SetDefaultRule({.stall = true});
    if (o.withSetup) {
      // On an object of its own, so that it leaves this map's view alone.
      setup = map.world.engine().CreateObject("MapSetup")->AddComponent<kemu::RumbalMapSetup>();
      setup->minZoom = 19.7f;
      setup->maxZoom = 20.2f;
    }
    map.view->SetZoom(20);
    map.CentreOnTile(20, kCx, kCy);
  }
  // Adds the retention and steps the frame of its first revision.
  Retencion* Start() {
    ret = map.obj->AddComponent<Retencion>();
    map.world.Step();
    return ret;
  }
  const engine::TileManager& tm() const { return map.view->tileManager(); }
  bool Pinned(int z, int x, int y) const {
    const MapTile* t = map.Tile(z, x, y);
    return t && t->IsBlockedBy(ret);
  }
  int PinnedInList() const {
    int n = 0;
    for (const auto& t : tm().tiles()) n += t->IsBlockedBy(ret) ? 1 : 0;
    return n;
  }
  int PinnedAt(int z) const {
    int n = 0;
    for (const auto& t : tm().tiles()) n += t->zoom() == z && t->IsBlockedBy(ret) ? 1 : 0;
    return n;
  }

  TileServer server;  // outlives the world, which cancels its downloads first
  MapFixture map;
  kemu::RumbalMapSetup* setup = nullptr;
  Retencion* ret = nullptr;
};

TEST(KemuRetencionNivelesZoomTest, NearMeansWithinTheRadiusAtTheTilesOwnLevelAndRangeIsTheSetupsFlooredLimits) {
  TestWorld world;
  auto* setup = world.engine().CreateObject("MapSetup")->AddComponent<kemu::RumbalMapSetup>();
  setup->minZoom = 19.7f;
  setup->maxZoom = 20.2f;
  auto* ret = world.engine().CreateObject("Retencion")->AddComponent<Retencion>();
  EXPECT_EQ(ret->zoomMin, 19);
  EXPECT_EQ(ret->zoomMax, 20);
  EXPECT_EQ(Retencion::Instance(), ret);

  struct Case {
    int z, x, y;
    bool cerca, enRango;
  };
  const Case cases[] = {
      {20, 1006, 2000, true, true},  {20, 1007, 2000, false, true}, {20, 995, 2000, true, true},
      {20, 994, 2000, false, true},  {20, 1000, 2006, true, true},  {20, 1000, 1994, false, true},
      {19, 503, 1000, true, true},   {19, 506, 1000, true, true},   {19, 507, 1000, false, true},
      {19, 500, 1007, false, true},  {18, 250, 500, true, false},   {21, 2001, 4001, true, false},
      {17, 125, 250, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.z << "/" << c.x << "/" << c.y);
    const MapTile tile(c.z, c.x, c.y);
    EXPECT_EQ(ret->CercaDeLaVista(tile, 20, kCx + 0.5, kCy + 0.5), c.cerca);
    EXPECT_EQ(ret->DentroDelRango(tile), c.enRango);
  }
}

TEST(KemuRetencionNivelesZoomTest, ARevisionPinsTheNearTilesOfTheRangesLevelsOnly) {
  RetencionFixture f;
  f.Start();
  ASSERT_GT(f.tm().tiles().size(), 300u);
  EXPECT_TRUE(f.Pinned(20, 1006, 2000));
  EXPECT_TRUE(f.Pinned(20, 995, 2006));
  ASSERT_NE(f.map.Tile(20, 1007, 2000), nullptr);
  EXPECT_FALSE(f.Pinned(20, 1007, 2000));
  EXPECT_FALSE(f.Pinned(20, 994, 2000));
  EXPECT_TRUE(f.Pinned(19, 503, 1000));
  EXPECT_EQ(f.PinnedAt(20), 12 * 12) << "x 995..1006 by y 1995..2006";
  ASSERT_GT(std::count_if(f.tm().tiles().begin(), f.tm().tiles().end(), [](const auto& t) { return t->zoom() == 18; }),
            0);
  EXPECT_EQ(f.PinnedAt(18), 0) << "below the set-up's floored minimum";
  EXPECT_EQ(f.ret->Retenidos(), f.PinnedInList());
}

TEST(KemuRetencionNivelesZoomTest, WithoutASetupTheDefaultRangeKeepsLevel18Too) {
  RetencionFixture f({.withSetup = false});
  f.Start();
  EXPECT_EQ(f.ret->zoomMin, 18);
  EXPECT_EQ(f.ret->zoomMax, 20);
  EXPECT_GT(f.PinnedAt(18), 0);
  EXPECT_EQ(f.ret->Retenidos(), f.PinnedInList());
}

TEST(KemuRetencionNivelesZoomTest, PinnedTilesSurviveTheUnloadAndDisposedOnesAreReleasedThenPinnedAnew) {
  RetencionFixture f;
  f.Start();
  const int pinned = f.ret->Retenidos();
  const auto all = f.tm().tiles().size();
  auto& tm = f.map.view->tileManager();
  tm.SetWanted({});  // nothing is wanted any more: only the pins hold tiles
  EXPECT_EQ(tm.UnloadUnusedTiles(), static_cast<int>(all) - pinned);
  EXPECT_EQ(static_cast<int>(tm.tiles().size()), pinned);
  EXPECT_TRUE(f.Pinned(20, 1006, 2000));
  EXPECT_EQ(f.map.Tile(20, 1007, 2000), nullptr);
  EXPECT_EQ(f.PinnedAt(18), 0);

  // Two pinned tiles lose their pin behind the retention's back and are
  // unloaded: one is still referenced elsewhere (disposed), the other is gone.
  const std::shared_ptr<MapTile> kept = f.map.Tile(20, 1006, 2000)->shared_from_this();
  kept->Unblock(f.ret);
  f.map.Tile(20, 995, 2000)->Unblock(f.ret);
  EXPECT_EQ(tm.UnloadUnusedTiles(), 2);
  ASSERT_EQ(kept->status(), TileStatus::Disposed);
  f.ret->Revisar();
  EXPECT_EQ(f.ret->Retenidos(), pinned - 2);

  // Wanted again, they come back as new tiles and are pinned at the next revision.
  tm.SetWanted({{20, 1006, 2000}, {20, 995, 2000}});
  f.ret->Revisar();
  EXPECT_EQ(f.ret->Retenidos(), pinned);
  EXPECT_TRUE(f.Pinned(20, 1006, 2000));
  EXPECT_TRUE(f.Pinned(20, 995, 2000));
  EXPECT_FALSE(kept->IsBlockedBy(f.ret));
}

TEST(KemuRetencionNivelesZoomTest, AFailedTileIsNotPinnedButAPinnedOneThatFailsStaysPinnedAndIsRetried) {
  RetencionFixture f({.texturePx = 512, .stall = false, .withSetup = false, .parentLevels = 0});
  auto& tm = f.map.view->tileManager();
  tm.retryBaseDelaySec = 20;  // retries come when the test steps to them, never while it waits for answers
  constexpr int kAx = kCx + 1, kAy = kCy;  // 404: stays failed
  constexpr int kBx = kCx, kBy = kCy + 1;  // 503: failed for now, retried
  f.server.SetTileRule(20, kAx, kAy, {.status = 404});
  f.server.SetTileRule(20, kBx, kBy, {.status = 503});
  const auto bIs = [&](TileStatus s) { return f.map.StatusOf(20, kBx, kBy) == s; };
  f.ret = f.map.obj->AddComponent<Retencion>();
  f.ret->Suspender(true);
  ASSERT_TRUE(PumpUntil(f.map.world, [&] {
    return f.map.StatusOf(20, kAx, kAy) == TileStatus::Error && bIs(TileStatus::Error) && tm.PendingCount() == 0;
  }));
  f.ret->Suspender(false);
  f.map.world.StepFor(0.6);
  EXPECT_FALSE(f.Pinned(20, kAx, kAy));
  EXPECT_FALSE(f.Pinned(20, kBx, kBy));
  EXPECT_TRUE(f.Pinned(20, kCx, kCy)) << "loaded";
  EXPECT_EQ(f.ret->Retenidos(), 9 - 2);

  // B's retry starts: a revision while it loads pins it, and failing again does not release it.
  ASSERT_TRUE(f.map.world.StepUntil([&] { return bIs(TileStatus::Loading); }, 60 * 25));
  f.ret->Revisar();
  ASSERT_TRUE(f.Pinned(20, kBx, kBy));
  ASSERT_TRUE(PumpUntil(f.map.world, [&] { return bIs(TileStatus::Error); }));
  f.map.world.StepFor(1.0);
  EXPECT_TRUE(f.Pinned(20, kBx, kBy));
  tm.SetWanted({});
  tm.UnloadUnusedTiles();
  ASSERT_TRUE(f.Pinned(20, kBx, kBy)) << "kept through the unload, failures and all";
  EXPECT_EQ(f.map.Tile(20, kAx, kAy), nullptr);

  // The manager still retries it on its own schedule, and it loads.
  f.server.ClearRules();
  tm.SetWanted({{20, kBx, kBy}});
  ASSERT_TRUE(f.map.world.StepUntil([&] { return bIs(TileStatus::Loading); }, 60 * 45));
  ASSERT_TRUE(PumpUntil(f.map.world, [&] { return bIs(TileStatus::Loaded); }));
  EXPECT_EQ(f.server.RequestsFor(20, kBx, kBy), 3);
  EXPECT_TRUE(f.Pinned(20, kBx, kBy));
  EXPECT_EQ(f.server.RequestsFor(20, kAx, kAy), 1);
}

TEST(KemuRetencionNivelesZoomTest, PanningFarReleasesTheOldPinsAndPinsTheNewNeighbourhoodWithinTheBound) {
  RetencionFixture f;
  f.Start();
  std::set<std::uint64_t> antes;
  for (const auto& t : f.tm().tiles())
    if (t->IsBlockedBy(f.ret)) antes.insert(t->key());
  ASSERT_FALSE(antes.empty());

  // Three tiles east per quarter second, 120 tiles in all; nothing unloads
  // the old tiles, so the list keeps growing while the pins may not.
  for (int paso = 1; paso <= 40; ++paso) {
    f.map.CentreOnTile(20, kCx + 3 * paso, kCy);
    f.map.world.StepFor(0.25);
    ASSERT_LE(f.ret->Retenidos(), 2 * 13 * 13) << "step " << paso;
  }
  f.map.world.StepFor(0.6);
  EXPECT_GT(f.tm().tiles().size(), 2000u);
  for (const auto& t : f.tm().tiles())
    if (antes.contains(t->key())) {
      EXPECT_FALSE(t->IsBlockedBy(f.ret)) << t->zoom() << "/" << t->x() << "/" << t->y();
    }
  EXPECT_TRUE(f.Pinned(20, kCx + 120, kCy));
  EXPECT_TRUE(f.Pinned(20, kCx + 126, kCy));
  EXPECT_FALSE(f.Pinned(20, kCx + 127, kCy));
  EXPECT_EQ(f.PinnedAt(20), 12 * 12);
  EXPECT_EQ(f.ret->Retenidos(), f.PinnedInList());
}

TEST(KemuRetencionNivelesZoomTest, SoltarTodoFreesEveryTileUntilTheNextRevision) {
  RetencionFixture f;
  f.Start();  // a revision now: the next is due half a second later
  const int pinned = f.ret->Retenidos();
  ASSERT_GT(pinned, 0);
  f.ret->SoltarTodo();
  EXPECT_EQ(f.ret->Retenidos(), 0);
  for (const auto& t : f.tm().tiles()) ASSERT_FALSE(t->isBlocked());
  f.map.world.StepFor(0.4);
  EXPECT_EQ(f.ret->Retenidos(), 0);
  f.map.world.StepFor(0.2);
  EXPECT_EQ(f.ret->Retenidos(), pinned);
  EXPECT_EQ(f.PinnedInList(), pinned);
}

TEST(KemuRetencionNivelesZoomTest, SuspendingReleasesOnceAndHoldsUntilResumed) {
  RetencionFixture f;
  f.Start();
  const int pinned = f.ret->Retenidos();
  f.ret->Suspender(true);
  f.ret->Suspender(true);  // already suspended: no change, and no resume
  EXPECT_TRUE(f.ret->suspendido());
  EXPECT_EQ(f.PinnedInList(), 0);
  f.map.world.StepFor(1.5);
  f.ret->Revisar();
  EXPECT_EQ(f.ret->Retenidos(), 0);
  f.ret->Suspender(false);
  f.map.world.StepFor(0.6);
  EXPECT_EQ(f.ret->Retenidos(), pinned);
}

TEST(KemuRetencionNivelesZoomTest, LogsOneLinePerRevisionOnlyWhenAskedTo) {
  RetencionFixture f;
  engine::LogCapture log;
  f.Start();
  f.map.world.StepFor(1.25);
  EXPECT_EQ(log.countContaining("[KemuRetencion]"), 0);

  f.ret->registrarEnLog = true;
  f.map.world.StepFor(1.0);  // two revisions
  EXPECT_EQ(log.count(engine::LogLevel::Info, "[KemuRetencion]"), 2);
  const std::string expected = "[KemuRetencion] retenidos=" + std::to_string(f.ret->Retenidos()) + " de " +
                               std::to_string(f.tm().tiles().size()) + " tiles, zoom=20 rango=19-20";
  EXPECT_EQ(log.count(engine::LogLevel::Info, expected), 2) << expected;
}

TEST(KemuRetencionNivelesZoomTest, DisablingOrDestroyingReleasesEverythingAndInstanceFollowsTheRecordedOne) {
  RetencionFixture f;
  f.Start();
  const int pinned = f.ret->Retenidos();
  f.ret->SetEnabled(false);
  EXPECT_EQ(f.PinnedInList(), 0);
  f.ret->Revisar();
  f.map.world.StepFor(1.0);
  EXPECT_EQ(f.PinnedInList(), 0);
  f.ret->SetEnabled(true);
  f.map.world.Step();
  EXPECT_EQ(f.PinnedInList(), pinned);

  // A second one elsewhere finds the map view in the scene and becomes the instance.
  auto* otra = f.map.world.engine().CreateObject("Otra")->AddComponent<Retencion>();
  EXPECT_EQ(Retencion::Instance(), otra);
  f.map.world.StepFor(0.6);
  EXPECT_GT(otra->Retenidos(), 0);
  f.map.world.engine().Destroy(f.ret);
  f.map.world.Step();
  EXPECT_EQ(f.PinnedInList(), 0);
  EXPECT_EQ(Retencion::Instance(), otra) << "the recorded one is still alive";
  f.map.world.engine().Destroy(otra);
  f.map.world.Step();
  EXPECT_EQ(Retencion::Instance(), nullptr);
  for (const auto& t : f.tm().tiles()) ASSERT_FALSE(t->isBlocked());
}

}  // namespace
}  // namespace kemu::test
