// Canvas controls add nothing to a steady frame's allocations: a slider held
// under the mouse is handed the press every frame, and a pass over every
// control (as timed accessibility passes do) reads and writes touch zones,
// and the accessibility runtime's own pass, once it knows the controls,
// hooks, recolours and widens nothing anew.

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/event_system.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/rich_text_label.h"
#include "engine/ui/canvas/slider.h"
#include "engine/ui/canvas/toggle.h"
#include "game/accessibility/kemu_accessibility_runtime.h"
#include "game/core/kemu_brand_colors.h"
#include "tests/frame/counting_allocator.h"
#include "tests/support/test_world.h"

namespace kemu::test {
namespace {

// A canvas covering the screen, or its parent canvas.
engine::GameObject* AddCanvas(engine::Engine& e, engine::GameObject* parent = nullptr) {
  engine::GameObject* o = e.CreateObject("canvas", parent ? &parent->transform() : nullptr);
  o->AddComponent<engine::Canvas>();
  auto* rect = o->AddComponent<engine::RectTransform>();
  if (parent) rect->StretchToParent();
  return o;
}

TEST(CanvasControlsAllocTest, AHeldSliderAndAPassOverTheControlsAllocateNothing) {
  TestWorld w;
  engine::Engine& e = w.engine();
  e.device().SetScreenSize(1000, 2000);
  engine::GameObject* root = AddCanvas(e);
  e.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* o = e.CreateObject("control", &root->transform());
    o->AddComponent<engine::RectTransform>()->SetAnchors({0, 0.1f * static_cast<float>(i)},
                                                         {1, 0.1f * static_cast<float>(i + 1)});
    auto* image = o->AddComponent<engine::Image>();
    engine::Selectable* control = i == 0 ? static_cast<engine::Selectable*>(o->AddComponent<engine::Slider>())
                                         : o->AddComponent<engine::Button>();
    control->targetGraphic = image;
  }
  engine::Input& input = engine::Input::For(e);
  input.InjectMouseMove({300, 100});
  input.InjectMouseButton(engine::MouseButton::Left, true);
  w.StepFrames(3);  // pressed, and the value moved under it

  AllocationCount count;
  for (int frame = 0; frame < 5; ++frame) {
    w.Step();
    engine::Selectable::ForEachActive(e, [](engine::Selectable* s) {
      engine::Graphic* g = s->targetGraphic.get();
      if (g && g->RaycastScreenRect().height < 300) g->raycastPadding.top -= 1;
    });
  }
  count.Stop();
  EXPECT_EQ(count.allocations(), 0u) << count.Where();
}

TEST(CanvasControlsAllocTest, AWarmAccessibilityPassAllocatesNothing) {
  TestWorld w;
  engine::Engine& e = w.engine();
  e.device().SetScreenSize(1080, 2400);
  engine::GameObject* root = AddCanvas(e);
  engine::GameObject* nested = AddCanvas(e, root);
  engine::RectTransform* shrinking = nullptr;
  for (int i = 0; i < 6; ++i) {
    engine::GameObject* o = e.CreateObject("control", &(i % 2 ? nested : root)->transform());
    auto* rect = o->AddComponent<engine::RectTransform>();
    rect->SetSize({40, 40});
    auto* image = o->AddComponent<engine::Image>();
    image->color = kemu::KeMuBrandColors::Naranja;
    engine::Selectable* control = nullptr;
    if (i == 0) {
      control = o->AddComponent<engine::Slider>();
    } else if (i == 1) {
      control = o->AddComponent<engine::Toggle>();
    } else {
      control = o->AddComponent<engine::Button>();
      e.CreateObject("label", &o->transform())->AddComponent<engine::RichTextLabel>();
      shrinking = rect;
    }
    control->targetGraphic = image;
  }
  kemu::KemuAccessibilityRuntime::Crear();
  kemu::KemuAccessibilityRuntime* runtime = kemu::KemuAccessibilityRuntime::Instance();
  ASSERT_NE(runtime, nullptr);
  w.StepFrames(3, 0.35);  // every button hooked and examined, every zone widened

  AllocationCount count;
  for (int pass = 0; pass < 5; ++pass) {
    shrinking->SetSize({40.0f - static_cast<float>(pass), 40});  // the zone is rewritten, in place
    w.Step(0.35);
  }
  count.Stop();
  EXPECT_EQ(count.allocations(), 0u) << count.Where();
}

}  // namespace
}  // namespace kemu::test
