// One pass of the effects runner's click hooking, which runs four times a
// second in every scene: 2,000 canvas buttons (a tenth of them on inactive
// objects, as hidden panels hold them) and the dialogue box's document.
//
// BM_HookPass/steady is the pass of every quarter second once all is hooked
// (the identity lookups); BM_HookPass/first hooks everything afresh, as after
// a scene with that many buttons has loaded. The documents_hooked counter
// says whether the dialogue document had a root to hook.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_data.h"
#include "engine/scene/clock.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/document/ui_document.h"
#include "game/core/kemu_sfx_runner.h"

namespace {

constexpr int kButtons = 2000;

class HookScene {
 public:
  HookScene() : engine_(Options()) {
    for (int i = 0; i < kButtons; ++i) {
      engine::GameObject* obj = engine_.CreateObject("Boton " + std::to_string(i));
      obj->AddComponent<engine::Button>();
      if (i % 10 == 0) obj->SetActive(false);
    }
    // Built inactive, so the document reads its layout once it is named.
    engine::GameObject* caja = engine_.CreateObject("Dialogo");
    caja->SetActive(false);
    auto* dialogo = caja->AddComponent<engine::UIDocument>();
    dialogo->layoutPath = "KeMuUI/Dialogo/dialogo";
    dialogo->styleSheets = {"KeMuUI/Dialogo/dialogo_estilo"};
    caja->SetActive(true);
    runner_ = engine_.CreateObject("KemuSfx")->AddComponent<kemu::KemuSfxRunner>();
  }
  ~HookScene() { engine_.Shutdown(); }
  HookScene(const HookScene&) = delete;
  HookScene& operator=(const HookScene&) = delete;

  kemu::KemuSfxRunner& runner() { return *runner_; }

 private:
  engine::EngineOptions Options() { return kemu::bench::BenchEngineOptions(clock_, data_); }
  kemu::bench::BenchDataFolder data_;
  engine::ManualClock clock_;
  engine::Engine engine_;
  kemu::KemuSfxRunner* runner_ = nullptr;
};

void BM_HookPassSteady(benchmark::State& state) {
  HookScene scene;
  scene.runner().Escanear();
  for (auto _ : state) scene.runner().Escanear();
  state.counters["buttons"] = static_cast<double>(scene.runner().enganchados());
  state.counters["documents_hooked"] = static_cast<double>(scene.runner().raices());
}
BENCHMARK(BM_HookPassSteady)->Name("BM_HookPass/steady")->Unit(benchmark::kMicrosecond);

void BM_HookPassFirst(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<HookScene>();
    state.ResumeTiming();
    scene->runner().Escanear();
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HookPassFirst)->Name("BM_HookPass/first")->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
