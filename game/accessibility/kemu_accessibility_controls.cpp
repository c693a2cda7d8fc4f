#include "game/accessibility/kemu_accessibility_runtime.h"

namespace kemu {

void KemuAccessibilityRuntime::ProcesarControles() {}
void KemuAccessibilityRuntime::AplicarContraste(engine::Button&) {}
void KemuAccessibilityRuntime::AsegurarAreaTactil(engine::Selectable&) {}

}  // namespace kemu
