/*
 * Turns a click into an onClick event while the button is interactable.
 */
#include "engine/ui/canvas/button.h"

#include "engine/scene/game_object.h"

namespace engine {

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.InvokeIsolated("[Button] " + name());
  return true;
}

}  // namespace engine
