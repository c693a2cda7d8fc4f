// One controls pass of the accessibility runtime, which runs every 0.3 s in
// every scene: 500 canvas controls (buttons with labels, toggles, sliders,
// most smaller than 48 dp) in ten canvases nested in one screen canvas, on a
// phone screen of 420 dpi.
//
// BM_ControlsPass/steady is the pass of every 0.3 s once every button is
// hooked and every zone widened (identity lookups and the zone arithmetic);
// BM_ControlsPass/first hooks, checks and widens everything, as after a
// scene with that many controls has loaded.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_engine.h"
#include "engine/device/device_info.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/rich_text_label.h"
#include "engine/ui/canvas/slider.h"
#include "engine/ui/canvas/toggle.h"
#include "game/accessibility/kemu_accessibility_runtime.h"
#include "game/core/kemu_brand_colors.h"

namespace {

constexpr int kCanvases = 10;
constexpr int kControlsPerCanvas = 50;

class ControlsScene {
 public:
  ControlsScene() {
    engine::Engine& e = bench_.engine();
    e.device().SetScreenSize(1080, 2400);
    e.device().SetDotsPerInch(420);
    engine::GameObject* root = e.CreateObject("Canvas");
    root->AddComponent<engine::Canvas>();
    root->AddComponent<engine::CanvasScaler>()->scaleFactor = 2.625f;
    root->AddComponent<engine::RectTransform>();
    for (int c = 0; c < kCanvases; ++c) {
      engine::GameObject* nested = e.CreateObject("Panel", &root->transform());
      nested->AddComponent<engine::Canvas>();
      nested->AddComponent<engine::RectTransform>()->StretchToParent();
      for (int i = 0; i < kControlsPerCanvas; ++i) AddControl(*nested, i);
    }
    runtime_ = e.CreateObject("KemuAccessibilityRuntime")->AddComponent<kemu::KemuAccessibilityRuntime>();
  }
  ~ControlsScene() = default;
  ControlsScene(const ControlsScene&) = delete;
  ControlsScene& operator=(const ControlsScene&) = delete;

  kemu::KemuAccessibilityRuntime& runtime() { return *runtime_; }

 private:
  // Every third control a toggle, every fifth a slider, the rest labelled
  // buttons, half of them brand orange; sizes from 12 to 69 canvas units.
  void AddControl(engine::GameObject& canvas, int i) {
    engine::GameObject* o = bench_.engine().CreateObject("Control", &canvas.transform());
    const auto size = static_cast<float>(12 + (i * 7) % 58);
    o->AddComponent<engine::RectTransform>()->SetSize({size, size});
    auto* image = o->AddComponent<engine::Image>();
    engine::Selectable* control = nullptr;
    if (i % 5 == 0) {
      control = o->AddComponent<engine::Slider>();
    } else if (i % 3 == 0) {
      control = o->AddComponent<engine::Toggle>();
    } else {
      control = o->AddComponent<engine::Button>();
      if (i % 2 == 0) image->color = kemu::KeMuBrandColors::Naranja;
      bench_.engine().CreateObject("Label", &o->transform())->AddComponent<engine::RichTextLabel>();
    }
    control->targetGraphic = image;
  }

  kemu::bench::BenchEngine bench_;
  kemu::KemuAccessibilityRuntime* runtime_ = nullptr;
};

void BM_ControlsPassSteady(benchmark::State& state) {
  ControlsScene scene;
  scene.runtime().ProcesarControles();
  for (auto _ : state) scene.runtime().ProcesarControles();
  state.counters["controls"] = kCanvases * kControlsPerCanvas;
}
BENCHMARK(BM_ControlsPassSteady)->Name("BM_ControlsPass/steady")->Unit(benchmark::kMicrosecond);

void BM_ControlsPassFirst(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<ControlsScene>();
    state.ResumeTiming();
    scene->runtime().ProcesarControles();
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ControlsPassFirst)->Name("BM_ControlsPass/first")->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
