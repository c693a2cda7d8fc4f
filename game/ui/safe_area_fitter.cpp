#include "game/ui/safe_area_fitter.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas/rect_transform.h"

namespace kemu {
namespace {

bool Same(const engine::Rect& a, const engine::Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

void SafeAreaFitter::Apply() {
  if (!_rect) _rect = engine::Ref<engine::RectTransform>(gameObject().GetComponent<engine::RectTransform>());
  const engine::DeviceInfo& device = engine::Device::Get();
  _lastSafeArea = device.safeArea();
  _lastOrientation = device.orientation();
  const auto w = static_cast<float>(device.screenWidth());
  const auto h = static_cast<float>(device.screenHeight());
  // A screen without size has no shares to take; the next change tries again.
  if (!_rect || w <= 0 || h <= 0) return;
  const engine::Rect& s = _lastSafeArea;
  _rect->SetAnchors({s.x / w, s.y / h}, {s.xMax() / w, s.yMax() / h});
}

void SafeAreaFitter::Update() {
  const engine::DeviceInfo& device = engine::Device::Get();
  if (!Same(device.safeArea(), _lastSafeArea) || device.orientation() != _lastOrientation) Apply();
}

}  // namespace kemu
