/*
 * Divides the safe area's edges by the screen's size to get anchors: y 100 to 2300 on a screen
 * 2400 pixels high gives about 0.042 to 0.958.
 */
#include "game/ui/safe_area_anchors.h"

#include "engine/ui/canvas/rect_transform.h"

namespace kemu {

bool AnchorToSafeArea(engine::RectTransform& rect, const engine::Rect& safeArea, int screenWidth, int screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return false;
  const auto w = static_cast<float>(screenWidth);
  const auto h = static_cast<float>(screenHeight);
  rect.SetAnchors({safeArea.x / w, safeArea.y / h}, {safeArea.xMax() / w, safeArea.yMax() / h});
  return true;
}

}  // namespace kemu
