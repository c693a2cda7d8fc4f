#pragma once
// Screen orientation locks: the game is portrait; landscape minigames lock to
// landscape while open and back to portrait after.

#include "engine/base/event.h"
#include "engine/device/device_info.h"

namespace kemu {

class ScreenOrientationLock {
 public:
  static void LockPortrait();
  static void LockLandscape();
  // The start hook before the first scene loads.
  static void ForcePortraitOnBoot() { LockPortrait(); }
  // Raised after each lock with the orientation applied.
  static engine::Event<engine::ScreenOrientation>& OnOrientationApplied();

  static void ResetStatics();
};

}  // namespace kemu
