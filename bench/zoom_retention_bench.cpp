// One revision of the zoom-level tile retention (KemuRetencionNivelesZoom::
// Revisar) holding its largest set: 13 x 13 tiles at each of levels 19 and 20
// around the view. BM_Revisar/N: the tile list also holds N tiles left behind
// far from the view (nothing unloaded them yet), which the revision walks past.
// Counter: the tiles retained.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_engine.h"
#include "engine/mapview/map_view.h"
#include "engine/mapview/web_mercator.h"
#include "engine/scene/game_object.h"
#include "game/map/kemu_retencion_niveles_zoom.h"

namespace {

constexpr int kCx = 545888, kCy = 382368;  // Monaco at level 20
constexpr int kRadio = 6;

void BM_Revisar(benchmark::State& state) {
  kemu::bench::BenchEngine be;
  engine::GameObject* obj = be.engine().CreateObject("Map");
  auto* view = obj->AddComponent<engine::MapView>();
  view->SetZoom(20);
  // The centre on a tile corner: 13 tiles a side are within the radius at both levels.
  const engine::GeoPoint c = engine::WebMercator::TileToGeo({kCx, kCy}, 20);
  view->SetCenter(c.lon, c.lat);
  std::vector<engine::TileId> wanted;
  for (int z = 19; z <= 20; ++z) {
    const int cx = z == 20 ? kCx : kCx / 2, cy = z == 20 ? kCy : kCy / 2;
    for (int y = cy - kRadio; y <= cy + kRadio; ++y)
      for (int x = cx - kRadio; x <= cx + kRadio; ++x) wanted.push_back({z, x, y});
  }
  for (int i = 0; i < state.range(0); ++i) wanted.push_back({20, kCx + 1000 + i % 50, kCy + i / 50});
  view->tileManager().SetWanted(wanted);
  auto* retencion = obj->AddComponent<kemu::KemuRetencionNivelesZoom>();
  retencion->zoomMin = 19;
  retencion->zoomMax = 20;
  retencion->Revisar();
  for (auto _ : state) retencion->Revisar();
  state.counters["retenidos"] = retencion->Retenidos();
}
BENCHMARK(BM_Revisar)->Arg(0)->Arg(2000);

}  // namespace
