// Pointer input reaching the canvas UI through the current event system:
// taps click buttons, presses set the selected object.

#include "engine/ui/canvas/event_system.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/input_field.h"
#include "engine/ui/canvas/rect_transform.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;

// Screen 1080 x 2340; the button fills the lower half, the field the upper quarter.
constexpr Vector2 kOnButton{540, 500};
constexpr Vector2 kOffButton{540, 1500};
constexpr Vector2 kOnField{540, 2100};

// A canvas with a button and an input field, and an event system.
struct Screen {
  TestWorld w;
  Canvas* canvas = nullptr;
  Button* button = nullptr;
  InputField* field = nullptr;
  EventSystem* events = nullptr;
  int clicks = 0;

  Screen() {
    Engine& e = w.engine();
    e.device().SetScreenSize(1080, 2340);
    GameObject* root = e.CreateObject("canvas");
    canvas = root->AddComponent<Canvas>();
    root->AddComponent<RectTransform>();
    button = Element("button", {0, 0}, {1, 0.5f})->gameObject().AddComponent<Button>();
    button->onClick.Subscribe([this] { ++clicks; });
    field = Element("field", {0, 0.75f}, {1, 1})->gameObject().AddComponent<InputField>();
    events = e.CreateObject("EventSystem")->AddComponent<EventSystem>();
  }

  Image* Element(const char* name, Vector2 anchorMin, Vector2 anchorMax) {
    GameObject* o = w.engine().CreateObject(name, &canvas->transform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->sizeDelta = {};
    return o->AddComponent<Image>();
  }

  void Touch(TouchPhase phase, Vector2 at, int finger = 3) {
    Input::For(w.engine()).InjectTouch(finger, phase, at);
    w.Step();
  }
  void Tap(Vector2 down, Vector2 up) {
    Touch(TouchPhase::Began, down);
    Touch(TouchPhase::Ended, up);
  }
};


TEST(EventSystemTest, TapsClickWhenPressAndReleaseMeetTheSameButton) {
  struct Case {
    const char* name;
    std::function<void(Screen&)> setUp;
    Vector2 down, up;
    int clicks;
  };
  const Case cases[] = {
      {"a tap on the button", {}, kOnButton, kOnButton, 1},
      {"a slide off the button", {}, kOnButton, kOffButton, 0},
      {"a slide onto the button", {}, kOffButton, kOnButton, 0},
      {"a tap in the button's padding, above its rect",
       [](Screen& t) { t.button->gameObject().GetComponent<Image>()->raycastPadding.top = -600; }, kOffButton,
       kOffButton, 1},
      {"a disabled canvas", [](Screen& t) { t.canvas->SetEnabled(false); }, kOnButton, kOnButton, 0},
      {"no event system", [](Screen& t) { t.events->gameObject().SetActive(false); }, kOnButton, kOnButton, 0},
      {"another system takes over",
       [](Screen& t) {
         t.w.engine().CreateObject("other")->AddComponent<EventSystem>();
         t.events->gameObject().SetActive(false);
       },
       kOnButton, kOnButton, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen t;
    if (c.setUp) c.setUp(t);
    t.Touch(TouchPhase::Began, c.down);
    EXPECT_EQ(t.clicks, 0) << "a press alone clicks nothing";
    t.Touch(TouchPhase::Ended, c.up);
    EXPECT_EQ(t.clicks, c.clicks);
  }
}

TEST(EventSystemTest, MouseClicksAndCancelledTouchesFollowTheSameRule) {
  Screen s;
  TestWorld& w = s.w;
  int& clicks = s.clicks;
  Input& input = Input::For(w.engine());
  input.InjectMouseMove(kOnButton);
  input.InjectMouseButton(MouseButton::Left, true);
  w.Step();
  input.InjectMouseButton(MouseButton::Left, false);
  w.Step();
  EXPECT_EQ(clicks, 1);

  s.Touch(TouchPhase::Began, kOnButton);
  s.Touch(TouchPhase::Cancelled, kOnButton);
  EXPECT_EQ(clicks, 1) << "a cancelled touch is no tap";

  // Driving a finger, the mouse is counted once, as that finger.
  input.mouseAsTouch = true;
  input.InjectMouseButton(MouseButton::Left, true);
  w.Step();
  input.InjectMouseButton(MouseButton::Left, false);
  w.StepFrames(2);
  EXPECT_EQ(clicks, 2);
}

TEST(EventSystemTest, PressesSelectAndFocusFields) {
  Screen s;
  EventSystem* events = s.events;
  InputField* field = s.field;
  EXPECT_EQ(EventSystem::current(s.w.engine()), events);
  s.Tap(kOnField, kOnField);
  EXPECT_EQ(events->selectedGameObject(), &field->gameObject());
  EXPECT_TRUE(field->isFocused());

  s.Tap(kOffButton, kOffButton);
  EXPECT_EQ(events->selectedGameObject(), nullptr) << "a press over nothing selectable selects nothing";
  EXPECT_FALSE(field->isFocused()) << "the field lost the focus with its selection";

  s.Tap(kOnButton, kOnButton);
  EXPECT_EQ(events->selectedGameObject(), &s.button->gameObject());
  events->SetSelectedGameObject(&field->gameObject());
  EXPECT_EQ(events->selectedGameObject(), &field->gameObject());
}

}  // namespace
}  // namespace engine
