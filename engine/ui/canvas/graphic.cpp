#include "engine/ui/canvas/graphic.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/text_metrics.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

std::string Text::shownText() const {
  const RectTransform* rt = ellipsis ? rectTransform() : nullptr;
  if (!rt) return text;
  return FitOneLine(text, MeasureStyleOf(*this), rt->CanvasRect().width);
}

}  // namespace engine
