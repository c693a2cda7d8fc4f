// Cost of the map's hot paths: optimising one tile texture (the fast
// re-pack at the same size and the shrinking path), and placing a point on
// the tile-set mesh.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/mapview/tile_set_projection.h"
#include "engine/render/texture.h"
#include "engine/scene/clock.h"
#include "engine/scene/engine.h"
#include "game/map/kemu_tile_texture_optimizer.h"

namespace {

using Opt = kemu::KemuTileTextureOptimizer;

std::shared_ptr<engine::Texture2D> DecodedTile(int side) {
  auto t = std::make_shared<engine::Texture2D>(side, side, engine::TextureFormat::RGBA32, engine::Texture2D::FullMipCount(side, side));
  auto data = t->MutablePixelData(0);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
  t->Apply(true);
  return t;
}

// A tile already at the target side: re-packed to RGB without a render target.
void BM_OptimizerTileSameSide(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const auto src = DecodedTile(side);
  for (auto _ : state) {
    auto r = Opt::Procesar(*src, side, true, true);
    benchmark::DoNotOptimize(r.texture);
  }
}
BENCHMARK(BM_OptimizerTileSameSide)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

// A 1024-pixel tile brought down to 512 through a temporary render target.
void BM_OptimizerTileShrink1024To512(benchmark::State& state) {
  const auto src = DecodedTile(1024);
  for (auto _ : state) {
    auto r = Opt::Procesar(*src, 512, true, true);
    benchmark::DoNotOptimize(r.texture);
  }
}
BENCHMARK(BM_OptimizerTileShrink1024To512)->Unit(benchmark::kMillisecond);

void BM_ProjectionGeoToLocal(benchmark::State& state) {
  const engine::TileSetProjection p({7.4206, 43.7314}, 19.5, 4096, 4096, 840, 840);
  double lon = 7.4206;
  for (auto _ : state) {
    lon += 1e-9;
    benchmark::DoNotOptimize(p.GeoToLocal({lon, 43.7320}));
  }
}
BENCHMARK(BM_ProjectionGeoToLocal);

// The call game code makes every frame per placed object.
void BM_TileSetGeoToWorld(benchmark::State& state) {
  engine::ManualClock clock;
  engine::EngineOptions options;
  options.clock = &clock;
  char folder[] = "/tmp/kemu-bench-XXXXXX";
  options.dataPath = ::mkdtemp(folder) ? folder : "/tmp";
  engine::Engine e(options);
  auto* obj = e.CreateObject("Map");
  auto* view = obj->AddComponent<engine::MapView>();
  auto* tiles = obj->AddComponent<engine::TileSetControl>();
  tiles->Resize(4096, 4096, 840, 840);
  view->SetZoom(19.5f);
  view->SetCenter(7.4206, 43.7314);
  double lon = 7.4206;
  for (auto _ : state) {
    lon += 1e-9;
    benchmark::DoNotOptimize(tiles->GeoToWorld(lon, 43.7320));
  }
  e.Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(options.dataPath, ec);
}
BENCHMARK(BM_TileSetGeoToWorld);

}  // namespace
