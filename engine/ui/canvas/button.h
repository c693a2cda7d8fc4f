#pragma once
// A clickable element. Clicks come from the UI hit test (a tap on its rect)
// or from code; a button reacts only while it and its groups are interactable.

#include "engine/base/event.h"
#include "engine/ui/canvas/selectable.h"

namespace engine {

class Button : public Selectable {
 public:
  Event<> onClick;  // raised in the input phase of the frame of the tap

  // Raises onClick when interactable; returns whether it did.
  bool Click();
  bool OnPointerClick(Vector2 /*screenPoint*/) override { return Click(); }
};

}  // namespace engine
