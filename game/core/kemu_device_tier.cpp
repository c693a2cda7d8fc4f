/*
 * Turns a tier into a fixed word for text; a value outside the enum reads as Mid.
 */
#include "game/core/kemu_device_tier.h"

namespace kemu {

const char* KemuDeviceTierName(KemuDeviceTier tier) {
  switch (tier) {
    case KemuDeviceTier::Low:
      return "Low";
    case KemuDeviceTier::Mid:
      return "Mid";
    case KemuDeviceTier::High:
      return "High";
  }
  return "Mid";
}

}  // namespace kemu
