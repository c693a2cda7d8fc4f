/*
 * Raises an action's event, labelled with its name, only while enabled.
 */
#include "engine/input/input_action.h"

namespace engine {

bool InputAction::Perform() {
  if (!enabled_) return false;
  performed.InvokeIsolated("[InputAction] " + name_);
  return true;
}

}  // namespace engine
