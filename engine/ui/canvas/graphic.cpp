/*
 * Works out what a drawable element shows and where it can be hit. Fades need no per-frame update:
 * CrossFadeTint stores two colours, a start time and a duration, and tintColor computes the tint
 * from the clock at each read.
 */
#include "engine/ui/canvas/graphic.h"

#include <algorithm>

#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/text_metrics.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

Rect Graphic::RaycastScreenRect() const {
  const RectTransform* rt = rectTransform();
  if (!rt) return {};
  const Rect r = rt->ScreenRect();
  const Canvas* own = canvas();
  const float s = own ? own->scaleFactor() : 1.0f;
  const RaycastPadding& p = raycastPadding;
  const float x = r.x + p.left * s, y = r.y + p.bottom * s;
  // For a rect 100 pixels wide at scale 2, left and right insets of -10 move x 20 pixels left and
  // give a width of 140.
  const float w = std::max(0.0f, r.width - (p.left + p.right) * s);
  const float h = std::max(0.0f, r.height - (p.bottom + p.top) * s);
  return {x, y, w, h};
}

double Graphic::UnscaledNow() const { return gameObject().engine().times().unscaledTime; }

Color Graphic::tintColor() const {
  // Covers the instant change and keeps the division below from dividing by zero.
  if (tintDurationSec_ <= 0) return tintTo_;
  const double t = (UnscaledNow() - tintStart_) / tintDurationSec_;
  return Color::Lerp(tintFrom_, tintTo_, static_cast<float>(t));
}

void Graphic::CrossFadeTint(Color target, float durationSec) {
  // Must come first: tintColor() reads the fields that the next lines overwrite.
  tintFrom_ = tintColor();
  tintTo_ = target;
  tintStart_ = UnscaledNow();
  tintDurationSec_ = durationSec;
}

std::string Text::shownText() const {
  const RectTransform* rt = ellipsis ? rectTransform() : nullptr;
  if (!rt) return text;
  return FitOneLine(text, MeasureStyleOf(*this), rt->CanvasRect().width);
}

}  // namespace engine
