// The canvas controls: their value rules and events, pointer input through the
// event system (dragging sliders and scrollbars, opening a drop-down and
// choosing an option), and the walk over every active control.

#include "engine/ui/canvas/selectable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/dropdown.h"
#include "engine/ui/canvas/event_system.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/input_field.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/scrollbar.h"
#include "engine/ui/canvas/slider.h"
#include "engine/ui/canvas/toggle.h"
#include "engine/ui/canvas/ui_hit_test.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;

// A 1000 x 2000 screen, one overlay canvas (one pixel per unit) and an event system.
struct Controls {
  TestWorld w;
  GameObject* canvas = nullptr;

  Controls() {
    // Touches are given in pixels of this screen and anchors in fractions of it: {0.9, 0} to {1,
    // 1} covers x 900 to 1000 over the full height.
    w.engine().device().SetScreenSize(1000, 2000);
    canvas = w.engine().CreateObject("canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    // Injected touches reach the controls through this component when the world steps.
    w.engine().CreateObject("EventSystem")->AddComponent<EventSystem>();
  }

  // An image filling `min`..`max` of the screen.
  Image* Panel(Vector2 min = {0, 0}, Vector2 max = {1, 1}) {
    // Later panels are later siblings and cover earlier ones where they overlap, so the order of
    // the calls matters to touches.
    GameObject* o = w.engine().CreateObject("panel", &canvas->transform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchors(min, max);
    // With nothing added to the anchors, the rect is exactly the anchored part of the screen.
    rt->sizeDelta = {};
    return o->AddComponent<Image>();
  }
  // A control on such a panel, its target graphic.
  template <typename T>
  T* Make(Vector2 min = {0, 0}, Vector2 max = {1, 1}) {
    // The image sits on the control's own object and gives it an area that touches can hit.
    Image* image = Panel(min, max);
    T* control = image->gameObject().AddComponent<T>();
    control->targetGraphic = image;
    return control;
  }

  void Touch(TouchPhase phase, Vector2 at) {
    Input::For(w.engine()).InjectTouch(4, phase, at);
    // One step per phase: a press has been handled before the move or release that follows, and a
    // test can check values right after the call.
    w.Step();
  }
};

TEST(SelectableTest, ValuesStayWithinTheirRulesAndEventsFollowEveryChange) {
  // Each case builds one control, counts its change events and reports its value.
  struct Case {
    const char* name;
    // Returns the final value and counts into `events`, so that one loop can check different kinds
    // of control.
    std::function<float(Controls&, int& events)> run;
    // A toggle reports 1 for on and 0 for off, a drop-down the index of its option.
    float value;
    int events;
  };
  // A new slider runs from 0 to 1 and stands at 0. Subscribing before a case touches it means that
  // changes caused by new bounds or by rounding are counted too.
  auto slider = [](Controls& c, int& events) {
    auto* s = c.Make<Slider>();
    s->onValueChanged.Subscribe([&events](float) { ++events; });
    return s;
  };
  auto scrollbar = [](Controls& c, int& events) {
    auto* s = c.Make<Scrollbar>();
    s->onValueChanged.Subscribe([&events](float) { ++events; });
    return s;
  };
  // The options are filled in before the subscription, so the count starts with the first change a
  // case makes.
  auto dropdown = [](Controls& c, int& events, std::vector<std::string> options) {
    auto* d = c.Make<Dropdown>();
    d->options = std::move(options);
    d->onValueChanged.Subscribe([&events](int) { ++events; });
    return d;
  };
  // An event is expected when the stored value changes, not for each call. A slider set to 7 stops
  // at 1 and reports once; a scrollbar set to -1 is already at 0 and reports nothing. A minimum of
  // 2 wins over the maximum of 1 and carries the value to 2, while a maximum of -5 leaves 0 as the
  // sole value, so 0.5 changes nothing. NaN is dropped and the earlier value stays.
  const Case cases[] = {
      {"slider within bounds", [&](Controls& c, int& e) { auto* s = slider(c, e); s->SetValue(0.25f); return s->value(); },
       0.25f, 1},
      {"slider above its maximum", [&](Controls& c, int& e) { auto* s = slider(c, e); s->SetValue(7); return s->value(); },
       1, 1},
      {"slider set twice to the same value",
       [&](Controls& c, int& e) { auto* s = slider(c, e); s->SetValue(0.5f); s->SetValue(0.5f); return s->value(); },
       0.5f, 1},
      {"slider refuses NaN",
       [&](Controls& c, int& e) { auto* s = slider(c, e); s->SetValue(0.5f); s->SetValue(NAN); return s->value(); },
       0.5f, 1},
      {"slider without notify", [&](Controls& c, int& e) { auto* s = slider(c, e); s->SetValueWithoutNotify(0.75f); return s->value(); },
       0.75f, 0},
      {"whole numbers round",
       [&](Controls& c, int& e) {
         auto* s = slider(c, e);
         // The maximum goes up first: with the initial maximum of 1, 3.6 would be held at 1
         // instead of rounding to 4. Neither setting moves the value from 0, so the single event
         // comes from SetValue.
         s->SetMaxValue(10);
         s->SetWholeNumbers(true);
         s->SetValue(3.6f);
         return s->value();
       },
       4, 1},
      {"turning whole numbers on rounds the value",
       [&](Controls& c, int& e) {
         auto* s = slider(c, e);
         s->SetValue(0.6f);
         // 0.6 was the first event; rounding it to 1 is the second.
         s->SetWholeNumbers(true);
         return s->value();
       },
       1, 2},
      {"a raised minimum carries the value",
       [&](Controls& c, int& e) { auto* s = slider(c, e); s->SetMinValue(2); return s->value(); }, 2, 1},
      {"a maximum below the minimum counts as the minimum",
       [&](Controls& c, int& e) { auto* s = slider(c, e); s->SetMaxValue(-5); s->SetValue(0.5f); return s->value(); },
       0, 0},
      {"scrollbar above 1", [&](Controls& c, int& e) { auto* s = scrollbar(c, e); s->SetValue(1.5f); return s->value(); },
       1, 1},
      {"scrollbar below 0", [&](Controls& c, int& e) { auto* s = scrollbar(c, e); s->SetValue(-1); return s->value(); },
       0, 0},
      {"scrollbar refuses NaN",
       [&](Controls& c, int& e) { auto* s = scrollbar(c, e); s->SetValue(0.3f); s->SetValue(NAN); return s->value(); },
       0.3f, 1},
      {"toggle set on twice",
       [](Controls& c, int& e) {
         auto* t = c.Make<Toggle>();
         t->onValueChanged.Subscribe([&e](bool) { ++e; });
         t->SetIsOn(true);
         t->SetIsOn(true);
         return t->isOn() ? 1.0f : 0.0f;
       },
       1, 1},
      {"drop-down past its last option",
       [&](Controls& c, int& e) { auto* d = dropdown(c, e, {"a", "b", "c"}); d->SetValue(5); return static_cast<float>(d->value()); },
       2, 1},
      {"drop-down below its first option",
       [&](Controls& c, int& e) { auto* d = dropdown(c, e, {"a", "b"}); d->SetValue(-1); return static_cast<float>(d->value()); }, 0,
       0},
      {"drop-down without options",
       [&](Controls& c, int& e) { auto* d = dropdown(c, e, {}); d->SetValue(1); return static_cast<float>(d->value()); }, 0, 0},
      {"drop-down whose options shrank",
       [&](Controls& c, int& e) {
         // Choosing index 2 raises the one event. With two options left, the refresh brings the
         // value down to index 1 and reports nothing.
         auto* d = dropdown(c, e, {"a", "b", "c"});
         d->SetValue(2);
         d->options.pop_back();
         d->RefreshShownValue();
         return static_cast<float>(d->value());
       },
       1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world for each case, so no value or subscription carries over to the next.
    Controls controls;
    int events = 0;
    // Has to come before the check of `events`, because the run does the counting.
    EXPECT_FLOAT_EQ(c.run(controls, events), c.value);
    EXPECT_EQ(events, c.events);
  }
}

TEST(SelectableTest, TogglesFlipOnTapsWhileInteractable) {
  Controls c;
  auto* toggle = c.Make<Toggle>();
  GameObject* mark = c.w.engine().CreateObject("mark", &toggle->transform());
  mark->AddComponent<RectTransform>();
  toggle->graphic = mark->AddComponent<Image>();
  // Starts the toggle from a known off state, before anything is subscribed, so `seen` holds just
  // the changes made by taps.
  toggle->SetIsOnWithoutNotify(false);
  std::vector<bool> seen;
  toggle->onValueChanged.Subscribe([&](bool on) { seen.push_back(on); });

  c.Touch(TouchPhase::Began, {500, 100});
  // Press and release at one point make a tap, which turns the toggle on.
  c.Touch(TouchPhase::Ended, {500, 100});
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(toggle->graphic->enabled()) << "the check mark shows the state";
  // Taps without a touch or a step; the result tells whether a control took it.
  EXPECT_TRUE(UIHitTest::Tap(c.w.engine(), {500, 100}));
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(toggle->graphic->enabled());
  toggle->interactable = false;
  // Refused, so `seen` below still holds two entries.
  EXPECT_FALSE(UIHitTest::Tap(c.w.engine(), {500, 100}));
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(SelectableTest, SlidersFollowAPressAndItsDragAlongTheirRect) {
  Controls c;
  // The lower tenth of the screen, 1000 px wide: 100 px per step of 0..10.
  auto* slider = c.Make<Slider>({0, 0}, {1, 0.1f});
  slider->SetMaxValue(10);
  slider->SetWholeNumbers(true);
  GameObject* fill = c.w.engine().CreateObject("fill", &slider->transform());
  // The slider drives the anchors of this rect to show its value.
  slider->fillRect = fill->AddComponent<RectTransform>();
  std::vector<float> seen;
  slider->onValueChanged.Subscribe([&](float v) { seen.push_back(v); });

  // The press alone sets a value: 240 of 1000 px is 2.4 on the 0 to 10 scale and rounds to 2.
  c.Touch(TouchPhase::Began, {240, 100});
  c.Touch(TouchPhase::Moved, {770, 900});  // off the rect vertically: the drag still counts
  // 770 px is 7.7, rounded to 8, and 8 of 10 fills 0.8 of the width.
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.8f);
  // Past the right end the value stops at 10; the release at the same point adds no event.
  c.Touch(TouchPhase::Moved, {1400, 100});
  c.Touch(TouchPhase::Ended, {1400, 100});
  EXPECT_EQ(seen, (std::vector<float>{2, 8, 10}));

  slider->interactable = false;
  // This press would give 1 if the slider still took input.
  c.Touch(TouchPhase::Began, {100, 100});
  c.Touch(TouchPhase::Ended, {100, 100});
  EXPECT_FLOAT_EQ(slider->value(), 10);
}

TEST(SelectableTest, ScrollbarHandlesFollowTheirMiddleUnderTheFinger) {
  Controls c;
  // The right tenth of the screen, 2000 px tall, running upwards.
  auto* bar = c.Make<Scrollbar>({0.9f, 0}, {1, 1});
  // 0 is at the bottom and 1 at the top.
  bar->direction = SlideDirection::BottomToTop;
  GameObject* handle = c.w.engine().CreateObject("handle", &bar->transform());
  bar->handleRect = handle->AddComponent<RectTransform>();
  // The handle takes 400 of the 2000 px, so its middle can travel from 200 to 1800.
  bar->SetSize(0.2f);

  c.Touch(TouchPhase::Began, {950, 1000});
  // (1000 - 200) / 1600 = 0.5. The handle starts at 0.5 x (1 - 0.2) = 0.4 and ends 0.2 further up.
  EXPECT_FLOAT_EQ(bar->value(), 0.5f);
  EXPECT_FLOAT_EQ(bar->handleRect->anchorMin.y, 0.4f);
  EXPECT_FLOAT_EQ(bar->handleRect->anchorMax.y, 0.6f);
  c.Touch(TouchPhase::Moved, {950, 100});
  EXPECT_FLOAT_EQ(bar->value(), 0.0f) << "the handle stops at the start";
  c.Touch(TouchPhase::Ended, {950, 100});

  // A handle as long as the bar has no travel, so even a press near the top must leave the value
  // at 0.
  bar->SetSize(1);
  c.Touch(TouchPhase::Began, {950, 1900});
  EXPECT_FLOAT_EQ(bar->value(), 0.0f) << "nothing to scroll";
}

TEST(SelectableTest, DropDownsOpenAListAndATapOnAnOptionChoosesIt) {
  Controls c;
  // The top tenth of the screen: options 200 px tall below it.
  auto* dropdown = c.Make<Dropdown>({0, 0.9f}, {1, 1});
  dropdown->options = {"Castellano", "English", "Francais"};
  GameObject* caption = c.w.engine().CreateObject("caption", &dropdown->transform());
  caption->AddComponent<RectTransform>();
  dropdown->captionText = caption->AddComponent<Text>();
  // Writes the caption for index 0; the options and the caption text have to be set by then.
  dropdown->RefreshShownValue();
  EXPECT_EQ(dropdown->captionText->text, "Castellano");
  // Drawn after the drop-down, this would cover its list if the list were its child.
  c.Panel({0, 0}, {1, 0.9f});
  std::vector<int> seen;
  dropdown->onValueChanged.Subscribe([&](int v) { seen.push_back(v); });
  auto tap = [&](Vector2 at) {
    c.Touch(TouchPhase::Began, at);
    c.Touch(TouchPhase::Ended, at);
  };

  tap({500, 1900});
  ASSERT_TRUE(dropdown->isExpanded());
  // One child per option.
  EXPECT_EQ(dropdown->list()->transform().children().size(), 3u);
  tap({500, 1300});  // the third option: 1800 - 2.5 x 200
  // Index 2 is reported once, and the same tap updates the caption and closes the list.
  EXPECT_EQ(seen, (std::vector<int>{2}));
  EXPECT_EQ(dropdown->captionText->text, "Francais");
  EXPECT_FALSE(dropdown->isExpanded());

  tap({500, 1900});
  tap({500, 1900});
  EXPECT_FALSE(dropdown->isExpanded()) << "a second tap on the drop-down closes its list";
  // With the list open this would be the first option and would change the value from 2 to 0, so
  // the unchanged count shows that the list is gone.
  tap({500, 1700});
  EXPECT_EQ(seen.size(), 1u) << "no list: the tap reaches what lies below";

  dropdown->interactable = false;
  tap({500, 1900});
  EXPECT_FALSE(dropdown->isExpanded());
}

TEST(SelectableTest, EveryActiveControlOfTheLoadedScenesIsVisited) {
  Controls c;
  auto* button = c.Make<Button>();
  auto* field = c.Make<InputField>();
  // Left out because its object is inactive; the toggle below is left out because the component
  // itself is disabled.
  c.Make<Slider>()->gameObject().SetActive(false);
  c.Make<Toggle>()->SetEnabled(false);
  // A bare image is not a control and must not be visited.
  c.Panel();
  GameObject* kept = c.w.engine().CreateObject("kept");
  // Moves the object out of the loaded scene's lifetime; its scrollbar is still expected, after
  // the scene's own controls.
  c.w.engine().DontDestroyOnLoad(kept);
  auto* persistent = kept->AddComponent<Scrollbar>();
  std::vector<Selectable*> seen;
  Selectable::ForEachActive(c.w.engine(), [&](Selectable* s) { seen.push_back(s); });
  // Compares the order as well: button and field come in the order they were created.
  EXPECT_EQ(seen, (std::vector<Selectable*>{button, field, persistent}));
}

}  // namespace
}  // namespace engine
