#pragma once
// Flex layout of a document's elements, after their styles were resolved.
//
// A small flexbox: every element is a flex container (column unless
// flex-direction says row) whose in-flow children are first given their
// base size along the main axis (their width or height, else what their
// content needs), then share the free space by flex-grow or give up the
// overflow by flex-shrink (weighted by base size), clamped by their min and
// max sizes; justify-content places them along the main axis and
// align-items across it (stretch fills the cross size of an element that
// sets none). Absolutely placed children leave the flow and sit at their
// left/top/right/bottom inside their parent's box. Percentages are of the
// parent's content size. Text (labels, buttons) is measured with the real
// font and wraps at the width the element is given.
//
// Not displayed elements (display: none) take no space; their boxes, and
// those of everything inside them, are empty. Hidden elements keep theirs.
// A scroll view (engine/ui/document/scroll_view.h) lays out its parts itself.
//
// Once the whole tree is laid out, every element whose box changed hears
// geometryChanged(), in tree order; one destroyed or detached by an earlier
// listener is skipped.

#include <memory>
#include <vector>

#include "engine/base/math.h"

namespace engine {

class VisualElement;
class ScrollView;

class DocumentLayoutEngine {
 public:
  // Lays out `tree` as a box of `size` at the origin, and everything in it.
  void Layout(VisualElement& tree, Vector2 size);

  struct BoxSize {
    float width = 0, height = 0;
  };

 private:
  // The border-box size `e` takes inside a parent whose content box is
  // `parentW` x `parentH` (NaN: not known yet), with its width (or height)
  // imposed when that is not NaN.
  static BoxSize Measure(VisualElement& e, float parentW, float parentH, float forcedW, float forcedH);
  static BoxSize ContentSize(VisualElement& e, float contentW, float contentH);
  static BoxSize TextSize(VisualElement& e, float wrapWidth);
  void Arrange(VisualElement& e, Rect box);
  void ArrangeFlow(VisualElement& e, Rect content);
  void ArrangeAbsolute(VisualElement& child, Rect box);
  void ArrangeScrollView(ScrollView& view, Rect content);
  void ArrangeScroller(VisualElement& scroller, bool shown, Rect box);
  void Collapse(VisualElement& e, Vector2 at);
  // Sets the laid-out box, noting the change for those who listen.
  void Place(VisualElement& e, Rect box);
  void RaiseGeometryChanged();

  struct Change {
    VisualElement* e;
    std::weak_ptr<const bool> alive;
    Rect oldRect;
  };
  std::vector<Change> changes_;

  // One in-flow child while its parent lays it out.
  struct FlowItem {
    VisualElement* e = nullptr;
    float main = 0, cross = 0;
    float marginMainStart = 0, marginMainEnd = 0, marginCrossStart = 0, marginCrossEnd = 0;
    bool crossAuto = true;
  };
  // The children of every container being laid out, nested ones after
  // their parent's; kept from pass to pass, so a layout allocates nothing
  // once it has been through the tree.
  std::vector<FlowItem> flow_;
};

}  // namespace engine
