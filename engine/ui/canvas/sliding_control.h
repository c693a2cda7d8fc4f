#pragma once
// What sliders and scrollbars share: a value moved along an axis of the
// control's rect, by a press and its drags while the control is interactable.
// The value always lies where the control's rules put it; a set to NaN is
// refused with a warning, the value kept. onValueChanged is raised with the
// new value after every change, in the frame of the change; never when a set
// leaves the value as it was.

#include <string_view>

#include "engine/base/event.h"
#include "engine/base/math.h"
#include "engine/ui/canvas/selectable.h"

namespace engine {

class RectTransform;

enum class SlideDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// Where `point` lies along `rect` in `direction`: 0 at the start edge, 1 at
// the end, clamped to 0..1; 0 for a rect without extent along the axis.
float PositionAlong(const Rect& rect, Vector2 point, SlideDirection direction);

// Anchors `part` (a fill or a handle) to span `from`..`to` (0..1) of its
// parent along `direction`, across the whole parent on the other axis.
void AnchorSpan(RectTransform& part, float from, float to, SlideDirection direction);

class SlidingControl : public Selectable {
 public:
  SlideDirection direction = SlideDirection::LeftToRight;
  Event<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float value) { Store(value, true); }
  void SetValueWithoutNotify(float value) { Store(value, false); }

  void OnPointerDown(Vector2 screenPoint) override { OnDrag(screenPoint); }

 protected:
  // The value as the control's rules keep it (never given NaN).
  virtual float Constrain(float value) const = 0;
  // Shows the value (fill, handle).
  virtual void Refresh() = 0;
  // "[Slider]": the tag of the control's log lines and events.
  virtual std::string_view tag() const = 0;
  // Re-applies the rules to the present value (after they changed).
  void Reapply() { Store(value_, true); }
  // Refuses NaN, with a warning naming `what` was refused.
  bool Refuses(float value, std::string_view what, float kept) const;
  // Where `screenPoint` lies along the control's rect, 0..1; false without a rect.
  bool PlaceOf(Vector2 screenPoint, float& along) const;

 private:
  void Store(float value, bool notify);

  float value_ = 0.0f;
};

}  // namespace engine
