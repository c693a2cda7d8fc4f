/*
 * Turns pointer positions into a place along a rect and guards the stored value of a sliding
 * control. A set goes through Store, which refuses NaN, applies the derived class's Constrain and,
 * only on a real change, writes the value, refreshes the visuals and then raises the event.
 * PositionAlong and AnchorSpan mirror the reversed directions in the same way, so a press and the
 * drawn part agree.
 */
#include "engine/ui/canvas/sliding_control.h"

#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas/rect_transform.h"

namespace engine {
namespace {

bool Vertical(SlideDirection d) { return d == SlideDirection::BottomToTop || d == SlideDirection::TopToBottom; }
bool Reversed(SlideDirection d) { return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom; }

}  // namespace

float PositionAlong(const Rect& rect, Vector2 point, SlideDirection direction) {
  const bool vertical = Vertical(direction);
  const float extent = vertical ? rect.height : rect.width;
  // The negated test also catches a NaN extent, and it keeps the division below from dividing by
  // zero.
  if (!(extent > 0)) return 0.0f;
  const float t = Clamp01(vertical ? (point.y - rect.y) / extent : (point.x - rect.x) / extent);
  return Reversed(direction) ? 1.0f - t : t;
}

void AnchorSpan(RectTransform& part, float from, float to, SlideDirection direction) {
  // Mirrored, the ends swap: 0..0.3 becomes 0.7..1, so from stays the smaller one.
  if (Reversed(direction)) {
    const float start = 1.0f - to;
    to = 1.0f - from;
    from = start;
  }
  if (Vertical(direction))
    part.SetAnchors({0, from}, {1, to});
  else
    part.SetAnchors({from, 0}, {to, 1});
}

bool SlidingControl::Refuses(float value, std::string_view what, float kept) const {
  if (!std::isnan(value)) return false;
  Log::Warning(std::string(tag()) + " '" + name() + "': NaN is no " + std::string(what) + "; kept " +
               std::to_string(kept) + ".");
  return true;
}

bool SlidingControl::PlaceOf(Vector2 screenPoint, float& along) const {
  const auto* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return false;
  along = PositionAlong(rt->ScreenRect(), screenPoint, direction);
  return true;
}

void SlidingControl::Store(float value, bool notify) {
  if (Refuses(value, "value", value_)) return;
  const float v = Constrain(value);
  // Compared after constraining, so a set beyond a bound the value already sits on raises nothing.
  if (v == value_) return;
  value_ = v;
  Refresh();
  if (notify) onValueChanged.InvokeIsolated(tag(), value_);
}

}  // namespace engine
