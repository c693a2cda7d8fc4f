#include "game/core/kemu_haptic_on_enable.h"

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "game/core/kemu_haptics.h"

namespace kemu {

void KemuHapticOnEnable::Awake() {
  for (const KemuHapticOnEnable* other : gameObject().GetComponents<KemuHapticOnEnable>()) {
    if (other == this) break;
    engine::Log::Warning("[KemuHapticOnEnable] " + gameObject().name() +
                         ": ya tiene un KemuHapticOnEnable; se quita el segundo.");
    gameObject().engine().Destroy(this);
    return;
  }
}

void KemuHapticOnEnable::OnEnable() {
  // Any other authored value plays success.
  if (patron == Patron::Error) {
    KemuHaptics::Error();
  } else if (patron == Patron::Celebracion) {
    KemuHaptics::Celebracion();
  } else {
    KemuHaptics::Exito();
  }
}

}  // namespace kemu
