/*
 * Requests one haptic pattern each time the component is enabled, chosen by its authored value;
 * waking runs the one-per-object check, which needs the component itself.
 */
#include "game/core/one_per_object.h"
#include "game/core/kemu_haptic_on_enable.h"

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "game/core/kemu_haptics.h"

namespace kemu {

void KemuHapticOnEnable::Awake() {
  FirstOfKindOnObject(*this, "KemuHapticOnEnable");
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
