/*
 * Holds an on/off state and mirrors it to the check mark; both are updated before listeners hear
 * of a change.
 */
#include "engine/ui/canvas/toggle.h"

#include "engine/ui/canvas/graphic.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.InvokeIsolated("[Toggle]", isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  if (Graphic* mark = graphic.get()) mark->SetEnabled(on);
}

bool Toggle::OnPointerClick(Vector2 /*screenPoint*/) {
  if (!IsInteractable()) return false;
  SetIsOn(!isOn_);
  return true;
}

}  // namespace engine
