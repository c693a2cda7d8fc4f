/*
 * Applies one fixed orientation at a time to the device and announces it to listeners through a
 * process-wide event.
 */
#include "game/core/screen_orientation_lock.h"

namespace kemu {
namespace {

engine::Event<engine::ScreenOrientation>& Applied() {
  static engine::Event<engine::ScreenOrientation> event;
  return event;
}

void Apply(engine::ScreenOrientation o, bool portrait, bool landscape) {
  engine::DeviceInfo& device = engine::Device::Get();
  // The two landscape flags go together and the second flag stays off in both locks, so portrait
  // and landscape are never allowed at once.
  device.autorotation() = {portrait, false, landscape, landscape};
  device.SetOrientation(o);
  // Comes last, so listeners find the device already set.
  if (!Applied().Empty()) Applied().InvokeIsolated("[ScreenOrientationLock] OnOrientationApplied", o);
}

}  // namespace

void ScreenOrientationLock::LockPortrait() { Apply(engine::ScreenOrientation::Portrait, true, false); }

void ScreenOrientationLock::LockLandscape() { Apply(engine::ScreenOrientation::LandscapeLeft, false, true); }

engine::Event<engine::ScreenOrientation>& ScreenOrientationLock::OnOrientationApplied() { return Applied(); }

void ScreenOrientationLock::ResetStatics() { Applied().Clear(); }

}  // namespace kemu
