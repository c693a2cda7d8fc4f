#include "engine/ui/canvas/vertical_layout_group.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"

namespace engine {
namespace {

constexpr float kAdvancePerFontSize = 0.5f;  // average glyph width of the runtime font
constexpr float kLineHeightPerFontSize = 1.15f;

std::vector<RectTransform*> LaidOutChildren(const GameObject& parent) {
  std::vector<RectTransform*> out;
  for (Transform* t : parent.transform().children()) {
    GameObject& child = t->gameObject();
    if (!child.activeSelf()) continue;
    const auto* le = child.GetComponent<LayoutElement>();
    if (le && le->enabled() && le->ignoreLayout) continue;
    if (auto* rt = child.GetComponent<RectTransform>()) out.push_back(rt);
  }
  return out;
}

float PreferredHeightOf(const RectTransform& rt, float width) {
  const GameObject& o = rt.gameObject();
  const auto* le = o.GetComponent<LayoutElement>();
  float h = -1;
  if (le && le->preferredHeight >= 0)
    h = le->preferredHeight;
  else if (const auto* text = o.GetComponent<Text>())
    h = EstimatedTextHeight(*text, width);
  else if (const auto* group = o.GetComponent<VerticalLayoutGroup>())
    h = group->PreferredHeight();
  else
    h = rt.sizeDelta.y;
  if (le && le->minHeight >= 0) h = std::max(h, le->minHeight);
  return h;
}

float InnerWidth(const VerticalLayoutGroup& g) {
  const auto* rt = g.gameObject().GetComponent<RectTransform>();
  const float w = rt ? rt->CanvasRect().width : 0;
  return std::max(0.0f, w - g.padding.left - g.padding.right);
}

}  // namespace

float EstimatedTextHeight(const Text& text, float width) {
  if (text.text.empty()) return 0;
  const float advance = static_cast<float>(text.fontSize) * kAdvancePerFontSize;
  int lines = 1;
  if (text.horizontalOverflow == HorizontalWrapMode::Wrap && width > advance) {
    const int perLine = std::max(1, static_cast<int>(width / advance));
    // Glyphs, not bytes: UTF-8 continuation bytes do not advance the pen.
    const auto glyphs = std::count_if(text.text.begin(), text.text.end(),
                                      [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    lines = static_cast<int>(std::ceil(static_cast<float>(glyphs) / static_cast<float>(perLine)));
  }
  return static_cast<float>(lines * text.fontSize) * kLineHeightPerFontSize;
}

float VerticalLayoutGroup::PreferredHeight() const {
  const float width = InnerWidth(*this);
  const auto children = LaidOutChildren(gameObject());
  float h = padding.top + padding.bottom;
  for (const RectTransform* c : children) h += PreferredHeightOf(*c, width);
  if (children.size() > 1) h += spacing * static_cast<float>(children.size() - 1);
  return h;
}

void VerticalLayoutGroup::Arrange() const {
  const float width = InnerWidth(*this);
  float top = padding.top;
  for (RectTransform* c : LaidOutChildren(gameObject())) {
    const float w = childControlWidth && childForceExpandWidth ? width : c->sizeDelta.x;
    const float h = childControlHeight ? PreferredHeightOf(*c, width) : c->sizeDelta.y;
    // Upper centre: anchored at the parent's top middle, placed from the top edge down.
    const float centreShift = (padding.left - padding.right) * 0.5f;
    c->SetAnchors({0.5f, 1}, {0.5f, 1});
    c->sizeDelta = {w, h};
    c->anchoredPosition = {centreShift + w * (c->pivot.x - 0.5f), -top - h * (1 - c->pivot.y)};
    top += h + spacing;
  }
}

void LayoutRebuilder::ForceRebuild(RectTransform& root) {
  GameObject& o = root.gameObject();
  if (const auto* group = o.GetComponent<VerticalLayoutGroup>()) {
    const auto* fitter = o.GetComponent<ContentSizeFitter>();
    if (fitter && fitter->enabled() && fitter->verticalFit == ContentSizeFitter::FitMode::PreferredSize)
      root.sizeDelta.y = group->PreferredHeight();
    group->Arrange();
  }
  for (Transform* t : o.transform().children())
    if (auto* rt = t->gameObject().GetComponent<RectTransform>()) ForceRebuild(*rt);
}

}  // namespace engine
