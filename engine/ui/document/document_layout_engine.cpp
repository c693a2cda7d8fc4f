/*
 * Computes the boxes of a document's elements in the manner of flexbox. Arrange gives an element
 * its box and lays out its children by the flow, absolute or scroll view rules, which call Arrange
 * again for the next level; Measure and ContentSize call each other to find the size an element
 * wants before it is placed. NaN stands for an unknown or automatic size throughout. Place records
 * changed boxes in changes_, and Layout reports them only after the whole tree is arranged. Nested
 * ArrangeFlow calls share flow_ as a stack.
 */
#include "engine/ui/document/document_layout_engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/document/scroll_view.h"
#include "engine/ui/document/visual_element.h"
#include "engine/ui/text/text_measure.h"

namespace engine {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// 50 percent of 300 gives 150. A percentage of an unknown base is unknown too, and Auto also
// yields NaN, so callers test the result with isnan.
float Resolve(Length l, float base) {
  switch (l.unit) {
    case LengthUnit::Pixels: return l.value;
    case LengthUnit::Percent: return std::isnan(base) ? kNaN : base * l.value / 100.0f;
    case LengthUnit::Auto: break;
  }
  return kNaN;
}

// The minimum is applied after the maximum and wins a conflict: 70 with a maximum of 60 and a
// minimum of 80 gives 80. Limits that resolve to NaN are skipped, and a known value does not come
// out negative.
float Clamp(float v, Length min, Length max, float base) {
  const float hi = Resolve(max, base);
  const float lo = Resolve(min, base);
  if (!std::isnan(hi)) v = std::min(v, hi);
  if (!std::isnan(lo)) v = std::max(v, lo);
  return std::max(v, 0.0f);
}

float Minus(float a, float b) { return std::isnan(a) ? kNaN : std::max(0.0f, a - b); }

// A scroll view's scrollers lie over it and take no room.
bool IsScroller(const VisualElement& e) {
  const VisualElement* p = e.parent();
  // Each direct child of a scroll view after the first counts as a scroller, so the order of its
  // children matters here.
  return p != nullptr && p->kind() == ElementKind::ScrollView && p->children().front().get() != &e;
}

bool InFlow(const VisualElement& e) {
  return e.computedStyle().display != DisplayStyle::None && e.computedStyle().position != PositionType::Absolute &&
         !IsScroller(e);
}

// NaN is unequal to itself, so two NaN edges are matched explicitly; otherwise an unchanged box
// holding NaN would be reported as changed.
bool SameEdge(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool SameRect(Rect a, Rect b) {
  return SameEdge(a.x, b.x) && SameEdge(a.y, b.y) && SameEdge(a.width, b.width) && SameEdge(a.height, b.height);
}

bool IsRow(const ComputedStyle& s) { return s.flexDirection == FlexDirection::Row; }

}  // namespace

void DocumentLayoutEngine::Layout(VisualElement& tree, Vector2 size) {
  Arrange(tree, {0, 0, std::max(0.0f, size.x), std::max(0.0f, size.y)});
  RaiseGeometryChanged();
}

void DocumentLayoutEngine::Place(VisualElement& e, Rect box) {
  // The old box must be saved before it is overwritten, and only elements with listeners need it.
  // The lifetime token lets the later report notice that the element is gone.
  if (!e.geometryChanged_.Empty() && !SameRect(e.worldBound_, box)) changes_.push_back({&e, e.lifetime(), e.worldBound_});
  e.worldBound_ = box;
  e.resolved_.width = box.width;
  e.resolved_.height = box.height;
}

void DocumentLayoutEngine::RaiseGeometryChanged() {
  // Taken first: a listener may change the tree and lay it out again.
  std::vector<Change> changes = std::move(changes_);
  changes_.clear();
  for (const Change& c : changes) {
    // An earlier listener in this loop may have destroyed or detached the element. The token is
    // tested first because c.e may dangle.
    if (c.alive.expired() || !c.e->attachedToPanel()) continue;
    GeometryChangedEvent event{c.e, c.oldRect, c.e->worldBound_};
    c.e->geometryChanged_.InvokeIsolated("[UIDocument] geometryChanged", event);
  }
}

DocumentLayoutEngine::BoxSize DocumentLayoutEngine::TextSize(VisualElement& e, float wrapWidth) {
  const ComputedStyle& s = e.computed_;
  TextMeasureStyle style;
  style.fontSize = s.fontSize;
  style.face = s.fontBold ? FontFaceKind::Bold : FontFaceKind::Regular;
  // Zero tells the measurer not to wrap, so text of unknown width breaks only at its own line
  // breaks.
  style.wrapWidth = std::isnan(wrapWidth) ? 0.0f : std::max(wrapWidth, 0.0f);
  const engine::TextSize size = MeasureTextSize(e.text_, style);
  return {size.width, size.height};
}

DocumentLayoutEngine::BoxSize DocumentLayoutEngine::ContentSize(VisualElement& e, float contentW, float contentH) {
  if (!e.text_.empty() && e.children_.empty()) return TextSize(e, contentW);
  const ComputedStyle& s = e.computed_;
  const bool row = IsRow(s);
  BoxSize total;
  for (auto& child : e.children_) {
    if (!InFlow(*child)) continue;
    const EdgeSizes& m = child->computed_.margin;
    // In a column a stretched child has its width forced, so its text is measured at the width it
    // will get. In a row the cross size is the height, which is left to Measure.
    const bool stretch = !row && s.alignItems == Align::Stretch && child->computed_.width.isAuto();
    const BoxSize c = Measure(*child, contentW, contentH, stretch ? Minus(contentW, m.left + m.right) : kNaN, kNaN);
    const float w = c.width + m.left + m.right, h = c.height + m.top + m.bottom;
    // Sizes add up along the main axis and the largest counts across it: in a row, children of
    // 40x10 and 60x30 make 100x30.
    total.width = row ? total.width + w : std::max(total.width, w);
    total.height = row ? std::max(total.height, h) : total.height + h;
  }
  if (!e.text_.empty()) {
    const BoxSize t = TextSize(e, contentW);
    total = {std::max(total.width, t.width), std::max(total.height, t.height)};
  }
  return total;
}

DocumentLayoutEngine::BoxSize DocumentLayoutEngine::Measure(VisualElement& e, float parentW, float parentH,
                                                            float forcedW, float forcedH) {
  const ComputedStyle& s = e.computed_;
  float w = std::isnan(forcedW) ? Resolve(s.width, parentW) : forcedW;
  float h = std::isnan(forcedH) ? Resolve(s.height, parentH) : forcedH;
  // Clamped before the content is measured, so text wraps at the limited width rather than the
  // requested one.
  if (!std::isnan(w)) w = Clamp(w, s.minWidth, s.maxWidth, parentW);
  const float padW = s.padding.left + s.padding.right, padH = s.padding.top + s.padding.bottom;
  if (std::isnan(w) || std::isnan(h)) {
    // An auto width is still bounded by max-width, so text wraps there.
    float wrapW = Minus(w, padW);
    const float maxW = Resolve(s.maxWidth, parentW);
    // With an automatic width, a max-width of 200 and 10 of padding on both sides, text wraps at
    // 180.
    if (std::isnan(wrapW) && !std::isnan(maxW)) wrapW = Minus(maxW, padW);
    const BoxSize content = ContentSize(e, wrapW, Minus(h, padH));
    if (std::isnan(w)) w = content.width + padW;
    if (std::isnan(h)) h = content.height + padH;
  }
  return {Clamp(w, s.minWidth, s.maxWidth, parentW), Clamp(h, s.minHeight, s.maxHeight, parentH)};
}

// Gives the whole subtree empty boxes at one point, so hidden elements keep no stale bounds and
// their listeners still learn of the change.
void DocumentLayoutEngine::Collapse(VisualElement& e, Vector2 at) {
  Place(e, {at.x, at.y, 0, 0});
  for (auto& child : e.children_) Collapse(*child, at);
}

namespace {

Rect ContentBox(const VisualElement& e, Rect box) {
  const EdgeSizes& p = e.computedStyle().padding;
  return {box.x + p.left, box.y + p.top, std::max(0.0f, box.width - p.left - p.right),
          std::max(0.0f, box.height - p.top - p.bottom)};
}

}  // namespace

void DocumentLayoutEngine::Arrange(VisualElement& e, Rect box) {
  Place(e, box);
  const Rect content = ContentBox(e, box);
  if (e.kind_ == ElementKind::ScrollView) {
    ArrangeScrollView(static_cast<ScrollView&>(e), content);
    return;
  }
  ArrangeFlow(e, content);
  // The flow above skipped these children. Absolute ones get the full box rather than the content
  // box, since their offsets count from the element's outer edges.
  for (auto& child : e.children_) {
    if (child->computed_.display == DisplayStyle::None) Collapse(*child, {content.x, content.y});
    else if (child->computed_.position == PositionType::Absolute) ArrangeAbsolute(*child, box);
  }
}

void DocumentLayoutEngine::ArrangeScrollView(ScrollView& view, Rect content) {
  VisualElement& viewport = *view.viewport_;
  VisualElement& inner = *view.content_;
  Place(viewport, content);
  const Rect window = ContentBox(viewport, content);
  const bool freeX = view.mode_ != ScrollViewMode::Vertical;
  const bool freeY = view.mode_ != ScrollViewMode::Horizontal;
  // The content keeps the size of what it holds along the axes it scrolls on.
  const BoxSize natural =
      Measure(inner, window.width, window.height, freeX ? kNaN : window.width, freeY ? kNaN : window.height);
  const float overX = std::max(0.0f, natural.width - window.width);
  const float overY = std::max(0.0f, natural.height - window.height);
  // Clamped anew on each layout: content 500 high in a window of 300 allows 0..200, so an offset
  // of 250 kept from longer content drops to 200.
  view.scrollOffset_ = {std::clamp(view.scrollOffset_.x, 0.0f, overX), std::clamp(view.scrollOffset_.y, 0.0f, overY)};
  Arrange(inner, {window.x - view.scrollOffset_.x, window.y - view.scrollOffset_.y, natural.width, natural.height});

  auto shown = [](ScrollerVisibility v, float over) {
    return v == ScrollerVisibility::AlwaysVisible || (v == ScrollerVisibility::Auto && over > 0);
  };
  const Rect box = view.worldBound_;
  const float vw = Resolve(view.vertical_->computed_.width, box.width);
  const float hh = Resolve(view.horizontal_->computed_.height, box.height);
  const float thickV = std::isnan(vw) ? ScrollView::kScrollerThickness : vw;
  const float thickH = std::isnan(hh) ? ScrollView::kScrollerThickness : hh;
  ArrangeScroller(*view.vertical_, shown(view.verticalVisibility_, overY),
                  {box.xMax() - thickV, box.y, thickV, box.height});
  ArrangeScroller(*view.horizontal_, shown(view.horizontalVisibility_, overX),
                  {box.x, box.yMax() - thickH, box.width, thickH});
}

void DocumentLayoutEngine::ArrangeScroller(VisualElement& scroller, bool shown, Rect box) {
  // A display of none in the style beats even AlwaysVisible. The outcome goes to resolved_ only,
  // so the computed style still holds for the next layout.
  if (scroller.computed_.display == DisplayStyle::None) shown = false;
  scroller.resolved_.display = shown ? DisplayStyle::Flex : DisplayStyle::None;
  if (shown) Arrange(scroller, box);
  else Collapse(scroller, {box.x, box.y});
}

void DocumentLayoutEngine::ArrangeFlow(VisualElement& e, Rect content) {
  const ComputedStyle& s = e.computed_;
  const bool row = IsRow(s);
  const float mainSize = row ? content.width : content.height;
  const float crossSize = row ? content.height : content.width;
  // Records of enclosing calls may lie before this index. This call works only on those from here
  // on and cuts them off at the end, which leaves the outer ones intact.
  const std::size_t first = flow_.size();
  float used = 0, grow = 0, shrinkWeight = 0;
  for (auto& childPtr : e.children_) {
    VisualElement& c = *childPtr;
    if (!InFlow(c)) continue;
    const ComputedStyle& cs = c.computed_;
    FlowItem it{&c};
    it.marginMainStart = row ? cs.margin.left : cs.margin.top;
    it.marginMainEnd = row ? cs.margin.right : cs.margin.bottom;
    it.marginCrossStart = row ? cs.margin.top : cs.margin.left;
    it.marginCrossEnd = row ? cs.margin.bottom : cs.margin.right;
    it.crossAuto = (row ? cs.height : cs.width).isAuto();
    const bool stretch = it.crossAuto && s.alignItems == Align::Stretch;
    const float crossFree = Minus(crossSize, it.marginCrossStart + it.marginCrossEnd);
    if (row) {
      it.main = Measure(c, content.width, content.height, kNaN, stretch ? crossFree : kNaN).width;
    } else {
      // The width is settled first, so text wraps at the width it gets.
      float width = stretch ? crossFree : Measure(c, content.width, content.height, kNaN, kNaN).width;
      // An automatic width that is not stretched is still capped at the free cross room; a width
      // set by the style may exceed it.
      if (!stretch && it.crossAuto) width = std::min(width, crossFree);
      it.cross = width;
      it.main = Measure(c, content.width, content.height, width, kNaN).height;
    }
    used += it.main + it.marginMainStart + it.marginMainEnd;
    grow += cs.flexGrow;
    shrinkWeight += cs.flexShrink * it.main;
    flow_.push_back(it);
  }
  const std::size_t count = flow_.size() - first;
  const float free = mainSize - used;
  for (std::size_t i = first; i < first + count; ++i) {
    FlowItem& it = flow_[i];
    const ComputedStyle& cs = it.e->computed_;
    if (free > 0 && grow > 0) it.main += free * cs.flexGrow / grow;
    // The weight includes the size: items of 100 and 200 with equal shrink factors, 60 too long
    // together, lose 20 and 40.
    if (free < 0 && shrinkWeight > 0) it.main += free * cs.flexShrink * it.main / shrinkWeight;
    it.main = row ? Clamp(it.main, cs.minWidth, cs.maxWidth, content.width)
                  : Clamp(it.main, cs.minHeight, cs.maxHeight, content.height);
  }
  // Clamping can change what growing and shrinking gave out, and the difference is not shared out
  // again, so the positions need a fresh sum.
  float usedAfter = 0;
  for (std::size_t i = first; i < first + count; ++i)
    usedAfter += flow_[i].main + flow_[i].marginMainStart + flow_[i].marginMainEnd;
  const float remaining = mainSize - usedAfter;
  const auto n = static_cast<float>(count);
  float offset = 0, gap = 0;
  switch (s.justifyContent) {
    case Justify::FlexStart: break;
    case Justify::Center: offset = remaining / 2; break;
    case Justify::FlexEnd: offset = remaining; break;
    case Justify::SpaceBetween: gap = count > 1 && remaining > 0 ? remaining / (n - 1) : 0; break;
    case Justify::SpaceAround:
      // Half a gap goes before the first child: 90 left over for 3 children gives gaps of 30 and
      // 15 at either end.
      gap = remaining > 0 && n > 0 ? remaining / n : 0;
      offset = gap / 2;
      break;
  }
  float pen = (row ? content.x : content.y) + offset;
  for (std::size_t i = first; i < first + count; ++i) {
    // A copy: laying the child out adds its own children after these.
    FlowItem it = flow_[i];
    VisualElement& c = *it.e;
    const ComputedStyle& cs = c.computed_;
    const float crossFree = Minus(crossSize, it.marginCrossStart + it.marginCrossEnd);
    // A row measures its heights only now, because text wraps by the final width, after growing,
    // shrinking and clamping.
    if (row) {
      it.cross = it.crossAuto && s.alignItems == Align::Stretch
                     ? crossFree
                     : Measure(c, content.width, content.height, it.main, kNaN).height;
    }
    it.cross = row ? Clamp(it.cross, cs.minHeight, cs.maxHeight, content.height)
                   : Clamp(it.cross, cs.minWidth, cs.maxWidth, content.width);
    const float crossRoom = crossSize - it.cross - it.marginCrossStart - it.marginCrossEnd;
    float crossAt = it.marginCrossStart;
    if (s.alignItems == Align::Center) crossAt += crossRoom / 2;
    if (s.alignItems == Align::FlexEnd) crossAt += crossRoom;
    pen += it.marginMainStart;
    const Rect box = row ? Rect{pen, content.y + crossAt, it.main, it.cross}
                         : Rect{content.x + crossAt, pen, it.cross, it.main};
    Arrange(c, box);
    pen += it.main + it.marginMainEnd + gap;
  }
  flow_.resize(first);
}

void DocumentLayoutEngine::ArrangeAbsolute(VisualElement& c, Rect box) {
  const ComputedStyle& cs = c.computed_;
  const EdgeSizes& m = cs.margin;
  const float l = Resolve(cs.left, box.width), r = Resolve(cs.right, box.width);
  const float t = Resolve(cs.top, box.height), b = Resolve(cs.bottom, box.height);
  float forcedW = kNaN, forcedH = kNaN;
  // Two opposite offsets size an automatic axis: in a box 300 wide, left 20 and right 30 without
  // margins force a width of 250.
  if (cs.width.isAuto() && !std::isnan(l) && !std::isnan(r)) forcedW = std::max(0.0f, box.width - l - r - m.left - m.right);
  if (cs.height.isAuto() && !std::isnan(t) && !std::isnan(b)) forcedH = std::max(0.0f, box.height - t - b - m.top - m.bottom);
  const BoxSize size = Measure(c, box.width, box.height, forcedW, forcedH);
  const EdgeSizes& p = c.parent_->computed_.padding;
  // The left offset wins over the right one when both are known; with neither, the child starts
  // inside the parent's padding. The vertical axis below follows the same order, top before
  // bottom.
  const float x = !std::isnan(l) ? box.x + l + m.left
                  : !std::isnan(r) ? box.xMax() - r - size.width - m.right
                                   : box.x + p.left + m.left;
  const float y = !std::isnan(t) ? box.y + t + m.top
                  : !std::isnan(b) ? box.yMax() - b - size.height - m.bottom
                                   : box.y + p.top + m.top;
  Arrange(c, {x, y, size.width, size.height});
}

}  // namespace engine
