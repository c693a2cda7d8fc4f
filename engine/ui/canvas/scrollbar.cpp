/*
 * Converts between a scroll value and the handle's span, whose travel is the part of the track it
 * does not cover.
 */
#include "engine/ui/canvas/scrollbar.h"

#include "engine/ui/canvas/rect_transform.h"

namespace engine {

void Scrollbar::SetSize(float size) {
  if (Refuses(size, "size", size_)) return;
  size_ = Clamp01(size);
  Refresh();
}

void Scrollbar::OnDrag(Vector2 screenPoint) {
  float along = 0;
  // With size 0.2, a pointer at 0.5 gives (0.5 - 0.1) / 0.8 = 0.5; size 1 would divide by zero.
  if (IsInteractable() && size_ < 1.0f && PlaceOf(screenPoint, along)) SetValue((along - size_ / 2) / (1 - size_));
}

void Scrollbar::Refresh() {
  const float start = value() * (1 - size_);
  if (RectTransform* handle = handleRect.get()) AnchorSpan(*handle, start, start + size_, direction);
}

}  // namespace engine
