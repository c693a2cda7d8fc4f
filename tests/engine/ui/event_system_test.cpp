// Pointer input reaching the canvas UI through the current event system:
// taps click buttons, presses set the selected object, pointer handlers hear
// presses and releases, and controls tint their graphic by their state.

#include "engine/ui/canvas/event_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/input_field.h"
#include "engine/ui/canvas/pointer_handler.h"
#include "engine/ui/canvas/rect_transform.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;

// Screen 1080 x 2340; the button fills the lower half, the field the upper quarter.
constexpr Vector2 kOnButton{540, 500};
// The button's top edge is at 0.5 * 2340 = 1170 and the field's bottom edge at 0.75 * 2340 = 1755,
// so y 1500 falls in the gap between them.
constexpr Vector2 kOffButton{540, 1500};
constexpr Vector2 kOnField{540, 2100};

// A canvas with a button and an input field, and an event system.
struct Screen {
  // Owns the engine in which the objects behind the pointers below are created, so those pointers
  // are of use only while it lives.
  TestWorld w;
  Canvas* canvas = nullptr;
  Button* button = nullptr;
  InputField* field = nullptr;
  EventSystem* events = nullptr;
  int clicks = 0;

  std::vector<std::string> log;  // pointer handlers' and the button's events, in order

  Screen() {
    Engine& e = w.engine();
    // The points defined above hold for this screen size; change one and the other has to follow.
    e.device().SetScreenSize(1080, 2340);
    GameObject* root = e.CreateObject("canvas");
    canvas = root->AddComponent<Canvas>();
    root->AddComponent<RectTransform>();
    // The button shares its object with an Image, which gives the pointer something to hit.
    button = Element("button", {0, 0}, {1, 0.5f})->gameObject().AddComponent<Button>();
    // The handler keeps this pointer, so a Screen has to stay where it was built and must not be
    // copied or moved. It also logs the click, which lets tests check its order against the
    // pointer handlers' entries.
    button->onClick.Subscribe([this] {
      ++clicks;
      log.emplace_back("click");
    });
    field = Element("field", {0, 0.75f}, {1, 1})->gameObject().AddComponent<InputField>();
    events = e.CreateObject("EventSystem")->AddComponent<EventSystem>();
  }

  // Anchors are fractions of the canvas, and with a zero sizeDelta the rect is exactly the box
  // between them. For the field, 0.75 to 1 of 2340 gives y 1755 to 2340.
  Image* Element(const char* name, Vector2 anchorMin, Vector2 anchorMax) {
    GameObject* o = w.engine().CreateObject(name, &canvas->transform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->sizeDelta = {};
    return o->AddComponent<Image>();
  }

  // Injects one phase and runs a frame to process it. The finger number must stay the same from
  // press to release for the two to be one touch.
  void Touch(TouchPhase phase, Vector2 at, int finger = 3) {
    Input::For(w.engine()).InjectTouch(finger, phase, at);
    w.Step();
  }
  void Tap(Vector2 down, Vector2 up) {
    Touch(TouchPhase::Began, down);
    Touch(TouchPhase::Ended, up);
  }
};


// A click needs both ends of the touch on the same button, with an enabled canvas and an active
// event system. Each case gets a fresh Screen, so neither clicks nor changed settings carry over.
TEST(EventSystemTest, TapsClickWhenPressAndReleaseMeetTheSameButton) {
  struct Case {
    const char* name;
    std::function<void(Screen&)> setUp;
    Vector2 down, up;
    int clicks;
  };
  // In the padding case, a top padding of -600 extends the hit area upwards from 1170 to 1770, so
  // a tap at 1500 counts although it is outside the rect.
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
         // The second system is created while the first is still active, and has to take over when
         // the first is switched off.
         t.w.engine().CreateObject("other")->AddComponent<EventSystem>();
         t.events->gameObject().SetActive(false);
       },
       kOnButton, kOnButton, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen t;
    // Cases without a set-up hold an empty std::function, and calling one of those would throw.
    if (c.setUp) c.setUp(t);
    // Press and release are sent separately instead of through Tap, so the count can be checked
    // between them.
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
  // A mouse button event carries no position, so the pointer has to be on the button beforehand.
  // The step between press and release lets each be seen in its own frame.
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
  // The mouse still rests on the button from the earlier move, so pressing it now produces a touch
  // there.
  input.InjectMouseButton(MouseButton::Left, true);
  w.Step();
  input.InjectMouseButton(MouseButton::Left, false);
  // The extra frame leaves room for a second click to show up. The total must be 2, one from the
  // plain mouse and one from this press, and not 3.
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

