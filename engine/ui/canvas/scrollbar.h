#pragma once
// The position of a scrolled view, 0..1, with the handle's share of the
// track (size, 0..1); sliding_control.h has the pointer input, NaN and
// events. Dragging puts the handle's middle under the pointer. With a size of
// 1 there is nothing to scroll and dragging leaves the value alone.

#include "engine/scene/ref.h"
#include "engine/ui/canvas/sliding_control.h"

namespace engine {

class RectTransform;

class Scrollbar : public SlidingControl {
 public:
  Ref<RectTransform> handleRect;  // spans `size` of the track, placed at the value

  float size() const { return size_; }
  // Clamped to 0..1; NaN is refused with a warning.
  void SetSize(float size);

  void OnDrag(Vector2 screenPoint) override;

 protected:
  float Constrain(float value) const override { return Clamp01(value); }
  void Refresh() override;
  std::string_view tag() const override { return "[Scrollbar]"; }

 private:
  float size_ = 0.2f;
};

}  // namespace engine
