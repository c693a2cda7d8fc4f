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
//
// The control shows its state by tinting its target graphic
// (Graphic::tintColor), faded over `colors.fadeDuration` of unscaled time.
// States, the first that holds wins:
//   Disabled     not interactable (IsInteractable false while enabled)
//   Pressed      a pointer that went down on it is still held
//   Selected     it is the event system's selected object
//   Highlighted  the mouse rests over it
//   Normal       none of these
// The state is read once a frame, in LateUpdate (so subclasses that override
// LateUpdate call this one); the first read after enabling sets the tint at
// once, later changes fade.

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/engine.h"
#include "engine/scene/ref.h"

namespace engine {

class Graphic;

// The tint of each state, and how it is applied.
struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;  // scales every component of the state colour, alpha too
  float fadeDuration = 0.1f;  // unscaled seconds from one state's tint to the next
};

class Selectable : public Component {
 public:
  enum class Transition { None, ColorTint };
  enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

  bool interactable = true;
  Ref<Graphic> targetGraphic;  // shows the control's state; its touch zone is the control's
  Transition transition = Transition::ColorTint;
  ColorBlock colors;

  bool IsInteractable() const;
  SelectionState currentSelectionState() const;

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

 protected:
  void OnEnable() override { tinted_ = {}; }
  void LateUpdate() override;

 private:
  Color StateColor(SelectionState state) const;

  SelectionState tintState_ = SelectionState::Normal;
  Ref<Graphic> tinted_;  // the graphic that shows tintState_; empty after enabling
};

}  // namespace engine