  // This point is over neither control, so the press clears the selection, and the field gives up
  // its focus along with it.
  s.Tap(kOffButton, kOffButton);
  EXPECT_EQ(events->selectedGameObject(), nullptr) << "a press over nothing selectable selects nothing";
  EXPECT_FALSE(field->isFocused()) << "the field lost the focus with its selection";

  s.Tap(kOnButton, kOnButton);
  EXPECT_EQ(events->selectedGameObject(), &s.button->gameObject());
  // Selection can also be set directly, with no pointer involved, and replaces the button chosen
  // by the tap.
  events->SetSelectedGameObject(&field->gameObject());
  EXPECT_EQ(events->selectedGameObject(), &field->gameObject());
}

// Writes what it hears to the screen's log, as "<name> down|up at <x>,<y>".
class PointerRecorder : public Component, public PointerHandler {
 public:
  // Has to be set right after the component is added, because the first event writes through it.
  std::vector<std::string>* log = nullptr;
  bool throws = false;

  void OnPointerDown(const PointerEventData& e) override { Write("down", e); }
  void OnPointerUp(const PointerEventData& e) override { Write("up", e); }

 private:
  void Write(const char* what, const PointerEventData& e) {
    // Coordinates are cut to whole numbers to keep the expected text short. The entry is written
    // before any throw, so a handler set to fail still shows that it was called.
    log->push_back(name() + " " + what + " at " + std::to_string(static_cast<int>(e.position.x)) + "," +
                   std::to_string(static_cast<int>(e.position.y)));
    if (throws) throw std::runtime_error("recorder set to fail");
  }
};

