/*
 * Maps a value in a configurable range to a place along the track and back. Changing a limit or
 * the whole-number mode calls Reapply, and dragging goes through the normalized value.
 */
#include "engine/ui/canvas/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas/rect_transform.h"

namespace engine {

// A maximum below the minimum collapses the range to the minimum, which also keeps std::clamp's
// bounds in order.
float Slider::top() const { return std::max(max_, min_); }

void Slider::SetMinValue(float min) {
  if (Refuses(min, "minimum", min_)) return;
  min_ = min;
  Reapply();
}

void Slider::SetMaxValue(float max) {
  if (Refuses(max, "maximum", max_)) return;
  max_ = max;
  Reapply();
}

void Slider::SetWholeNumbers(bool whole) {
  whole_ = whole;
  Reapply();
}

float Slider::normalizedValue() const {
  const float span = top() - min_;
  // An empty range reads as 0 instead of dividing by zero.
  return span > 0 ? (value() - min_) / span : 0.0f;
}

void Slider::SetNormalizedValue(float t) { SetValue(LerpUnclamped(min_, top(), Clamp01(t))); }

void Slider::OnDrag(Vector2 screenPoint) {
  float along = 0;
  if (IsInteractable() && PlaceOf(screenPoint, along)) SetNormalizedValue(along);
}

// Rounding comes before clamping, so a fractional limit wins: 0.3 with minimum 0.2 rounds to 0 and
// ends at 0.2.
float Slider::Constrain(float value) const { return std::clamp(whole_ ? std::round(value) : value, min_, top()); }

void Slider::Refresh() {
  const float t = normalizedValue();
  if (RectTransform* fill = fillRect.get()) AnchorSpan(*fill, 0.0f, t, direction);
  if (RectTransform* handle = handleRect.get()) AnchorSpan(*handle, t, t, direction);
}

}  // namespace engine
