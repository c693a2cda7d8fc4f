// One large-text pass of the accessibility runtime, which runs every 0.4 s in
// every scene: a search for the menu's root in each shown document. The scene
// shows twelve documents of the dialogue box's layout, each carrying a
// "menu-root" element after its own tree, so every search walks a whole tree.
//
// BM_LargeTextPass/steady is the pass once the class already matches the
// setting; BM_LargeTextPass/flip turns large text on or off before each pass,
// so the class changes on every root.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_engine.h"
#include "engine/store/preference_store.h"
#include "engine/ui/document/ui_document.h"
#include "engine/ui/document/visual_element.h"
#include "game/core/kemu_accessibility.h"
#include "game/ui/kemu_texto_uitk.h"

namespace {

constexpr int kDocuments = 12;

class LargeTextScene {
 public:
  LargeTextScene() {
    engine::Engine& e = bench_.engine();
    for (int i = 0; i < kDocuments; ++i) {
      engine::GameObject* obj = e.CreateObject("Documento " + std::to_string(i));
      obj->SetActive(false);  // built inactive, so the document reads its layout once it is named
      auto* doc = obj->AddComponent<engine::UIDocument>();
      doc->layoutPath = "KeMuUI/Dialogo/dialogo";
      doc->styleSheets = {"KeMuUI/Dialogo/dialogo_estilo"};
      obj->SetActive(true);
      if (engine::VisualElement* root = doc->rootVisualElement()) {
        root->Add(
            std::make_unique<engine::VisualElement>(engine::ElementKind::Element, kemu::KemuTextoUITK::kNombreRaiz));
        ++roots_;
      }
    }
    bench_.clock().Advance(1.0 / 60);
    e.Step();
  }

  engine::Engine& engine() { return bench_.engine(); }
  int roots() const { return roots_; }

 private:
  kemu::bench::BenchEngine bench_;
  int roots_ = 0;
};

void BM_LargeTextPassSteady(benchmark::State& state) {
  LargeTextScene scene;
  kemu::KemuTextoUITK::Procesar(scene.engine());
  for (auto _ : state) kemu::KemuTextoUITK::Procesar(scene.engine());
  state.counters["menu_roots"] = scene.roots();
}
BENCHMARK(BM_LargeTextPassSteady)->Name("BM_LargeTextPass/steady");

void BM_LargeTextPassFlip(benchmark::State& state) {
  LargeTextScene scene;
  bool grande = false;
  for (auto _ : state) {
    grande = !grande;
    // Straight into the store: the setter's save to disk is not the pass.
    engine::Prefs::SetInt(kemu::KemuAccessibility::kClaveTextoGrande, grande ? 1 : 0);
    kemu::KemuTextoUITK::Procesar(scene.engine());
  }
  state.counters["menu_roots"] = scene.roots();
}
BENCHMARK(BM_LargeTextPassFlip)->Name("BM_LargeTextPass/flip");

}  // namespace
