#include "engine/ui/canvas/button.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas/canvas_group.h"

namespace engine {

bool Button::IsInteractable() const { return interactable && isActiveAndEnabled() && GroupsInteractable(gameObject()); }

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.InvokeIsolated("[Button] " + name());
  return true;
}

}  // namespace engine
