// One frame of the hosts' updates in the map scene: ten landmark buildings
// of 200 renderers each, anchored at real points of Monaco's old town, each
// with its host standing on the street in front of it. The street points come
// from the route guide's snapping onto the baked street network the game
// ships (resources/KeMuRoutes/StreetNetwork.txt, © OpenStreetMap
// contributors, ODbL).
//
// BM_MapFrame/0 is the same scene without hosts: the difference is the
// hosts' share. Each run also counts the heap allocations of one steady frame
// (allocs_per_frame) and names where the first ones come from.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>

#include "bench/bench_engine.h"
#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/render/builtin_meshes.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/clock.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/map/geo_anchored_building.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_host_character.h"
#include "tests/frame/counting_allocator.h"

namespace {

constexpr int kBuildings = 10;
constexpr int kRenderersPerBuilding = 200;
constexpr double kDt = 1.0 / 60.0;
// The old town's centre; the buildings stand on a ring of 150 m around it.
constexpr double kLat0 = 43.7308, kLon0 = 7.4215;
constexpr double kRingMeters = 150;

// A building of 20 x 10 blocks, each a renderer, 1 x 2 x 1 units.
engine::GameObject* Building(engine::Engine& e, int index) {
  engine::GameObject* b = e.CreateObject("Edificio " + std::to_string(index));
  const auto cube = engine::BuiltinMeshes::Get(engine::PrimitiveType::Cube);
  for (int i = 0; i < kRenderersPerBuilding; ++i) {
    engine::GameObject* block = e.CreateObject("Bloque", &b->transform());
    block->AddComponent<engine::MeshFilter>()->sharedMesh = cube;
    block->AddComponent<engine::MeshRenderer>();
    block->transform().SetLocalScale({1, 2, 1});
    const int row = i / 20;  // twenty blocks a row
    block->transform().SetLocalPosition({static_cast<float>(i % 20) - 9.5f, 1 + 2.0f * static_cast<float>(row), 0});
  }
  return b;
}

void AddHost(engine::GameObject& b) {
  engine::GameObject* obj = b.engine().CreateObject("Anfitrion", &b.transform());
  obj->SetActive(false);
  engine::GameObject* body = b.engine().CreateObject("Cuerpo", &obj->transform());
  body->AddComponent<engine::MeshFilter>()->sharedMesh = engine::BuiltinMeshes::Get(engine::PrimitiveType::Cube);
  body->AddComponent<engine::MeshRenderer>();
  body->transform().SetLocalPosition({0, 1, 0});
  auto* host = obj->AddComponent<kemu::RouteHostCharacter>();
  host->building = &b;
  host->hostScale = 28;  // the route manager's default for a spawned host
  obj->SetActive(true);
}

class MapScene {
 public:
  explicit MapScene(bool withHosts) {
    engine::GameObject* map = engine_.CreateObject("Map");
    map->SetTag("Map");
    auto* view = map->AddComponent<engine::MapView>();
    auto* tiles = map->AddComponent<engine::TileSetControl>();
    tiles->Resize(4096, 4096, 840, 840);
    view->SetCenter(kLon0, kLat0);
    view->SetZoom(19);
    // The guide only provides the street points here: once started it is
    // put aside, so it runs no guidance of its own.
    engine::GameObject* guide = engine_.CreateObject("RouteGuide");
    guide->AddComponent<kemu::RouteGuideManager>();
    Step();
    guide->SetActive(false);
    engine::GameObject* b = nullptr;
    for (int i = 0; i < kBuildings; ++i) {
      b = Building(engine_, i);
      const double angle = 2 * std::numbers::pi * i / kBuildings;
      const double lat = kLat0 + kRingMeters * std::cos(angle) / kemu::GeoAnchoredBuilding::MetersPerDegreeLat;
      const double lon =
          kLon0 + kRingMeters * std::sin(angle) /
                      (kemu::GeoAnchoredBuilding::MetersPerDegreeLat * std::cos(kLat0 * std::numbers::pi / 180));
      b->AddComponent<kemu::GeoAnchoredBuilding>()->ConfigurarUbicacionFija(lat, lon, 0, 0, 0, 0, 1, 1, 0, {});
      if (withHosts) AddHost(*b);
    }
    for (int i = 0; i < 3; ++i) Step();  // started, placed, tap colliders added
    if (!kemu::RouteHostCharacter::ResolverPuntoEnCalle()(&b->transform())) {
      std::fprintf(stderr, "the buildings stand off the street network: the hosts would not use it\n");
      std::exit(1);
    }
  }
  MapScene(const MapScene&) = delete;
  MapScene& operator=(const MapScene&) = delete;

  void Step() {
    bench_.clock().Advance(kDt);
    engine_.Step();
  }

 private:
  kemu::bench::BenchEngine bench_;
  engine::Engine& engine_ = bench_.engine();
};

void BM_MapFrame(benchmark::State& state) {
  MapScene scene(state.range(0) > 0);
  kemu::test::AllocationCount count;
  scene.Step();
  count.Stop();
  if (count.allocations() > 0) std::fprintf(stderr, "a steady frame allocates:\n%s\n", count.Where().c_str());
  for (auto _ : state) scene.Step();
  state.counters["allocs_per_frame"] = static_cast<double>(count.allocations());
}
BENCHMARK(BM_MapFrame)->Arg(0)->Arg(kBuildings)->Unit(benchmark::kMicrosecond);

}  // namespace
