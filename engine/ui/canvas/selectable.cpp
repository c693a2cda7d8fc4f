#include "engine/ui/canvas/selectable.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas/canvas_group.h"

namespace engine {

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && GroupsInteractable(gameObject());
}

}  // namespace engine