// The handler that got the press also gets the release, wherever the pointer is by then. A click,
// if there is one, is logged after it.
TEST(EventSystemTest, PointerHandlersHearThePressAndItsReleaseWhereverItEnds) {
  using Log = std::vector<std::string>;
  struct Case {
    const char* name;
    std::function<void(Screen&)> act;
    Log expected;
  };
  const Case cases[] = {
      {"a tap: the release comes before the click",
       [](Screen& s) { s.Tap(kOnButton, kOnButton); },
       {"button down at 540,500", "button up at 540,500", "click"}},
      {"a release off the button: the handler still hears it, there",
       [](Screen& s) { s.Tap(kOnButton, kOffButton); },
       {"button down at 540,500", "button up at 540,1500"}},
      {"a cancelled touch is released where it was last seen",
       [](Screen& s) {
         s.Touch(TouchPhase::Began, kOnButton);
         s.Touch(TouchPhase::Moved, {300, 400});
         // The position given with the cancellation is not used: the release is reported at
         // 300,400, where the preceding move left the finger.
         s.Touch(TouchPhase::Cancelled, {0, 0});
       },
       {"button down at 540,500", "button up at 300,400"}},
      {"a press over no handler is heard by none",
       [](Screen& s) { s.Tap(kOffButton, kOnButton); },
       {}},
      {"the mouse is a pointer too",
       [](Screen& s) {
         Input& input = Input::For(s.w.engine());
         input.InjectMouseMove(kOnButton);
         input.InjectMouseButton(MouseButton::Left, true);
         s.w.Step();
         // Move and release fall in the same frame, and the release is reported at the new
         // position, 540,1500.
         input.InjectMouseMove(kOffButton);
         input.InjectMouseButton(MouseButton::Left, false);
         s.w.Step();
       },
       {"button down at 540,500", "button up at 540,1500"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    // The recorder sits on the button's own object and is in place before the case acts, so its
    // entries and the click end up in one list.
    s.button->gameObject().AddComponent<PointerRecorder>()->log = &s.log;
    c.act(s);
    EXPECT_EQ(s.log, c.expected);
  }
}

TEST(EventSystemTest, ThePressGoesToTheNearestObjectWithAnEnabledHandler) {
  Screen s;
  // An icon on the button, over its middle, carrying a handler of its own.
  Image* icon = s.Element("icon", {0.25f, 0}, {0.75f, 0.5f});
  // The anchors now refer to the button's rect, 1080 by 1170, instead of the canvas. The icon
  // spans x 270 to 810 and y 0 to 585, so the tap at 540,500 still lands on it.
  icon->transform().SetParent(&s.button->transform(), false);
  auto* onIcon = icon->gameObject().AddComponent<PointerRecorder>();
  onIcon->log = &s.log;
  auto* onButton = s.button->gameObject().AddComponent<PointerRecorder>();
  onButton->log = &s.log;
  auto* second = s.button->gameObject().AddComponent<PointerRecorder>();
  second->log = &s.log;

  // The icon takes the pointer events, yet the click still goes to the button above it in the
  // hierarchy: the two searches end at different objects.
  s.Tap(kOnButton, kOnButton);
  EXPECT_EQ(s.log, (std::vector<std::string>{"icon down at 540,500", "icon up at 540,500", "click"}))
      << "only the nearest object's handlers hear it";

  s.log.clear();
  onIcon->SetEnabled(false);
  // Both recorders on the button log the same object name, so down and up appear twice apiece. The
  // first throws after writing, and neither the second recorder nor the click is lost.
  onButton->throws = true;
  s.Tap(kOnButton, kOnButton);
  EXPECT_EQ(s.log, (std::vector<std::string>{"button down at 540,500", "button down at 540,500",
                                             "button up at 540,500", "button up at 540,500", "click"}))
      << "past a disabled handler to every handler of the next object; one failing stops no other";

  s.log.clear();
  s.Touch(TouchPhase::Began, kOnButton);
  // The step completes the destruction while the finger is still down, so the release finds no
  // object to go to and there is no click either.
  s.w.engine().Destroy(&s.button->gameObject());
  s.w.Step();
  s.Touch(TouchPhase::Ended, kOnButton);
  EXPECT_EQ(s.log, (std::vector<std::string>{"button down at 540,500", "button down at 540,500"}))
      << "an object gone before the release hears nothing";
}

// --- the state tint ---------------------------------------------------------------------

constexpr double kFrame = 0.025;  // the fade of 0.1 s takes four frames
// The five colours differ from one another, so a tint shows which state it came from. The last two
// values are a multiplier of 1 and a fade of 0.1 s.
const ColorBlock kColors{
    {1, 1, 1, 1}, {0.9f, 0.9f, 0.9f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.8f, 0.8f, 0.8f, 1}, {0.4f, 0.4f, 0.4f, 0.5f},
    1,            0.1f};

// Compares with a small tolerance because tints are the result of float blending, and names the
// checked moment in the trace when one is off.
void ExpectColor(Color actual, Color expected, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual.r, expected.r, 1e-5f);
  EXPECT_NEAR(actual.g, expected.g, 1e-5f);
  EXPECT_NEAR(actual.b, expected.b, 1e-5f);
  EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

struct TintScreen : Screen {
  Image* graphic = nullptr;
  TintScreen() {
    Input::For(w.engine()).mousePresent = false;  // no hover unless a case moves a mouse in
    graphic = button->gameObject().GetComponent<Image>();
    button->targetGraphic = graphic;
    button->colors = kColors;
    // Runs one frame with the new colours so that a case starts from a settled state.
    w.Step(kFrame);
  }
};

// Brings the button into a state, lets the fade finish, then compares both the reported state and
// the tint.
TEST(EventSystemTest, ControlsTintTheirGraphicByTheirState) {
  using State = Selectable::SelectionState;
  struct Case {
    const char* name;
    std::function<void(TintScreen&)> act;
    State state;
    Color tint;
  };
  const Case cases[] = {
      {"at rest", [](TintScreen&) {}, State::Normal, kColors.normalColor},
      {"held", [](TintScreen& s) { s.Touch(TouchPhase::Began, kOnButton); }, State::Pressed, kColors.pressedColor},
      {"held after sliding off: still pressed",
       [](TintScreen& s) {
         s.Touch(TouchPhase::Began, kOnButton);
         s.Touch(TouchPhase::Moved, kOffButton);
       },
       State::Pressed, kColors.pressedColor},
      {"released: the press selected it", [](TintScreen& s) { s.Tap(kOnButton, kOnButton); }, State::Selected,
       kColors.selectedColor},
      {"selection moved elsewhere",
       [](TintScreen& s) {
         s.Tap(kOnButton, kOnButton);
         // The first tap leaves the button selected; the second, over nothing, takes the selection
         // away and brings it back to normal.
         s.Tap(kOffButton, kOffButton);
       },
       State::Normal, kColors.normalColor},
      {"the mouse over it",
       [](TintScreen& s) {
         Input& input = Input::For(s.w.engine());
         // The constructor took the mouse away, so it has to be present again before hovering can
         // count.
         input.mousePresent = true;
         input.InjectMouseMove(kOnButton);
       },
       State::Highlighted, kColors.highlightedColor},
      {"a mouse driving a finger hovers nothing",
       [](TintScreen& s) {
         Input& input = Input::For(s.w.engine());
         input.mousePresent = true;
         input.mouseAsTouch = true;
         input.InjectMouseMove(kOnButton);
       },
       State::Normal, kColors.normalColor},
      {"not interactable, pressed or not",
       [](TintScreen& s) {
         // The press comes first so that both conditions hold at once, which shows that disabled
         // outranks pressed.
         s.Touch(TouchPhase::Began, kOnButton);
         s.button->interactable = false;
       },
       State::Disabled, kColors.disabledColor},
      {"the multiplier scales every component",
       [](TintScreen& s) {
         // The disabled colour 0.4, 0.4, 0.4, 0.5 doubled gives 0.8, 0.8, 0.8, 1, so alpha is
         // scaled too.
         s.button->colors.colorMultiplier = 2;
         s.button->interactable = false;
       },
       State::Disabled, {0.8f, 0.8f, 0.8f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TintScreen s;
    c.act(s);
    // Five frames of 0.025 s make 0.125 s, more than the 0.1 s fade, so the tint has arrived.
    s.w.StepFrames(5, kFrame);
    EXPECT_EQ(s.button->currentSelectionState(), c.state);
    ExpectColor(s.graphic->tintColor(), c.tint, "tint");
    // The tint is kept apart from the graphic's own colour, which stays white in every state.
    ExpectColor(s.graphic->color, Color::white(), "the authored colour stays");
  }
}

// Follows one button through a fade, a reversal, an instant change, a re-enable and a switched-off
// transition. The steps build on each other, so their order matters.
TEST(EventSystemTest, TintsFadeOverTheFadeDurationOnUnscaledTime) {
  TintScreen s;
  s.Touch(TouchPhase::Began, kOnButton);  // the fade starts in this frame's late update
  ExpectColor(s.graphic->tintColor(), kColors.normalColor, "the frame of the press");
  s.w.Step(kFrame);
  // One frame of 0.025 s is a quarter of the 0.1 s fade. The frame of the press added nothing,
  // because the fade began at its end.
  ExpectColor(s.graphic->tintColor(), Color::Lerp(kColors.normalColor, kColors.pressedColor, 0.25f), "a quarter");
  s.w.Step(kFrame);
  const Color half = Color::Lerp(kColors.normalColor, kColors.pressedColor, 0.5f);
  ExpectColor(s.graphic->tintColor(), half, "half way");

  // The press had selected the button. Without clearing that first, the cancelled touch would
  // leave it selected and not normal.
  s.events->SetSelectedGameObject(nullptr);
  s.Touch(TouchPhase::Cancelled, kOnButton);  // normal again, from part way
  // Read from the graphic instead of computed, because the touch ran a frame of the default
  // length, during which the old fade went on.
  const Color from = s.graphic->tintColor();
  EXPECT_LT(from.r, half.r) << "the press's fade went on until this frame";
  s.w.Step(kFrame);
  // The new fade starts from the tint on screen, not from the full pressed colour, so a reversal
  // does not jump.
  ExpectColor(s.graphic->tintColor(), Color::Lerp(from, kColors.normalColor, 0.25f), "turned back from part way");
  // With the frame before, this makes four frames, the full 0.1 s.
  s.w.StepFrames(3, kFrame);
  ExpectColor(s.graphic->tintColor(), kColors.normalColor, "arrived, and stays");
  s.w.StepFrames(3, kFrame);
  ExpectColor(s.graphic->tintColor(), kColors.normalColor, "stays");

  s.button->colors.fadeDuration = 0;
  s.button->interactable = false;
  s.w.Step(kFrame);
  ExpectColor(s.graphic->tintColor(), kColors.disabledColor, "no fade time: at once");

  s.button->gameObject().SetActive(false);
  s.button->interactable = true;
  // A fade this long makes the next check telling: one frame would cover 0.025 / 10, a quarter of
  // a percent, so a tint already at normal cannot have faded there.
  s.button->colors.fadeDuration = 10;
  s.w.Step(kFrame);
  s.button->gameObject().SetActive(true);
  s.w.Step(kFrame);
  ExpectColor(s.graphic->tintColor(), kColors.normalColor, "enabled again: the state shows at once");

  // With the 10 s fade still set, three frames would shift the tint from 1 towards 0.4 by about
  // 0.0045, far more than the tolerance, so even the start of a fade would be noticed.
  s.button->transition = Selectable::Transition::None;
  s.button->interactable = false;
  s.w.StepFrames(3, kFrame);
  ExpectColor(s.graphic->tintColor(), kColors.normalColor, "no transition: the tint is left alone");
}

}  // namespace
}  // namespace engine
