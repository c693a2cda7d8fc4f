/*
 * Feeds touches, mouse buttons, keys and input actions to the handler and reads the manager's line
 * index to see what came of them. SetUp starts three lines with instant text and no auto-advance,
 * so a changed index comes from input. Injected device input is acted on during the next step,
 * whereas performing an action reaches the manager inside the call.
 */
#include "game/dialogue/dialogue_input_handler.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"

namespace kemu {
namespace {

using engine::Input;
using engine::Key;
using engine::MouseButton;
using engine::TouchPhase;

class DialogueInputHandlerTest : public test::DialogueFixture {
 protected:
  Input& input = Input::For(w.engine());
  DialogueInputHandler* handler = nullptr;

  void SetUp() override {
    DialogueFixture::SetUp();
    handler = w.engine().CreateObject("DialogueInput")->AddComponent<DialogueInputHandler>();
    m->defaultTextSpeed = 0;
    m->autoAdvanceEnabled = false;
    m->StartDialogue(test::MakeDialogue({"uno", "dos", "tres"}));
    // Moves past the manager's 0.08 s debounce, which would otherwise swallow a test's first
    // advance.
    w.Step(0.1);
  }
};

TEST_F(DialogueInputHandlerTest, EachDeviceAdvancesOncePerFrame) {
  EXPECT_TRUE(DialogueInputHandler::HasPointerAuthority());
  input.touchscreenPresent = true;
  input.InjectTouch(3, TouchPhase::Began, {10, 10});
  input.InjectMouseButton(MouseButton::Left, true);  // same frame: the touch wins
  w.Step(0.1);
  EXPECT_EQ(m->currentLineIndex(), 1);
  input.InjectMouseButton(MouseButton::Left, false);
  input.InjectKey(Key::Space, true);
  w.Step(0.1);
  EXPECT_EQ(m->currentLineIndex(), 2);
  input.InjectKey(Key::Escape, true);
  w.Step(0.1);
  EXPECT_FALSE(m->IsDialogueActive());
}

TEST_F(DialogueInputHandlerTest, BoxControlsTakeTheirTaps) {
  DialogueInputHandler::SetControlTapTest([](engine::Vector2 p) { return p.y > 2000; });
  input.InjectMouseMove({500, 2100});
  input.InjectMouseButton(MouseButton::Left, true);
  w.Step(0.1);
  EXPECT_EQ(m->currentLineIndex(), 0);
  // The button has to come up again, or the second press below would not be a new one.
  input.InjectMouseButton(MouseButton::Left, false);
  w.Step(0.1);
  input.InjectMouseMove({500, 300});
  input.InjectMouseButton(MouseButton::Left, true);
  w.Step(0.1);
  EXPECT_EQ(m->currentLineIndex(), 1);
}

TEST_F(DialogueInputHandlerTest, InputActionsReplacePolling) {
  auto interact = std::make_shared<engine::InputAction>("interact");
  auto cancel = std::make_shared<engine::InputAction>("cancel");
  auto* obj = w.engine().CreateObject("ActionInput");
  // The object stays inactive until both actions are assigned, so the handler first becomes active
  // with them in place.
  obj->SetActive(false);
  auto* byActions = obj->AddComponent<DialogueInputHandler>();
  byActions->interactAction = interact;
  byActions->cancelAction = cancel;
  handler->SetEnabled(false);
  EXPECT_FALSE(DialogueInputHandler::HasPointerAuthority());
  obj->SetActive(true);
  EXPECT_FALSE(DialogueInputHandler::HasPointerAuthority());
  input.InjectKey(Key::E, true);
  w.Step(0.1);
  EXPECT_EQ(m->currentLineIndex(), 0);  // nobody polls the keyboard now
  // No step follows: the action advances the line before Perform returns.
  interact->Perform();
  EXPECT_EQ(m->currentLineIndex(), 1);
  cancel->Perform();
  EXPECT_FALSE(m->IsDialogueActive());
  obj->SetActive(false);
  EXPECT_FALSE(interact->enabled());
}

}  // namespace
}  // namespace kemu
