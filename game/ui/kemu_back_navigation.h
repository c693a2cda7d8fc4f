#pragma once
// Sends the player from a menu screen to a fixed scene (through the scene
// transition, without the loading card) on the device's back key, which
// arrives as Escape, or on the screen's back arrow.
//
// A back press does not navigate while something else takes it: the language
// selector's panel is open or was closed by it, the keyboard-dismiss object
// used it to close the soft keyboard, or a text field is being edited.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Button;
class Engine;
}  // namespace engine

namespace kemu {

class KemuBackNavigation : public engine::Component {
 public:
  std::string escenaDestino = "MainMenu";  // the scene to go back to
  engine::Ref<engine::Button> btnAtras;    // the visible back arrow; optional

  void Regresar();

  // The selected interface object has an input field taking input, or else
  // the on-screen keyboard shows.
  static bool HayCampoDeTextoEnfocado(engine::Engine& engine);

 protected:
  void Awake() override;
  void Update() override;

 private:
  bool AtrasTomadoPorOtro() const;
};

}  // namespace kemu
