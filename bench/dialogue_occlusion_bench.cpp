// The dialogue camera's heading search in a crowded map: 400 building models
// of 20 renderers each on a grid around a host that speaks, the guide beside
// it, three more hosts, and a ring of pillars that blocks every one of the 18
// views tried, so the search runs to its end.
//
// BM_RecolectarOclusores gathers the occluders once; BM_ElegirYaw gathers
// them and tries the 18 views (72 sight lines).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "bench/bench_engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/dialogue/dialogue_camera_director.h"
#include "game/routes/building_definition.h"
#include "tests/game/dialogue/dialogue_camera_framing_scene.h"

namespace {

constexpr int kModelos = 400;
constexpr int kPiezas = 20;
constexpr float kPaso = 30;  // between building models on the grid

struct Escena {
  kemu::bench::BenchEngine be;
  kemu::test::FramingScene s{be.engine()};
  engine::Transform* hablante = nullptr;

  Escena() {
    // A grid of 20 by 20 models centred on the speaker, leaving its own cell free.
    for (int i = 0; i < kModelos; ++i) {
      const float x = (static_cast<float>(i % 20) - 9.5f) * kPaso;
      const int fila = i / 20;  // whole rows
      const float z = (static_cast<float>(fila) - 9.5f) * kPaso;
      engine::Transform& modelo = s.Vacio("Edificio" + std::to_string(i), {x, 0, z});
      for (int p = 0; p < kPiezas; ++p) {
        const float fp = static_cast<float>(p);
        s.Caja("Pieza", {x + std::fmod(fp * 3.7f, 12.0f) - 6, 0, z + std::fmod(fp * 5.3f, 12.0f) - 6},
               {2 + std::fmod(fp, 4.0f), 3 + fp, 2 + std::fmod(fp * 1.3f, 3.0f)}, &modelo, fp * 17);
      }
    }
    hablante = &s.Anfitrion({0, 0, 0}, 10, std::make_shared<kemu::BuildingDefinition>());
    hablante->SetRotation(engine::Quaternion::Euler(0, 180, 0));
    for (float x : {-60.0f, 70.0f, 130.0f}) s.Anfitrion({x, 0, 8}, 10, std::make_shared<kemu::BuildingDefinition>());
    s.Guia({6, 0, 1}, {1, 5, 1});
    for (int k = 0; k < 18; ++k) {
      const float r = static_cast<float>(k) * 20 * std::numbers::pi_v<float> / 180;
      s.Caja("Pilar", {-8 * std::sin(r), 0, -8 * std::cos(r)}, {2, 30, 2});
    }
    s.Medir(*hablante);
  }
};

void BM_RecolectarOclusores(benchmark::State& state) {
  Escena e;
  kemu::DialogueCameraDirector& d = e.s.director();
  for (auto _ : state) {
    d.RecolectarOclusores(e.hablante);
    benchmark::DoNotOptimize(d.oclusores.data());
  }
  state.counters["oclusores"] = static_cast<double>(d.oclusores.size());
}
BENCHMARK(BM_RecolectarOclusores)->Unit(benchmark::kMillisecond);

void BM_ElegirYaw(benchmark::State& state) {
  Escena e;
  kemu::DialogueCameraDirector& d = e.s.director();
  float yaw = 0;
  for (auto _ : state) {
    yaw = d.ElegirYaw(e.hablante, 25);
    benchmark::DoNotOptimize(yaw);
  }
  state.counters["lineas_tapadas"] = d.PuntosTapados(e.hablante, engine::Quaternion::Euler(25, yaw, 0));
}
BENCHMARK(BM_ElegirYaw)->Unit(benchmark::kMillisecond);

}  // namespace
