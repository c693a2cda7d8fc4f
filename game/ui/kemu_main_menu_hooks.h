#pragma once
// The in-map menu as the guide's dialogue queue sees it. The menu is not in
// the game yet; when it comes it fills these hooks while it is enabled and
// clears them when it is disabled. Unset, there is no menu: it is never open
// and nothing is closed.

#include <functional>

namespace engine {
class Component;
}

namespace kemu {

struct KemuMainMenuHooks {
  // The menu while its overlay is open, the same component that owns its
  // block at the map input gate; null while closed. Default none: no menu.
  std::function<const engine::Component*()> menuAbierto;
  // Closes the menu at once; with liberarBloqueo true it also releases the
  // menu's block at the map input gate. Default none.
  std::function<void(bool liberarBloqueo)> cerrarMenu;

  static KemuMainMenuHooks& Get();
  // Both unset again.
  static void Reset() { Get() = {}; }

  // The open menu, or null (also when no menu has set its hook).
  static const engine::Component* MenuAbierto();
};

}  // namespace kemu
