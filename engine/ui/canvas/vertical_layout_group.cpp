/*
 * Computes the height of a vertical stack, places its children from the top down and rebuilds
 * nested layouts. ForceRebuild first fits an element's height when an enabled ContentSizeFitter
 * asks for it, then arranges its group, and only then descends, because the layouts below depend
 * on the sizes just given to them.
 */
#include "engine/ui/canvas/vertical_layout_group.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas/horizontal_layout_group.h"
#include "engine/ui/canvas/rect_transform.h"

namespace engine {

float VerticalLayoutGroup::PreferredHeight() const {
  const float width = LayoutInnerWidth(*this, padding);
  const auto children = LayoutChildren(gameObject());
  float h = padding.top + padding.bottom;
  for (const RectTransform* c : children) h += LayoutPreferredHeight(*c, width);
  // Three children at spacing 10 add 20; the guard keeps an empty list from underflowing the
  // unsigned count.
  if (children.size() > 1) h += spacing * static_cast<float>(children.size() - 1);
  return h;
}

void VerticalLayoutGroup::Arrange() const {
  const float width = LayoutInnerWidth(*this, padding);
  float top = padding.top;
  for (RectTransform* c : LayoutChildren(gameObject())) {
    const float w = childControlWidth && childForceExpandWidth ? width : c->sizeDelta.x;
    const float h = childControlHeight ? LayoutPreferredHeight(*c, width) : c->sizeDelta.y;
    // Upper centre: anchored at the parent's top middle, placed from the top edge down.
    const float centreShift = (padding.left - padding.right) * 0.5f;
    c->SetAnchors({0.5f, 1}, {0.5f, 1});
    c->sizeDelta = {w, h};
    // The pivot terms turn edges into pivot positions: top 20, height 40 and pivot y 0.5 give y =
    // -40.
    c->anchoredPosition = {centreShift + w * (c->pivot.x - 0.5f), -top - h * (1 - c->pivot.y)};
    top += h + spacing;
  }
}

void LayoutRebuilder::ForceRebuild(RectTransform& root) {
  GameObject& o = root.gameObject();
  const auto* fitter = o.GetComponent<ContentSizeFitter>();
  const bool fit = fitter && fitter->enabled() && fitter->verticalFit == ContentSizeFitter::FitMode::PreferredSize;
  // When an element has both groups, the vertical one is used and the row is ignored.
  if (const auto* group = o.GetComponent<VerticalLayoutGroup>()) {
    if (fit) root.sizeDelta.y = group->PreferredHeight();
    group->Arrange();
  } else if (const auto* row = o.GetComponent<HorizontalLayoutGroup>()) {
    if (fit) root.sizeDelta.y = row->PreferredHeight();
    row->Arrange();
  }
  for (Transform* t : o.transform().children())
    if (auto* rt = t->gameObject().GetComponent<RectTransform>()) ForceRebuild(*rt);
}

}  // namespace engine
