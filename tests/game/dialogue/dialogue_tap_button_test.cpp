// The canvas tap-to-advance button: it shrinks while held, and its release,
// wherever it ends, advances the running dialogue once.

#include "game/dialogue/dialogue_tap_button.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/event_system.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"

namespace kemu {
namespace {

using test::MakeDialogue;

constexpr engine::Vector2 kOnButton{540, 500};
constexpr engine::Vector2 kOffButton{540, 2000};

class DialogueTapButtonTest : public test::DialogueFixture {
 protected:
  DialogueTapButton* tap = nullptr;

  void SetUp() override {
    DialogueFixture::SetUp();
    engine::Engine& e = w.engine();
    e.device().SetScreenSize(1080, 2340);
    engine::GameObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::RectTransform>();
    engine::GameObject* button = e.CreateObject("Tap", &canvas->transform());
    auto* rt = button->AddComponent<engine::RectTransform>();
    // Covers the full width and the lower half of the 2340 high screen, up to y 1170 before
    // scaling, which puts kOnButton at y 500 inside.
    rt->SetAnchors({0, 0}, {1, 0.5f});
    rt->sizeDelta = {};
    button->AddComponent<engine::Image>();
    button->AddComponent<engine::Button>();
    // A rest scale other than 1 shows that the button shrinks relative to its own scale. It is set
    // before the component is added, which takes it as its base.
    button->transform().SetLocalScale({2, 2, 2});
    tap = button->AddComponent<DialogueTapButton>();
    e.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    m->defaultTextSpeed = 0;  // each line is whole at once
    m->autoAdvanceEnabled = false;
    w.Step();
  }
  // Each phase gets a frame of its own, under one touch id, so a test's calls form a single
  // gesture.
  void Touch(engine::TouchPhase phase, engine::Vector2 at) {
    engine::Input::For(w.engine()).InjectTouch(1, phase, at);
    w.Step();
  }
  float Scale() const { return tap->transform().localScale().x; }
};

TEST_F(DialogueTapButtonTest, ShrinksWhileHeldClosingThirtyPercentOfTheGapEachFrame) {
  // Held, the button aims at 97 percent of this base: 2 * 0.97 = 1.94.
  EXPECT_EQ(tap->baseScale(), (engine::Vector3{2, 2, 2}));
  Touch(engine::TouchPhase::Began, kOnButton);
  EXPECT_TRUE(tap->pressing());
  // The press lands in the input phase, before this frame's update: one step so far.
  EXPECT_NEAR(Scale(), 2 + (1.94f - 2) * 0.3f, 1e-5f);
  w.Step();
  // Each frame leaves 0.7 of the gap, so two leave 0.49 of 0.06 and the scale is about 1.9706 -
  // 0.0012 = 1.9694.
  EXPECT_NEAR(Scale(), 2 + (1.94f - 2) * (1 - 0.7f * 0.7f), 1e-5f);
  w.StepFrames(60);
  EXPECT_NEAR(Scale(), 1.94f, 1e-4f);
  EXPECT_NEAR(tap->transform().localScale().z, 1.94f, 1e-4f) << "in all three axes";
}

TEST_F(DialogueTapButtonTest, AReleaseOutsideAdvancesTheDialogueOnceAndWithoutOneOnlySpringsBack) {
  ASSERT_TRUE(m->StartDialogue(MakeDialogue({"uno", "dos", "tres"})));
  w.StepFor(0.2);  // past the manager's debounce
  Touch(engine::TouchPhase::Began, kOnButton);
  EXPECT_EQ(m->currentLineIndex(), 0) << "a press alone does not advance";
  // The finger leaves the button before it lifts, yet the release still belongs to the press that
  // began on it.
  Touch(engine::TouchPhase::Moved, kOffButton);
  Touch(engine::TouchPhase::Ended, kOffButton);
  EXPECT_EQ(m->currentLineIndex(), 1);
  EXPECT_FALSE(tap->pressing());
  // Long enough for a repeated advance to get past the debounce and show.
  w.StepFor(0.5);
  EXPECT_EQ(m->currentLineIndex(), 1) << "once";

  // With nothing running, a full tap must neither start a dialogue nor leave the button shrunk.
  m->ForceEndDialogue();
  Touch(engine::TouchPhase::Began, kOnButton);
  Touch(engine::TouchPhase::Ended, kOnButton);
  EXPECT_FALSE(m->IsDialogueActive());
  w.StepFrames(60);
  EXPECT_NEAR(Scale(), 2, 1e-4f) << "back to its rest scale";
}

}  // namespace
}  // namespace kemu
