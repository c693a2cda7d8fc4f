/*
 * Answers a layout group's questions about its children: which ones take part, how large each
 * wants to be, and how much room the group's own rect leaves inside its padding. Each preferred
 * size comes from the first source that applies, and the minimum is applied last. A nested group
 * is asked for its own preferred size, so measuring can descend through several levels. Nothing is
 * stored here, and each call reads the current components.
 */
#include "engine/ui/canvas/layout_element.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/horizontal_layout_group.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/text_metrics.h"
#include "engine/ui/canvas/vertical_layout_group.h"

namespace engine {
namespace {

const LayoutElement* ElementOf(const RectTransform& rt) { return rt.gameObject().GetComponent<LayoutElement>(); }

// A group without a RectTransform yields an empty rect, which the inner sizes below turn into 0.
Rect OwnRect(const Component& group) {
  const auto* rt = group.gameObject().GetComponent<RectTransform>();
  return rt ? rt->CanvasRect() : Rect{};
}

}  // namespace

std::vector<RectTransform*> LayoutChildren(const GameObject& parent) {
  std::vector<RectTransform*> out;
  for (Transform* t : parent.transform().children()) {
    GameObject& child = t->gameObject();
    if (!child.activeSelf() || child.isDestroyed()) continue;
    const auto* le = child.GetComponent<LayoutElement>();
    if (le && le->enabled() && le->ignoreLayout) continue;
    if (auto* rt = child.GetComponent<RectTransform>()) out.push_back(rt);
  }
  return out;
}

float LayoutPreferredHeight(const RectTransform& rt, float width) {
  const GameObject& o = rt.gameObject();
  const auto* le = ElementOf(rt);
  float h = -1;
  if (le && le->preferredHeight >= 0)
    h = le->preferredHeight;
  else if (const auto* text = o.GetComponent<Text>())
    h = MeasuredTextHeight(*text, width);
  else if (const auto* vertical = o.GetComponent<VerticalLayoutGroup>())
    h = vertical->PreferredHeight();
  else if (const auto* horizontal = o.GetComponent<HorizontalLayoutGroup>())
    h = horizontal->PreferredHeight();
  else
    h = rt.sizeDelta.y;
  // The minimum also beats an explicit preferred value: preferred 20 with minimum 30 gives 30.
  if (le && le->minHeight >= 0) h = std::max(h, le->minHeight);
  return h;
}

// Only a horizontal group is asked for a width; a child holding a vertical group falls through to
// its sizeDelta.x.
float LayoutPreferredWidth(const RectTransform& rt) {
  const GameObject& o = rt.gameObject();
  const auto* le = ElementOf(rt);
  float w = -1;
  if (le && le->preferredWidth >= 0)
    w = le->preferredWidth;
  else if (const auto* text = o.GetComponent<Text>())
    w = MeasuredTextWidth(*text);
  else if (const auto* horizontal = o.GetComponent<HorizontalLayoutGroup>())
    w = horizontal->PreferredWidth();
  else
    w = rt.sizeDelta.x;
  // An unset minimum counts as 0 here, so a stretched child's negative sizeDelta.x ends as 0.
  return std::max(w, LayoutMinWidth(rt));
}

float LayoutMinWidth(const RectTransform& rt) {
  const auto* le = ElementOf(rt);
  return le && le->minWidth >= 0 ? le->minWidth : 0;
}

float LayoutInnerWidth(const Component& group, const LayoutPadding& padding) {
  return std::max(0.0f, OwnRect(group).width - padding.left - padding.right);
}

float LayoutInnerHeight(const Component& group, const LayoutPadding& padding) {
  return std::max(0.0f, OwnRect(group).height - padding.top - padding.bottom);
}

}  // namespace engine
