/*
 * Sends the player to the configured scene when the on-screen back button is clicked or Escape is
 * pressed. Both paths end in Regresar, but only the key first asks whether something else on
 * screen is using it.
 */
#include "game/ui/kemu_back_navigation.h"

#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/event_system.h"
#include "engine/ui/canvas/input_field.h"
#include "game/core/kemu_scene_transition.h"
#include "game/ui/kemu_keyboard_dismiss.h"
#include "game/ui/kemu_language_selector_hooks.h"

namespace kemu {

void KemuBackNavigation::Awake() {
  if (engine::Button* boton = btnAtras.get()) {
    // The click handler holds a reference it checks on each click, not a bare pointer, since the
    // button may outlive this component.
    engine::Ref<KemuBackNavigation> self(this);
    boton->onClick.Subscribe([self] {
      if (KemuBackNavigation* nav = self.get()) nav->Regresar();
    });
  }
}

void KemuBackNavigation::Update() {
  const engine::Input& input = engine::Input::For(gameObject().engine());
  if (!input.keyboardPresent || !input.GetKeyDown(engine::Key::Escape)) return;
  if (AtrasTomadoPorOtro()) return;
  Regresar();
}

// True while the language panel is open or was closed by back in this same frame; without the
// second test, one press would close the panel and also leave the scene.
bool KemuBackNavigation::AtrasTomadoPorOtro() const {
  return KemuLanguageSelectorHooks::PanelAbierto() || KemuLanguageSelectorHooks::CerradoPorAtrasEsteFrame() ||
         KemuKeyboardDismiss::AtrasEsParaElTeclado() || HayCampoDeTextoEnfocado(gameObject().engine());
}

bool KemuBackNavigation::HayCampoDeTextoEnfocado(engine::Engine& engine) {
  if (const engine::EventSystem* sistema = engine::EventSystem::current(engine))
    if (const engine::GameObject* seleccionado = sistema->selectedGameObject())
      if (const auto* campo = seleccionado->GetComponent<engine::InputField>(); campo && campo->isFocused())
        return true;
  // Reached when no focused canvas field is selected; a visible soft keyboard also counts as text
  // entry.
  return engine::Input::For(engine).softKeyboardVisible;
}

void KemuBackNavigation::Regresar() { KemuSceneTransition::CargarEscena(escenaDestino, false); }

}  // namespace kemu
