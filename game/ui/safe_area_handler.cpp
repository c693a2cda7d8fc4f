/*
 * Compares the device's safe area and screen size with the stored pair on each Update, and refits
 * the rectangle when either differs. Awake has to find the rectangle before Start makes the first
 * fit.
 */
#include "game/ui/safe_area_handler.h"

#include "engine/device/device_info.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas/rect_transform.h"
#include "game/ui/safe_area_anchors.h"

namespace kemu {
namespace {

engine::Vector2 ScreenSize(const engine::DeviceInfo& device) {
  return {static_cast<float>(device.screenWidth()), static_cast<float>(device.screenHeight())};
}

}  // namespace

void SafeAreaHandler::Awake() { _rt = gameObject().GetComponent<engine::RectTransform>(); }

void SafeAreaHandler::Apply() {
  const engine::DeviceInfo& device = engine::Device::Get();
  _lastSafeArea = device.safeArea();
  _lastScreenSize = ScreenSize(device);
  // Both values are already stored, so a refused fit is retried at the next change, not every
  // frame.
  if (!_rt || !AnchorToSafeArea(*_rt, _lastSafeArea, device.screenWidth(), device.screenHeight())) return;
  _rt->SetOffsetMin({0, 0});
  _rt->SetOffsetMax({0, 0});
}

void SafeAreaHandler::Update() {
  const engine::DeviceInfo& device = engine::Device::Get();
  if (device.safeArea() != _lastSafeArea || ScreenSize(device) != _lastScreenSize) Apply();
}

}  // namespace kemu
