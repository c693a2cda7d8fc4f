#pragma once
// The way pointer input reaches the canvas UI. Each frame, in the input phase
// (after the input state settled), the current event system turns this
// frame's touches, and the left mouse button unless it drives a finger, into
// presses, moves and releases. The nearest control (Selectable) above the
// topmost element under a press takes it (OnPointerDown) and every move of
// that finger or held mouse button until the release (OnDrag); a release
// over the same control that its press went down on taps it (UIHitTest::Tap),
// so a finger that slides off a button before lifting does not click it.
//
// Components that implement PointerHandler (engine/ui/canvas/pointer_handler.h)
// hear the press and its release besides, controls or not.
//
// A press also sets the selected interface object: that control (an input
// field takes the focus on its press), or none when the press is over no
// control.
// Selecting another object, by a press or from code, takes the focus from the
// input field selected before.
//
// Documents (engine/ui/document) take what the canvases leave: a press that
// no canvas element is under goes to the topmost shown document with an
// element under the point (higher sortingOrder first), and a release over
// the same element of the same document clicks it there
// (DocumentPanel::DispatchClick). Where a canvas element and a document
// overlap, the canvas wins, so canvas input behaves as it did before
// documents existed.
//
// The control under the mouse (hoveredControl) is looked up again when the
// mouse moves or its left button goes down or up; a finger hovers nothing.
//
// Only one system takes input: the first one enabled, of those still enabled
// on active objects. A scene disables its system by deactivating its object;
// with none enabled, taps reach no button.

#include <vector>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {

class Input;
class Selectable;
class UIDocument;
class VisualElement;

class EventSystem : public Component {
 public:
  // The system that takes input in `engine`; null when none is enabled.
  static EventSystem* current(Engine& engine);

  GameObject* selectedGameObject() const { return selected_.get(); }
  // Selects `object` (null: none), taking the focus from the input field
  // selected before when that is another object.
  void SetSelectedGameObject(GameObject* object);

  // Whether a pointer that went down on `control` is still held.
  bool IsPressing(const Selectable& control) const;
  // The control under the mouse; null without a mouse, or when it drives a finger.
  Selectable* hoveredControl() const { return hovered_.get(); }

  // One frame of pointer input; the engine's input phase calls it on the
  // current system.
  void Process(Input& input);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Press {
    int pointer = 0;
    Ref<Selectable> control;  // the control the press went down on; empty for none
    Ref<UIDocument> document;  // the document it went down on, when no canvas was hit
    const VisualElement* element = nullptr;  // compared, never read: it may be gone by the release
    Ref<GameObject> handlers;  // the object whose pointer handlers heard the press; empty for none
    Vector2 lastPoint;         // where the pointer was last seen
  };
  void PointerDown(int pointer, Vector2 point);
  void PointerMoved(int pointer, Vector2 point);
  void PointerUp(int pointer, Vector2 point);
  std::vector<Press>::iterator FindPress(int pointer);
  // Ends the press of `pointer` without a tap; its handlers hear the release.
  void PointerCancelled(int pointer);
  void UpdateHover(const Input& input);

  std::vector<Press> presses_;
  Ref<GameObject> selected_;
  Ref<Selectable> hovered_;
  Vector2 hoverPoint_;
  bool hoverLooked_ = false;  // hovered_ was looked up at hoverPoint_
};

}  // namespace engine
