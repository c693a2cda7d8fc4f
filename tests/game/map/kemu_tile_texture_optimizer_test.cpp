// The tile texture optimizer on tiles downloaded from a loopback tile server.

#include "game/map/kemu_tile_texture_optimizer.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/mapview/map_input_access.h"
#include "engine/render/texture_settings.h"
#include "tests/support/tile_server_map.h"

namespace kemu::test {
namespace {

using engine::TextureFormat;
using Opt = kemu::KemuTileTextureOptimizer;
constexpr int kX = MapFixture::kX, kY = MapFixture::kY;

// Each processed tile "costs" costMs on the injected stopwatch, whatever the machine.
struct CostPerTile {
  // The reading is the number of finished tiles times the cost, so it moves only when a tile ends,
  // whether processed, failed or skipped. At 4 ms, two tiles after the start of a pass it has
  // advanced by 8.
  double costMs = 4;
  double operator()() const { return (Opt::Procesados() + Opt::Fallidos() + Opt::Saltados()) * costMs; }
};

// A map on a loopback server plus a fake touch input. With 256 px tiles, texturePx decides how
// many are wanted: the default 200 gives one, 700 more than six, 1000 at least sixteen.
struct OptimizerFixture {
  explicit OptimizerFixture(int tileSidePx = 512, int texturePx = 200)
      : server(tileSidePx), map(server.urlTemplate(), {}, texturePx) {
    // The source reads raw at each call, so Finger takes effect at the next step. It holds this,
    // so the fixture must stay where it was built.
    engine::MapInputAccess::SetRawSource([this] { return raw; });
  }
  // Downloads every wanted tile with the optimizer unhooked.
  std::vector<std::shared_ptr<engine::MapTile>> LoadAll() {
    // An empty list also has nothing pending, so without the first condition the wait could end
    // before any tile was asked for. EXPECT, because ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(PumpUntil(map.world, [&] {
      return !map.view->tileManager().tiles().empty() && map.view->tileManager().PendingCount() == 0;
    }));
    return map.view->tileManager().tiles();
  }
  // Then queues them (the first `count`, or all) by hand.
  int LoadAndQueue(std::size_t count = 1000) {
    // The caller must have called Desactivar first, or the tiles would reach the optimizer as they
    // load and again here.
    const auto tiles = LoadAll();
    for (std::size_t i = 0; i < tiles.size() && i < count; ++i) Opt::AlCargarTile(*tiles[i]);
    return Opt::Pendientes();
  }
  void Finger(bool down) {
    raw.touches = down ? std::vector<engine::Vector2>{{10, 10}} : std::vector<engine::Vector2>{};
  }

  TileServer server;
  MapFixture map;
  engine::MapRawInput raw;
};

TEST(KemuTileTextureOptimizerTest, ActivarClampsItsSettings) {
  struct Case {
    int res, queue;
    float ms;
    int eRes, eQueue;
    float eMs;
  };
  // Sides are cut to 1024 and rounded down to a multiple of four: 258 gives 256, 515 gives 512,
  // 260 stays. The queue limit is held to 1..32 and the budget to 1..33 ms.
  const Case cases[] = {{1000, 0, 50, 1000, 1, 33},
                        {258, 6, 6, 256, 6, 6},
                        {2000, 40, 0.5f, 1024, 32, 1},
                        {515, 6, 6, 512, 6, 6},
                        {260, 6, 6, 260, 6, 6}};
  TestWorld world;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.res);
    Opt::Activar(c.res, c.queue, c.ms);
    EXPECT_EQ(Opt::ResolucionObjetivo(), c.eRes);
    EXPECT_EQ(Opt::MaxPendientes, c.eQueue);
    EXPECT_FLOAT_EQ(Opt::PresupuestoMsPorFrame(), c.eMs);
    EXPECT_TRUE(Opt::Activo());
  }
  // A level counts while its side divides by four, with one as the minimum. 768 goes 768, 384,
  // 192, 96, 48, 24, 12, which is seven levels, and stops because 6 does not divide.
  for (auto [side, levels] : {std::pair{512, 8}, {768, 7}, {1024, 9}, {256, 7}, {12, 1}, {6, 1}, {2, 1}})
    EXPECT_EQ(Opt::NivelesDeMip(side), levels) << side;
}

