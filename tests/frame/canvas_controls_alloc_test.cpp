// Canvas controls add nothing to a steady frame's allocations: a slider held
// under the mouse is handed the press every frame, and a pass over every
// control (as timed accessibility passes do) reads and writes touch zones.

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/event_system.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/slider.h"
#include "tests/frame/counting_allocator.h"
#include "tests/support/test_world.h"

namespace kemu::test {
namespace {

TEST(CanvasControlsAllocTest, AHeldSliderAndAPassOverTheControlsAllocateNothing) {
  TestWorld w;
  engine::Engine& e = w.engine();
  e.device().SetScreenSize(1000, 2000);
  engine::GameObject* root = e.CreateObject("canvas");
  root->AddComponent<engine::Canvas>();
  root->AddComponent<engine::RectTransform>();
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

}  // namespace
}  // namespace kemu::test
