/*
 * Holds the one process-wide set of hooks, created on first use.
 */
#include "game/ui/kemu_ui_hooks.h"

namespace kemu {

KemuUIHooks& KemuUIHooks::Get() {
  static KemuUIHooks hooks;
  return hooks;
}

}  // namespace kemu
