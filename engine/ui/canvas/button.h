#pragma once
// A clickable element. Clicks come from the UI hit test (a tap on its rect)
// or from code; a button reacts only while it and its groups are interactable.

#include "engine/base/event.h"
#include "engine/scene/component.h"

namespace engine {

class Button : public Component {
 public:
  bool interactable = true;
  Event<> onClick;  // raised in the input phase of the frame of the tap

  bool IsInteractable() const;
  // Raises onClick when interactable; returns whether it did.
  bool Click();
};

}  // namespace engine
