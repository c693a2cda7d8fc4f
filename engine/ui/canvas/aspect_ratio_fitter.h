#pragma once
// Keeps a canvas element at one width-to-height ratio. FitInParent makes it
// the largest rect of that ratio centred inside its parent (letter-boxed or
// pillar-boxed): a picture of any shape shows whole on any screen. The rect
// is placed again when the mode or the ratio changes, when the element is
// enabled, and after a frame in which the parent's size changed (checked in
// LateUpdate, so a parent resized in Update is followed in the same frame).

#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace engine {

class RectTransform;

class AspectRatioFitter : public Component {
 public:
  enum class AspectMode { None, FitInParent };

  AspectMode aspectMode() const { return mode_; }
  void SetAspectMode(AspectMode mode);
  // Width over height. A ratio that is not positive and finite is refused
  // with an error, and the last one stays.
  float aspectRatio() const { return ratio_; }
  void SetAspectRatio(float ratio);

 protected:
  void OnEnable() override { Fit(); }
  void LateUpdate() override;

 private:
  // Places the rect by the mode; nothing with None, while disabled or
  // without a rect transform.
  void Fit();

  AspectMode mode_ = AspectMode::None;
  float ratio_ = 1.0f;
  Vector2 fittedParentSize_{-1, -1};  // the parent's size the rect was last fitted to
};

}  // namespace engine
