#pragma once
// An element whose content may be larger than itself: a viewport filling
// the scroll view (less its padding) shows a window onto a content container
// that is as tall as what it holds (vertical mode: as wide as the viewport),
// as wide as it (horizontal mode: as tall as the viewport), or both, moved by
// the scroll offset. Children added to the scroll view go to the content
// container. Two scrollers lie over the right and bottom edges (as thick as
// their width or height in the sheets, else kScrollerThickness); they take no
// room from the viewport.
//
// The parts carry style classes for the sheets: "scroll-view__viewport",
// "scroll-view__content", "scroll-view__vertical-scroller" and
// "scroll-view__horizontal-scroller".

#include <string>

#include "engine/base/math.h"
#include "engine/ui/document/visual_element.h"

namespace engine {

enum class ScrollViewMode { Vertical, Horizontal, VerticalAndHorizontal };
// Auto: shown while the content overflows the viewport along its axis.
enum class ScrollerVisibility { Auto, AlwaysVisible, Hidden };

class ScrollView : public VisualElement {
 public:
  static constexpr float kScrollerThickness = 20;

  explicit ScrollView(std::string name = {}, ScrollViewMode mode = ScrollViewMode::Vertical);

  ScrollViewMode mode() const { return mode_; }
  VisualElement& contentViewport() { return *viewport_; }
  VisualElement& contentContainer() { return *content_; }
  const VisualElement& contentContainer() const { return *content_; }
  VisualElement& verticalScroller() { return *vertical_; }
  VisualElement& horizontalScroller() { return *horizontal_; }

  ScrollerVisibility verticalScrollerVisibility() const { return verticalVisibility_; }
  ScrollerVisibility horizontalScrollerVisibility() const { return horizontalVisibility_; }
  void SetVerticalScrollerVisibility(ScrollerVisibility v);
  void SetHorizontalScrollerVisibility(ScrollerVisibility v);

  // How far the content is scrolled (panel units, from its top left); kept
  // within 0 and what the content overflows by at each layout.
  Vector2 scrollOffset() const { return scrollOffset_; }
  void SetScrollOffset(Vector2 offset);

 private:
  friend class DocumentLayoutEngine;

  ScrollViewMode mode_;
  VisualElement* viewport_;
  VisualElement* content_;
  VisualElement* vertical_;
  VisualElement* horizontal_;
  ScrollerVisibility verticalVisibility_ = ScrollerVisibility::Auto;
  ScrollerVisibility horizontalVisibility_ = ScrollerVisibility::Auto;
  Vector2 scrollOffset_{0, 0};
};

}  // namespace engine
