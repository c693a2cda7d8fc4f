#pragma once
// The map scene's in-map menu and, beside it, the guide's first-run tour
// through that menu with its welcome and farewell. The guide's avatar has no
// speaking component in this scene yet (giving it one wakes the guide's
// personal space, whose sweeps allocate on every frame they run), so the
// dialogue camera does not frame the guide for them, as for the guide's
// route dialogues.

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
