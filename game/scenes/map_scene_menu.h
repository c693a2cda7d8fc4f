#pragma once
// The map scene's in-map menu and, beside it, the guide's first-run tour
// through that menu, with its welcome and farewell on the guide's own
// speaking component, so the dialogue camera frames the guide for them.

namespace engine {
class Engine;
}

namespace kemu {

class MapSceneMenu {
 public:
  static constexpr const char* Bienvenida = "KeMuDialogues/nubaro_bienvenida";
  static constexpr const char* Despedida = "KeMuDialogues/nubaro_despedida";

  // Adds both to the scene being built. A dialogue that does not load is
  // logged; without the welcome the tour stays off.
  static void Build(engine::Engine& engine);
};

}  // namespace kemu
