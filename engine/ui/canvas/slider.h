#pragma once
// A value between a minimum and a maximum (sliding_control.h: pointer input,
// NaN, events). The value always lies between the bounds (a maximum below the
// minimum counts as the minimum); with whole numbers asked for, it is rounded
// to the nearest whole number before the bounds apply. Changing the bounds or
// the rounding re-applies them.

#include "engine/scene/ref.h"
#include "engine/ui/canvas/sliding_control.h"

namespace engine {

class RectTransform;

class Slider : public SlidingControl {
 public:
  Ref<RectTransform> fillRect;    // spans the start edge to the value
  Ref<RectTransform> handleRect;  // anchored at the value

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  void SetMinValue(float min);
  void SetMaxValue(float max);
  void SetWholeNumbers(bool whole);

  // The value's place between the bounds, 0..1 (0 when they are equal).
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  // Moves the value to the point's place along the rect.
  void OnDrag(Vector2 screenPoint) override;

 protected:
  float Constrain(float value) const override;
  void Refresh() override;
  std::string_view tag() const override { return "[Slider]"; }

 private:
  float top() const;

  float min_ = 0.0f;
  float max_ = 1.0f;
  bool whole_ = false;
};

}  // namespace engine
