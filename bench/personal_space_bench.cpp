// One re-evaluation of the guide's spot (NubaroEspacioPersonal::Revisar) in a
// city of 400 anchored buildings of 20 renderers each, on a 20 x 20 grid of
// blocks 14 units apart, with the player (a guide of radius 1) at a crossing, ten hosts and ten
// standing billboards in the streets around it.
//
// BM_Revisar/0: nothing on the player's spot, home is free (gathering the
// obstacles is the whole cost). BM_Revisar/1: a host stands on the player's
// spot, so the ring search runs as well. Counters: the candidates the search
// looked at and the obstacles gathered.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_engine.h"
#include "engine/render/builtin_meshes.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/dialogue/character_animation_dialogue_connector.h"
#include "game/map/geo_anchored_building.h"
#include "game/map/geo_billboard_instance.h"
#include "game/map/nubaro_espacio_personal.h"
#include "game/routes/route_host_character.h"

namespace {

using engine::Vector3;

constexpr int kGrid = 20;  // buildings a side
constexpr float kBlock = 14;
constexpr int kFloors = 4, kBaysPerFloor = 5;  // 20 renderers a building
const Vector3 kCrossing{0, 0, 0};              // the streets run along multiples of 14

engine::GameObject* Cube(engine::Engine& e, engine::Transform* parent, Vector3 size, Vector3 centre) {
  static const auto mesh = engine::BuiltinMeshes::Get(engine::PrimitiveType::Cube);
  engine::GameObject* part = e.CreateObject("Bloque", parent);
  part->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
  part->AddComponent<engine::MeshRenderer>();
  part->transform().SetLocalScale(size);
  part->transform().SetLocalPosition(centre);
  return part;
}

// An 8 x 12 x 8 block of bays, 1.6 wide and 3 tall each.
void Building(engine::Engine& e, Vector3 at) {
  engine::GameObject* b = e.CreateObject("Edificio");
  b->AddComponent<kemu::GeoAnchoredBuilding>();
  for (int floor = 0; floor < kFloors; ++floor)
    for (int bay = 0; bay < kBaysPerFloor; ++bay)
      Cube(e, &b->transform(), {1.6f, 3, 8},
           {-3.2f + 1.6f * static_cast<float>(bay), 1.5f + 3 * static_cast<float>(floor), 0});
  b->transform().SetPosition(at);
}

void Host(engine::Engine& e, Vector3 at) {
  engine::GameObject* h = e.CreateObject("Anfitrion");
  Cube(e, &h->transform(), {1, 2, 0.6f}, {0, 1, 0});
  h->AddComponent<kemu::CharacterAnimationDialogueConnector>();
  h->AddComponent<kemu::RouteHostCharacter>();
  h->transform().SetPosition(at);
}

void Billboard(engine::Engine& e, Vector3 at) {
  engine::GameObject* b = e.CreateObject("Espectacular");
  b->AddComponent<kemu::GeoBillboardInstance>()->hasTarget = true;
  Cube(e, &b->transform(), {0.3f, 4, 0.3f}, {0, 2, 0});
  Cube(e, &b->transform(), {3, 2, 0.2f}, {0, 5, 0});
  b->transform().SetPosition(at);
}

void BM_Revisar(benchmark::State& state) {
  kemu::bench::BenchEngine bench;
  engine::Engine& e = bench.engine();
  const float origin = -kBlock * (kGrid - 1) / 2;
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j)
      Building(e, {origin + kBlock * static_cast<float>(i), 0, origin + kBlock * static_cast<float>(j)});

  engine::GameObject* player = e.CreateObject("Jugador");
  player->SetTag("Player");
  player->transform().SetPosition(kCrossing);
  engine::GameObject* guide = e.CreateObject("Nubaro", &player->transform());
  guide->AddComponent<kemu::CharacterAnimationDialogueConnector>();
  Cube(e, &guide->transform(), {2.35f, 2, 2.35f}, {0, 1, 0});  // radius 1: reach 20

  if (state.range(0) == 1) Host(e, kCrossing);
  for (int k = static_cast<int>(state.range(0)); k < 10; ++k)
    Host(e, kCrossing + Vector3{-21 + 4.5f * static_cast<float>(k), 0, k % 2 == 0 ? 0.0f : 14.0f});
  for (int k = 0; k < 10; ++k) Billboard(e, kCrossing + Vector3{0, 0, -28 + 6 * static_cast<float>(k)});

  auto* space = e.CreateObject("EspacioPersonal")->AddComponent<kemu::NubaroEspacioPersonal>();
  space->Preparar();
  for (auto _ : state) {
    space->Revisar(nullptr, true);
    benchmark::DoNotOptimize(space->offsetObjetivo);
  }
  state.counters["candidates"] = static_cast<double>(space->candidatosExaminados);
  state.counters["boxes"] = static_cast<double>(space->cajas.size());
  state.counters["circles"] = static_cast<double>(space->circulos.size());
}
BENCHMARK(BM_Revisar)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
