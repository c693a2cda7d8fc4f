#pragma once
// Screen orientation locks: the game is portrait; landscape minigames lock to
// landscape while open and back to portrait after.

#include "engine/base/event.h"
#include "game/core/kemu_device_port.h"

namespace kemu {

class ScreenOrientationLock {
 public:
  static void LockPortrait();
  static void LockLandscape();
  // The start hook before the first scene loads.
  static void ForcePortraitOnBoot() { LockPortrait(); }
  // Raised after each lock with the orientation applied.
  static engine::Event<ScreenOrientation>& OnOrientationApplied();

  static void ResetStatics();
};

}  // namespace kemu
