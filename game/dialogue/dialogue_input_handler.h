#pragma once
// Turns taps, clicks and keys (or two optional input actions) into the
// dialogue manager's advance and cancel requests.
//
// Without input actions the handler polls the pointer itself and counts in
// HasPointerAuthority, which tells the dialogue box to leave its own click
// handlers idle. Per frame the first match wins: a touch that began this frame
// (the first in the device's order), else a left click this frame, else E or
// Space (advance) or Escape, the back key (cancel). A pointer press first goes
// to the box's control-tap test (its speaker and language buttons).

#include <functional>
#include <memory>

#include "engine/base/event.h"
#include "engine/base/math.h"
#include "engine/input/input_action.h"
#include "engine/scene/component.h"

namespace kemu {

class DialogueInputHandler : public engine::Component {
 public:
  // Answers whether the dialogue box took a press at a screen point (pixels,
  // origin bottom left). The box sets it while it exists; unset: never.
  using ControlTapTestFn = std::function<bool(engine::Vector2 screenPosition)>;

  std::shared_ptr<engine::InputAction> interactAction;  // optional: advance or close
  std::shared_ptr<engine::InputAction> cancelAction;    // optional: close at once

  static bool HasPointerAuthority() { return _pointerAuthorityCount > 0; }
  static void SetControlTapTest(ControlTapTestFn test);
  // Start hook (subsystem registration): no authority, no box test.
  static void ResetStatics();

  void HandlePointerAdvance(engine::Vector2 screenPosition);
  void HandleAdvance();
  void HandleCancel();
  void OnInteractPerformed() { HandleAdvance(); }
  void OnCancelPerformed() { HandleCancel(); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  static bool TryHandleControlTap(engine::Vector2 screenPosition);

  static inline int _pointerAuthorityCount = 0;
  bool _usingInputActions = false;
  bool _registeredPointerAuthority = false;
  engine::ListenerId _interactSub = 0;
  engine::ListenerId _cancelSub = 0;
};

}  // namespace kemu
