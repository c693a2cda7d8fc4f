/*
 * Polls the device in Update and re-anchors the rectangle when the safe area or the orientation
 * differs from what the last Apply stored.
 */
#include "game/ui/safe_area_fitter.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas/rect_transform.h"
#include "game/ui/safe_area_anchors.h"

namespace kemu {

void SafeAreaFitter::Apply() {
  // Looked up on each Apply until found, so a rectangle added after Awake is picked up at the next
  // change.
  if (!_rect) _rect = engine::Ref<engine::RectTransform>(gameObject().GetComponent<engine::RectTransform>());
  const engine::DeviceInfo& device = engine::Device::Get();
  _lastSafeArea = device.safeArea();
  _lastOrientation = device.orientation();
  // On a screen without size the next change tries again.
  if (_rect) AnchorToSafeArea(*_rect, _lastSafeArea, device.screenWidth(), device.screenHeight());
}

void SafeAreaFitter::Update() {
  const engine::DeviceInfo& device = engine::Device::Get();
  if (device.safeArea() != _lastSafeArea || device.orientation() != _lastOrientation) Apply();
}

}  // namespace kemu
