#pragma once
// An on/off control (a check box). A tap flips it while it is interactable;
// code sets it at any time. The check mark graphic is enabled exactly while
// the toggle is on. onValueChanged is raised with the new state after every
// change, in the frame of the change; never for a set to the same state.

#include "engine/base/event.h"
#include "engine/scene/ref.h"
#include "engine/ui/canvas/selectable.h"

namespace engine {

class Toggle : public Selectable {
 public:
  Ref<Graphic> graphic;  // the check mark
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  // Flips the toggle when interactable.
  bool OnPointerClick(Vector2 screenPoint) override;

 private:
  bool isOn_ = false;
};

}  // namespace engine
