#pragma once
// Vertical stacking of canvas elements (see layout_element.h for what takes
// part and how it is sized).

#include "engine/scene/component.h"
#include "engine/ui/canvas/layout_element.h"
#include "engine/ui/canvas/text_metrics.h"

namespace engine {

class RectTransform;

// Children stacked top-down inside the padding, `spacing` apart. With
// childControlWidth and childForceExpandWidth they span the inner width; with
// childControlHeight they take their preferred heights. Children sit at the
// upper centre of the inner rect (the only alignment the game uses).
class VerticalLayoutGroup : public Component {
 public:
  LayoutPadding padding;
  float spacing = 0;  // canvas units between children
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = false;  // not supported: extra height is left empty

  // Padding plus the preferred heights and spacing of the laid-out children.
  float PreferredHeight() const;
  // Places the children inside this element's current rect.
  void Arrange() const;
};

// Sizes its element to the preferred height of its group (stack or row).
class ContentSizeFitter : public Component {
 public:
  enum class FitMode { Unconstrained, PreferredSize };
  FitMode verticalFit = FitMode::PreferredSize;
};

class LayoutRebuilder {
 public:
  // Fits and arranges `root` and every stack and row below it, outermost first.
  static void ForceRebuild(RectTransform& root);
};

}  // namespace engine
