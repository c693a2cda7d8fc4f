// Cost of the map's hot paths: optimising one tile texture (the fast
// re-pack at the same size and the shrinking path, each ending in BC1 blocks
// with mips), the same work done plainly with stb's resizer and DXT encoder
// as a yardstick, and placing a point on the tile-set mesh.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/mapview/tile_set_projection.h"
#include "engine/render/texture.h"
#include "engine/scene/clock.h"
#include "engine/scene/engine.h"
#include "game/map/kemu_tile_texture_optimizer.h"

#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>
#define STB_DXT_STATIC
#define STB_DXT_IMPLEMENTATION
#include <stb_dxt.h>

namespace {

using Opt = kemu::KemuTileTextureOptimizer;

// The worst case for block compression: noise, not one flat 4 x 4 block.
std::shared_ptr<engine::Texture2D> NoiseTile(int side) {
  auto t = std::make_shared<engine::Texture2D>(side, side, engine::TextureFormat::RGBA32,
                                               engine::Texture2D::FullMipCount(side, side));
  auto data = t->MutablePixelData(0);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
  t->Apply(true);
  return t;
}

// What street map tiles mostly are: flat land and water, a grid of roads
// with outlines, and a few small noisy patches standing for labels.
std::shared_ptr<engine::Texture2D> StreetTile(int side) {
  auto t = std::make_shared<engine::Texture2D>(side, side, engine::TextureFormat::RGBA32,
                                               engine::Texture2D::FullMipCount(side, side));
  auto data = t->MutablePixelData(0);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int road = std::min((x + 32) % 128, (y + 32) % 128) * 512 / side;
      std::uint8_t c[3] = {242, 239, 233};                               // land
      if (x * 3 + y * 2 > side * 4) c[0] = 170, c[1] = 211, c[2] = 223;  // sea
      if (road < 8) c[0] = c[1] = c[2] = static_cast<std::uint8_t>(road < 6 ? 255 : 190);
      if ((x / 48 + y / 40) % 7 == 0 && x % 48 < 30 && y % 40 < 8)
        c[0] = c[1] = c[2] = static_cast<std::uint8_t>(((x * 7 + y * 13) * 2654435761u) >> 24);
      std::uint8_t* p =
          data.data() +
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)) * 4;
      p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
    }
  t->Apply(true);
  return t;
}

// range(1): 0 noise, 1 street map.
std::shared_ptr<engine::Texture2D> DecodedTile(int side, const benchmark::State& state) {
  return state.range(1) == 0 ? NoiseTile(side) : StreetTile(side);
}

// The optimizer's own stage times, per tile, beside the wall time.
class StageCounters {
 public:
  StageCounters()
      : bucle_(Opt::MsBucle()), mips_(Opt::MsMipmaps()), compresion_(Opt::MsCompresion()), soltar_(Opt::MsSoltar()) {}
  void Report(benchmark::State& state) const {
    const auto per = benchmark::Counter::kAvgIterations;
    state.counters["bucle_ms"] = benchmark::Counter(Opt::MsBucle() - bucle_, per);
    state.counters["mips_ms"] = benchmark::Counter(Opt::MsMipmaps() - mips_, per);
    state.counters["compresion_ms"] = benchmark::Counter(Opt::MsCompresion() - compresion_, per);
    state.counters["soltar_ms"] = benchmark::Counter(Opt::MsSoltar() - soltar_, per);
  }

 private:
  double bucle_, mips_, compresion_, soltar_;
};

void ReportTileBytes(benchmark::State& state, const engine::Texture2D* tex) {
  state.counters["tile_KiB"] = tex ? static_cast<double>(tex->gpuMemoryBytes()) / 1024.0 : 0.0;
}

// A tile already at the target side: re-packed to RGB without a render target.
void BM_OptimizerTileSameSide(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const auto src = DecodedTile(side, state);
  const StageCounters stages;
  std::shared_ptr<engine::Texture2D> last;
  for (auto _ : state) {
    auto r = Opt::Procesar(*src, side, true, true);
    benchmark::DoNotOptimize(r.texture);
    last = std::move(r.texture);
  }
  stages.Report(state);
  ReportTileBytes(state, last.get());
}
BENCHMARK(BM_OptimizerTileSameSide)
    ->ArgNames({"side", "map"})
    ->ArgsProduct({{512, 1024}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A 1024-pixel tile brought down to 512 through a temporary render target.
void BM_OptimizerTileShrink1024To512(benchmark::State& state) {
  const auto src = DecodedTile(1024, state);
  const StageCounters stages;
  std::shared_ptr<engine::Texture2D> last;
  for (auto _ : state) {
    auto r = Opt::Procesar(*src, 512, true, true);
    benchmark::DoNotOptimize(r.texture);
    last = std::move(r.texture);
  }
  stages.Report(state);
  ReportTileBytes(state, last.get());
}
BENCHMARK(BM_OptimizerTileShrink1024To512)
    ->ArgNames({"from", "map"})
    ->Args({1024, 0})
    ->Args({1024, 1})
    ->Unit(benchmark::kMillisecond);

// The yardstick: stb_image_resize to the target side, each mip level resized
// from the one above down to 4 x 4, and every level encoded with stb_dxt as
// opaque BC1. Same source texels and the same mip chain as the optimizer.
std::size_t StbResizeAndDxt(const std::vector<std::uint8_t>& rgba, int srcSide, int side,
                            std::vector<std::uint8_t>& scratch, std::vector<std::uint8_t>& blocks) {
  std::vector<std::uint8_t> level;
  if (srcSide == side) {
    level = rgba;
  } else {
    level.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
    stbir_resize_uint8(rgba.data(), srcSide, srcSide, 0, level.data(), side, side, 0, 4);
  }
  const int levels = Opt::NivelesDeMip(side);
  blocks.clear();
  for (int l = 0, s = side; l < levels; ++l, s /= 2) {
    if (l > 0) {
      scratch.resize(static_cast<std::size_t>(s) * static_cast<std::size_t>(s) * 4);
      stbir_resize_uint8(level.data(), s * 2, s * 2, 0, scratch.data(), s, s, 0, 4);
      level.swap(scratch);
    }
    unsigned char block[64];
    unsigned char out[8];
    for (int by = 0; by < s; by += 4)
      for (int bx = 0; bx < s; bx += 4) {
        for (int row = 0; row < 4; ++row)
          std::memcpy(
              block + row * 16,
              level.data() +
                  (static_cast<std::size_t>(by + row) * static_cast<std::size_t>(s) + static_cast<std::size_t>(bx)) * 4,
              16);
        stb_compress_dxt_block(out, block, 0, STB_DXT_NORMAL);
        blocks.insert(blocks.end(), out, out + 8);
      }
  }
  return blocks.size();
}

void BM_StbResizeDxt(benchmark::State& state) {
  const int srcSide = static_cast<int>(state.range(0)), side = static_cast<int>(state.range(2));
  const auto src = DecodedTile(srcSide, state);
  const auto data = src->GetPixelData(0);
  const std::vector<std::uint8_t> rgba(data.begin(), data.end());
  std::vector<std::uint8_t> scratch, blocks;
  for (auto _ : state) benchmark::DoNotOptimize(StbResizeAndDxt(rgba, srcSide, side, scratch, blocks));
  state.counters["tile_KiB"] = static_cast<double>(blocks.size()) / 1024.0;
}
BENCHMARK(BM_StbResizeDxt)
    ->ArgNames({"from", "map", "to"})
    ->ArgsProduct({{512, 1024}, {0, 1}, {512}})
    ->Unit(benchmark::kMillisecond);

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
