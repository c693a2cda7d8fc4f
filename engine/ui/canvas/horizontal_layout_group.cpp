/*
 * Measures a row of children and places them from left to right. Arrange takes the inner size,
 * settles on a width for each child, shifts the row by the alignment's share of the free room, and
 * then writes anchors, size and position to each rect transform. PreferredWidth and
 * PreferredHeight only measure, and change no child.
 */
#include "engine/ui/canvas/horizontal_layout_group.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/ui/canvas/rect_transform.h"

namespace engine {
namespace {

// Share of the free room left of the row (0 left, 0.5 centre, 1 right) and
// above a child (0 upper, 0.5 middle, 1 lower).
float ColumnShare(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
// Both shares rely on TextAnchor listing its values row by row, three to a row. MiddleRight is 5:
// 5 % 3 = 2 gives 1 across, 5 / 3 = 1 gives 0.5 down.
float RowShare(TextAnchor a) {
  const int row = static_cast<int>(a) / 3;  // upper, middle, lower
  return static_cast<float>(row) * 0.5f;
}

// One gap fewer than children. The test also keeps the unsigned subtraction from wrapping at zero
// children.
float Spacing(std::size_t children, float spacing) {
  return children > 1 ? spacing * static_cast<float>(children - 1) : 0;
}

// Two children with min 50 and preferred 100 each: room 80 gives 50 and 50, which overflows; room
// 150 gives t = 0.5, so 75 and 75; room 260 gives 130 each with expand, 100 each without.
std::vector<float> ControlledWidths(const std::vector<RectTransform*>& children, float room, bool expand) {
  std::vector<float> mins, prefs;
  float sumMin = 0, sumPref = 0;
  for (const RectTransform* c : children) {
    mins.push_back(LayoutMinWidth(*c));
    prefs.push_back(LayoutPreferredWidth(*c));
    sumMin += mins.back();
    sumPref += prefs.back();
  }
  std::vector<float> widths(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (room <= sumMin) {
      widths[i] = mins[i];
    } else if (room < sumPref) {
      // Here sumMin < room < sumPref, so the divisor is above zero.
      const float t = (room - sumMin) / (sumPref - sumMin);
      widths[i] = mins[i] + (prefs[i] - mins[i]) * t;
    } else {
      widths[i] = prefs[i] + (expand ? (room - sumPref) / static_cast<float>(children.size()) : 0);
    }
  }
  return widths;
}

}  // namespace

float HorizontalLayoutGroup::PreferredWidth() const {
  const auto children = LayoutChildren(gameObject());
  float w = padding.left + padding.right + Spacing(children.size(), spacing);
  for (const RectTransform* c : children) w += LayoutPreferredWidth(*c);
  return w;
}

float HorizontalLayoutGroup::PreferredHeight() const {
  float h = 0;
  for (const RectTransform* c : LayoutChildren(gameObject()))
    h = std::max(h, LayoutPreferredHeight(*c, LayoutPreferredWidth(*c)));
  return padding.top + padding.bottom + h;
}

void HorizontalLayoutGroup::Arrange() const {
  const auto children = LayoutChildren(gameObject());
  if (children.empty()) return;
  const float innerW = LayoutInnerWidth(*this, padding);
  const float innerH = LayoutInnerHeight(*this, padding);
  const float room = innerW - Spacing(children.size(), spacing);
  std::vector<float> widths;
  if (childControlWidth) {
    widths = ControlledWidths(children, room, childForceExpandWidth);
  } else {
    for (const RectTransform* c : children) widths.push_back(c->sizeDelta.x);
  }
  float used = 0;
  for (const float w : widths) used += w;
  // A row wider than its room has no free share and starts at the left padding, whatever the
  // alignment. With 200 of room, 120 used and a centred row, it starts 40 further in.
  float x = padding.left + std::max(0.0f, room - used) * ColumnShare(childAlignment);
  for (std::size_t i = 0; i < children.size(); ++i) {
    RectTransform* c = children[i];
    const float w = widths[i];
    float h = c->sizeDelta.y;
    if (childControlHeight) h = childForceExpandHeight ? innerH : LayoutPreferredHeight(*c, w);
    const float top = padding.top + std::max(0.0f, innerH - h) * RowShare(childAlignment);
    // Anchored at the row's upper left corner, placed from there.
    c->SetAnchors({0, 1}, {0, 1});
    c->sizeDelta = {w, h};
    // The position is that of the pivot, with y negative below the top edge. For x 10, top 5, a
    // size of 100 by 40 and a centred pivot, it is (60, -25).
    c->anchoredPosition = {x + w * c->pivot.x, -top - h * (1 - c->pivot.y)};
    x += w + spacing;
  }
}

}  // namespace engine
