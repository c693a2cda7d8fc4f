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
// Only one system takes input: the first one enabled, of those still enabled
// on active objects. A scene disables its system by deactivating its object;
// with none enabled, taps reach no button.

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {

class Input;
class Selectable;
class UIDocument;
class VisualElement;
struct Vector2;

class EventSystem : public Component {
 public:
  // The system that takes input in `engine`; null when none is enabled.
  static EventSystem* current(Engine& engine);

  GameObject* selectedGameObject() const { return selected_.get(); }
  // Selects `object` (null: none), taking the focus from the input field
  // selected before when that is another object.
  void SetSelectedGameObject(GameObject* object);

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
  };
  void PointerDown(int pointer, Vector2 point);
  void PointerMoved(int pointer, Vector2 point);
  void PointerUp(int pointer, Vector2 point);
  std::vector<Press>::iterator FindPress(int pointer);
  void PointerCancelled(int pointer);

  std::vector<Press> presses_;
  Ref<GameObject> selected_;
};

}  // namespace engine