TEST(KemuTileTextureOptimizerTest, EachRouteLeavesAnOpaqueMipMappedCompressedTextureWithoutCpuCopy) {
  struct Case {
    const char* name;
    int tilePx, target, cap;
    bool precompress;  // the tile-set compressed the tile before the optimizer saw it
  };
  struct Expect {
    int side, lenta, rapida, sitio;
  };
  // Resizing takes the slow route, a readable tile already at its target the fast one, and a
  // compressed tile is handled in place. A cap of 0 leaves the target alone; 768 lowers a target
  // of 1024.
  const std::pair<Case, Expect> cases[] = {
      {{"1024 tile, target 512", 1024, 512, 0, false}, {512, 1, 0, 0}},
      {{"1024 tile, target 1024, pressure cap 768", 1024, 1024, 768, false}, {768, 1, 0, 0}},
      {{"512 readable RGBA at 512", 512, 512, 0, false}, {512, 0, 1, 0}},
      {{"512 already compressed", 512, 512, 0, true}, {512, 0, 0, 1}},
  };
  for (const auto& [c, e] : cases) {
    SCOPED_TRACE(c.name);
    OptimizerFixture f(c.tilePx);
    // Set before the first step, since it decides the format in which the tile reaches the
    // optimizer.
    f.map.tileSet->compressTextures = c.precompress;
    Opt::Activar(c.target, 6, 6);
    Opt::TopePorPresion = c.cap;
    ASSERT_TRUE(PumpUntil(f.map.world, [&] { return Opt::Procesados() == 1; }));
    const auto& tex = f.map.Tile(16, kX, kY)->texture();
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), e.side);
    EXPECT_EQ(tex->format(), c.precompress ? TextureFormat::DXT5 : TextureFormat::DXT1);
    EXPECT_FALSE(tex->isReadable());
    EXPECT_EQ(tex->name(), "16/" + std::to_string(kX) + "/" + std::to_string(kY) + "#kemu");
    if (!c.precompress) {
      EXPECT_EQ(tex->mipCount(), Opt::NivelesDeMip(e.side));
      // Real BC1: 8 bytes a 4 x 4 block, every level counted.
      std::size_t bc1 = 0;
      // The last side is still a multiple of four, so the division loses nothing. A side of 512
      // has 128 x 128 blocks, 131072 bytes, at the top and one block at the bottom: 174760 bytes
      // over eight levels.
      for (int side = e.side, l = 0; l < tex->mipCount(); ++l, side /= 2)
        bc1 += static_cast<std::size_t>(side / 4) * static_cast<std::size_t>(side / 4) * 8;
      EXPECT_EQ(tex->gpuMemoryBytes(), bc1);
      EXPECT_EQ(tex->GpuTexel(0, 0, tex->mipCount() - 1), tex->GpuTexel(0, 0))
          << "a flat tile stays flat down the mips";
    }
    EXPECT_EQ(Opt::RutaLenta(), e.lenta);
    EXPECT_EQ(Opt::RutaRapida(), e.rapida);
    EXPECT_EQ(Opt::RutaEnSitio(), e.sitio);
    EXPECT_EQ(tex->GpuTexel(0, 0).g, TileServer::ColorOf(16, kX, kY).g);
    // A processed texture is never queued again.
    Opt::AlCargarTile(*f.map.Tile(16, kX, kY));
    // No frame has run since the call, so a tile that had been queued would still be pending.
    EXPECT_EQ(Opt::Pendientes(), 0);
  }
}

TEST(KemuTileTextureOptimizerTest, FrameBudgetFingersAndQueueLimitDecideHowManyTilesAPassTakes) {
  OptimizerFixture f(256, 700);
  Opt::Activar(256, 6, 6);
  Opt::Desactivar();  // queue by hand, with the runner in place
  Opt::SetCronometro(CostPerTile{4});
  ASSERT_EQ(f.LoadAndQueue(5), 5);
  // Queue of 5 within the limit of 6; a tile costs 4 ms against 6 ms: two a frame.
  const int before = Opt::Procesados() + Opt::Saltados();
  f.map.world.Step();
  EXPECT_EQ(Opt::Procesados() + Opt::Saltados() - before, 2);
  // A finger down holds everything while the queue is within its limit...
  f.Finger(true);
  f.map.world.Step();
  EXPECT_EQ(Opt::Pendientes(), 3);
  // ...and initial-load mode lifts the budget, not the finger rule.
  f.Finger(false);
  // The three tiles left would cost 12 ms, twice the budget, yet one frame takes them all.
  Opt::ModoCargaInicial = true;
  f.map.world.Step();
  EXPECT_EQ(Opt::Pendientes(), 0);
}

TEST(KemuTileTextureOptimizerTest, OverflowingQueueIsWorkedDownToItsLimitDespiteAFinger) {
  OptimizerFixture f(256, 700);
  Opt::Activar(256, 6, 6);
  Opt::Desactivar();
  // Tiles cost nothing here, so the budget can never end the pass and only the queue limit can.
  Opt::SetCronometro(CostPerTile{0});
  const int queued = f.LoadAndQueue();
  ASSERT_GT(queued, 6);
  f.Finger(true);
  f.map.world.Step();
  EXPECT_EQ(Opt::Pendientes(), 6);
  EXPECT_EQ(Opt::Procesados() + Opt::Saltados(), queued - 6);
  EXPECT_GE(Opt::MaxCola(), queued);
}

