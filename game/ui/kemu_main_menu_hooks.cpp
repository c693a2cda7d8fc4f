/*
 * Keeps the single shared hook set and asks menuAbierto afresh on each MenuAbierto call.
 */
#include "game/ui/kemu_main_menu_hooks.h"

namespace kemu {

KemuMainMenuHooks& KemuMainMenuHooks::Get() {
  static KemuMainMenuHooks hooks;
  return hooks;
}

const engine::Component* KemuMainMenuHooks::MenuAbierto() {
  const auto& probe = Get().menuAbierto;
  return probe ? probe() : nullptr;
}

}  // namespace kemu
