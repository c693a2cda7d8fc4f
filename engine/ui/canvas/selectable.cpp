/*
 * Works out a control's state on demand from its own flags, its opacity groups and the event
 * system, and tints the target graphic when that state changes. LateUpdate compares the state with
 * the one last shown, so a fade starts once per change and is not restarted each frame.
 */
#include "engine/ui/canvas/selectable.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas/canvas_group.h"
#include "engine/ui/canvas/event_system.h"
#include "engine/ui/canvas/graphic.h"

namespace engine {

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && GroupsInteractable(gameObject());
}

Selectable::SelectionState Selectable::currentSelectionState() const {
  // Tested first, so a control disabled while held or selected shows as disabled.
  if (!IsInteractable()) return SelectionState::Disabled;
  const EventSystem* events = EventSystem::current(gameObject().engine());
  if (!events) return SelectionState::Normal;
  if (events->IsPressing(*this)) return SelectionState::Pressed;
  if (events->selectedGameObject() == &gameObject()) return SelectionState::Selected;
  if (events->hoveredControl() == this) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Color Selectable::StateColor(SelectionState state) const {
  switch (state) {
    case SelectionState::Highlighted:
      return colors.highlightedColor;
    case SelectionState::Pressed:
      return colors.pressedColor;
    case SelectionState::Selected:
      return colors.selectedColor;
    case SelectionState::Disabled:
      return colors.disabledColor;
    case SelectionState::Normal:
      break;
  }
  return colors.normalColor;
}

void Selectable::LateUpdate() {
  Graphic* graphic = targetGraphic.get();
  if (transition != Transition::ColorTint || !graphic) return;
  const SelectionState state = currentSelectionState();
  // False after enabling and also when targetGraphic was swapped; the new graphic then takes its
  // tint with a zero duration even if the state is unchanged.
  const bool shown = tinted_.get() == graphic;
  if (shown && state == tintState_) return;
  graphic->CrossFadeTint(StateColor(state) * colors.colorMultiplier, shown ? colors.fadeDuration : 0);
  tintState_ = state;
  tinted_ = Ref<Graphic>(graphic);
}

}  // namespace engine
