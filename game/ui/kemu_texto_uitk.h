#pragma once
// Puts the large-text style class on the menu's documents to match the
// player's setting; the menu's sheet says what the class enlarges.

namespace engine {
class Engine;
class VisualElement;
}  // namespace engine

namespace kemu {

class KemuTextoUITK {
 public:
  static constexpr const char* kClaseTextoGrande = "texto-grande";
  static constexpr const char* kNombreRaiz = "menu-root";

  // Every shown document of `engine`: its element "menu-root" (the document's
  // root included) gets Aplicar.
  static void Procesar(engine::Engine& engine);
  // Adds or removes "texto-grande" on `raiz` so that it matches the setting;
  // nothing for a missing element.
  static void Aplicar(engine::VisualElement* raiz);
};

}  // namespace kemu
