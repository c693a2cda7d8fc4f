#pragma once
// The common ground of every canvas control a player can operate (buttons,
// toggles, drop-downs, sliders, scrollbars, input fields): whether it reacts,
// the graphic that shows its state, and the pointer input the event system
// hands it. A control reacts only while it is interactable, active and
// enabled, and every opacity group above it is interactable.
//
// Pointer input arrives in screen pixels: a press on the control, the moves
// of that press while it is held, and a tap (a release over the control the
// press went down on, or UIHitTest::Tap from code). The default reaction to
// each is none.

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/engine.h"
#include "engine/scene/ref.h"

namespace engine {

class Graphic;

class Selectable : public Component {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // shows the control's state; its touch zone is the control's

  bool IsInteractable() const;

  virtual void OnPointerDown(Vector2 /*screenPoint*/) {}
  virtual void OnDrag(Vector2 /*screenPoint*/) {}
  // Returns whether the control reacted to the tap.
  virtual bool OnPointerClick(Vector2 /*screenPoint*/) { return false; }

  // `visit(Selectable*)` for every active, enabled control of the loaded
  // scenes, in creation order, without gathering them. `visit` may change the
  // controls and subscribe to them, but must not create or destroy objects at
  // once (Engine::Destroy, deferred to the end of the frame, is fine).
  template <typename Visit>
  static void ForEachActive(const Engine& engine, Visit&& visit) {
    engine.ForEachObjectOfType<Selectable>([&](Selectable* s) {
      if (s->isActiveAndEnabled()) visit(s);
    });
  }
};

}  // namespace engine
