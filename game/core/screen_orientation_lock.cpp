#include "game/core/screen_orientation_lock.h"

namespace kemu {
namespace {

engine::Event<ScreenOrientation>& Applied() {
  static engine::Event<ScreenOrientation> event;
  return event;
}

void Apply(ScreenOrientation o, bool portrait, bool landscape) {
  KemuDeviceSettings& s = KemuDevicePort::Settings();
  s.autorotateToPortrait = portrait;
  s.autorotateToPortraitUpsideDown = false;
  s.autorotateToLandscapeLeft = landscape;
  s.autorotateToLandscapeRight = landscape;
  s.orientation = o;
  if (!Applied().Empty()) Applied().InvokeIsolated("[ScreenOrientationLock] OnOrientationApplied", o);
}

}  // namespace

void ScreenOrientationLock::LockPortrait() { Apply(ScreenOrientation::Portrait, true, false); }

void ScreenOrientationLock::LockLandscape() { Apply(ScreenOrientation::LandscapeLeft, false, true); }

engine::Event<ScreenOrientation>& ScreenOrientationLock::OnOrientationApplied() { return Applied(); }

void ScreenOrientationLock::ResetStatics() { Applied().Clear(); }

}  // namespace kemu
