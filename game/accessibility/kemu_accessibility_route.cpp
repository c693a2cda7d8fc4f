#include "game/accessibility/kemu_accessibility_runtime.h"

namespace kemu {

void KemuAccessibilityRuntime::VigilarRuta() {}

}  // namespace kemu
