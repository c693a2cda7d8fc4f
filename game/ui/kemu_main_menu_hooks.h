#pragma once
// The in-map menu as the code below it sees it (the guide's dialogue queue,
// the route manager's gate notices). The menu sits above routes and dialogue,
// so they reach it here: it fills these hooks while it is enabled and clears
// them when it is disabled. Unset, there is no menu: it is never open, nothing
// is closed and nothing is shown.

#include <functional>
#include <string>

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
  // Opens the menu on its routes view. Default none.
  std::function<void()> abrirVistaDeRutas;
  // Shows a route notice in the menu; with abrirRutasAlCerrar the routes view
  // opens when it closes. Default none.
  std::function<void(const std::string& texto, bool abrirRutasAlCerrar)> mostrarAvisoDeRuta;

  static KemuMainMenuHooks& Get();
  // All unset again.
  static void Reset() { Get() = {}; }

  // The open menu, or null (also when no menu has set its hook).
  static const engine::Component* MenuAbierto();
};

}  // namespace kemu