TEST(KemuTileTextureOptimizerTest, TileWhoseTextureWasReplacedIsSkipped) {
  OptimizerFixture f(256);
  Opt::Activar(256, 6, 6);
  Opt::Desactivar();
  ASSERT_EQ(f.LoadAndQueue(), 1);
  // The swap has to follow the queueing: the queued entry then no longer matches the texture the
  // tile holds. It counts as skipped, not as a failure.
  f.map.Tile(16, kX, kY)->SetTexture(std::make_shared<engine::Texture2D>(256, 256));
  Opt::VaciarCola();
  EXPECT_EQ(Opt::Saltados(), 1);
  EXPECT_EQ(Opt::Procesados(), 0);
}

TEST(KemuTileTextureOptimizerTest, EightFailuresInARowSwitchItOffForTheRestOfTheProcess) {
  OptimizerFixture f(256, 1000);
  Opt::Activar(256, 32, 6);
  Opt::Desactivar();
  const auto tiles = f.LoadAll();
  // Hooked again only after the downloads, so that none of them is processed on arrival, and
  // active so that the switch-off can be seen.
  Opt::Activar(256, 32, 6);
  engine::LogCapture log;
  ASSERT_GE(tiles.size(), 16u);
  for (const auto& t : tiles) t->SetTexture(std::make_shared<engine::Texture2D>(256, 256));  // fresh, uncompressed
  // Queues a run of tiles and drains it at once, so the compression formats set just before the
  // call apply to exactly those tiles.
  auto queue = [&](int from, int count) {
    for (int i = from; i < from + count; ++i) Opt::AlCargarTile(*tiles[static_cast<std::size_t>(i)]);
    Opt::VaciarCola();
  };
  engine::TextureSettings::SetCompressedFormats(std::nullopt, std::nullopt);  // a device that cannot compress
  // Seven failures, one short of the limit; the success of tile 7 sets the run back to 0, tiles 8
  // to 14 bring it to 7 again, and tile 15 makes it 8. That uses sixteen tiles and gives 7 + 7 + 1
  // = 15 failures in total.
  queue(0, 7);
  engine::TextureSettings::SetCompressedFormats(TextureFormat::DXT1, TextureFormat::DXT5);
  queue(7, 1);
  engine::TextureSettings::SetCompressedFormats(std::nullopt, std::nullopt);
  queue(8, 7);
  EXPECT_FALSE(Opt::ApagadoPorFallos()) << "the run restarted at the success";
  EXPECT_EQ(Opt::FallosSeguidos(), 7);
  queue(15, 1);
  EXPECT_TRUE(Opt::ApagadoPorFallos());
  EXPECT_FALSE(Opt::Activo());
  EXPECT_EQ(Opt::Fallidos(), 15);
  // Fewer than the 15 failures: the warnings stop after five, while the counters go on.
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "fallo al optimizar"), 5);
  EXPECT_EQ(log.count(engine::LogLevel::Error, "APAGADO AUTOMATICO tras 8"), 1);
  EXPECT_NE(Opt::Resumen().find("[APAGADO]"), std::string::npos);
  // The next map scene's activation leaves it off: it would fail the same way.
  Opt::Activar(512, 6, 6);
  EXPECT_FALSE(Opt::Activo());
  // Neither the switch-off nor the later Activar leaves a handler on the tile event.
  EXPECT_EQ(engine::TileManager::tileLoaded().Count(), 0u);
}

TEST(KemuTileTextureOptimizerTest, TilesArrivingWithoutARunnerAreProcessedAtOnce) {
  OptimizerFixture f(512);
  Opt::Activar(512, 6, 6);
  // Removes only the runner; the optimizer stays active and hooked to the tile event. With nobody
  // to work a queue each frame, the tile is processed within that event, so it is done as soon as
  // it shows as loaded.
  f.map.world.engine().DestroyImmediate(f.map.world.engine().Find("KemuTileTextureOptimizer"));
  EXPECT_TRUE(Opt::Activo());
  ASSERT_TRUE(PumpUntil(f.map.world, [&] { return f.map.Loaded(16, kX, kY); }));
  EXPECT_EQ(Opt::Procesados(), 1);
  EXPECT_EQ(Opt::Pendientes(), 0);
  const std::string summary = Opt::Resumen();
  EXPECT_NE(summary.find("tiles ok=1 (sitio 0 / rapida 1 / LENTA 0) fallidos=0"), std::string::npos) << summary;
  // The source has the full chain from 512 down to 1, ten levels, against the eight that
  // NivelesDeMip gives for that side.
  EXPECT_NE(summary.find("origen=512x512 RGBA32 legible mips=10"), std::string::npos) << summary;
  EXPECT_NE(summary.find("| POR ETAPA ms/tile: bucle="), std::string::npos) << summary;
}

}  // namespace
}  // namespace kemu::test
