#pragma once
// What a component implements, beside Component, to hear the presses of a
// pointer (a finger or the left mouse button) on its canvas element, whether
// or not the element is a control.
//
// The event system (engine/ui/canvas/event_system.h) delivers both in the
// input phase. A press goes to the nearest object, from the topmost element
// under the pointer up through its parents, that carries an enabled handler;
// every enabled handler on that object hears OnPointerDown. The release of
// that press goes to the same object's handlers, wherever the pointer is by
// then, before any tap it makes; a press that ends without a release (a
// cancelled touch, or a new press of the same pointer) is released there at
// the last point it was seen. A handler whose object is gone by then hears
// nothing.

#include "engine/base/math.h"

namespace engine {

struct PointerEventData {
  int pointerId = 0;      // the finger's id; -1 for the mouse
  Vector2 position;       // screen pixels, origin bottom left
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData& /*event*/) {}
  virtual void OnPointerUp(const PointerEventData& /*event*/) {}
};

}  // namespace engine
