/*
 * Routes player input into the running dialogue by one of two paths chosen in Awake: subscriptions
 * to input actions, or polling in Update. Both paths end in HandleAdvance or HandleCancel, which
 * look the manager up afresh and do nothing while no dialogue runs. A polled press is first
 * offered to the control-tap test, one function shared by all handlers, and advances only when the
 * test declines it. A polling handler raises a shared count while enabled, which other code can
 * read to keep its own click handling idle.
 */
#include "game/dialogue/dialogue_input_handler.h"

#include <exception>
#include <utility>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "game/dialogue/dialogue_manager.h"

namespace kemu {
namespace {

// The function-local static is built on first use, so the test can be set whatever the order of
// static initialisation.
DialogueInputHandler::ControlTapTestFn& ControlTapTest() {
  static DialogueInputHandler::ControlTapTestFn test;
  return test;
}

DialogueManager* RunningManager() {
  DialogueManager* m = DialogueManager::Instance();
  return m && m->IsDialogueActive() ? m : nullptr;
}

}  // namespace

void DialogueInputHandler::SetControlTapTest(ControlTapTestFn test) { ControlTapTest() = std::move(test); }

void DialogueInputHandler::ResetStatics() {
  _pointerAuthorityCount = 0;
  ControlTapTest() = nullptr;
}

bool DialogueInputHandler::TryHandleControlTap(engine::Vector2 p) {
  // Calls a copy, so a test that replaces or clears the shared one while running does not destroy
  // the function being executed.
  auto test = ControlTapTest();
  if (!test) return false;
  try {
    return test(p);
  } catch (const std::exception& ex) {
    engine::Log::Error(std::string("[DialogueInputHandler] control-tap test failed: ") + ex.what());
  } catch (...) {
    engine::Log::Error("[DialogueInputHandler] control-tap test failed.");
  }
  // A test that threw counts as not having taken the press, so the tap still advances the
  // dialogue.
  return false;
}

// interactAction alone decides the path: with only a cancelAction set, the handler polls and does
// not subscribe to it.
void DialogueInputHandler::Awake() { _usingInputActions = interactAction != nullptr; }

void DialogueInputHandler::OnEnable() {
  if (!_usingInputActions) {
    if (!_registeredPointerAuthority) {
      ++_pointerAuthorityCount;
      _registeredPointerAuthority = true;
    }
    return;
  }
  if (interactAction) {
    interactAction->Enable();
    _interactSub = interactAction->performed.Subscribe([this] { OnInteractPerformed(); });
  }
  if (cancelAction) {
    cancelAction->Enable();
    _cancelSub = cancelAction->performed.Subscribe([this] { OnCancelPerformed(); });
  }
}

void DialogueInputHandler::OnDisable() {
  if (_registeredPointerAuthority) {
    _pointerAuthorityCount = _pointerAuthorityCount > 0 ? _pointerAuthorityCount - 1 : 0;
    _registeredPointerAuthority = false;
  }
  if (!_usingInputActions) return;
  if (interactAction) {
    interactAction->performed.Unsubscribe(_interactSub);
    interactAction->Disable();
  }
  if (cancelAction) {
    cancelAction->performed.Unsubscribe(_cancelSub);
    cancelAction->Disable();
  }
}

void DialogueInputHandler::HandlePointerAdvance(engine::Vector2 screenPosition) {
  if (TryHandleControlTap(screenPosition)) return;
  HandleAdvance();
}

void DialogueInputHandler::HandleAdvance() {
  if (DialogueManager* m = RunningManager()) m->Advance();
}

void DialogueInputHandler::HandleCancel() {
  if (DialogueManager* m = RunningManager()) m->ForceEndDialogue();
}

void DialogueInputHandler::Update() {
  if (_usingInputActions) return;
  const engine::Input& input = engine::Input::Current();
  if (input.hasTouchscreen()) {
    for (const engine::Touch& t : input.touches()) {
      // Touches that are merely held or moving are passed over, so such a frame still reaches the
      // mouse and key checks.
      if (t.phase != engine::TouchPhase::Began) continue;
      HandlePointerAdvance(t.position);
      return;
    }
  }
  if (input.mousePresent && input.GetMouseButtonDown(engine::MouseButton::Left)) {
    HandlePointerAdvance(input.mousePosition());
    return;
  }
  if (!input.keyboardPresent) return;
  if (input.GetKeyDown(engine::Key::E) || input.GetKeyDown(engine::Key::Space))
    HandleAdvance();
  else if (input.backPressed())
    HandleCancel();
}

}  // namespace kemu
