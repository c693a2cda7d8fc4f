#pragma once
// The step both safe-area components share: a canvas rectangle's anchors set
// to the safe area's share of the screen.

#include "engine/base/math.h"

namespace engine {
class RectTransform;
}

namespace kemu {

// Sets `rect`'s anchors to `safeArea` (pixels, origin bottom left) over a
// screen of `screenWidth` x `screenHeight` pixels, offsets untouched. A screen
// without size has no shares to take: false, and the anchors stay as they are.
bool AnchorToSafeArea(engine::RectTransform& rect, const engine::Rect& safeArea, int screenWidth, int screenHeight);

}  // namespace kemu
