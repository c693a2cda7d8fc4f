#pragma once
// Vertical stacking of canvas elements, computed on request (there is no
// automatic dirty pass): callers run LayoutRebuilder::ForceRebuild after they
// change what a stack holds.
//
// A child's preferred height is its LayoutElement's preferredHeight when set
// (>= 0), otherwise a text's estimated wrapped height, otherwise its current
// height; minHeight raises it. Inactive children and children whose
// LayoutElement ignores layout take no part.

#include "engine/scene/component.h"

namespace engine {

class RectTransform;
class Text;

class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float minHeight = -1;        // canvas units; -1 = not set
  float preferredHeight = -1;  // canvas units; -1 = not set
};

struct LayoutPadding {
  float left = 0, right = 0, top = 0, bottom = 0;  // canvas units
};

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

// Sizes its element to the preferred height of its vertical group.
class ContentSizeFitter : public Component {
 public:
  enum class FitMode { Unconstrained, PreferredSize };
  FitMode verticalFit = FitMode::PreferredSize;
};

class LayoutRebuilder {
 public:
  // Fits and arranges `root` and every stack below it, outermost first.
  static void ForceRebuild(RectTransform& root);
};

// Height of the text wrapped to `width` canvas units, from a fixed average
// glyph advance (headless: no font is rasterised).
float EstimatedTextHeight(const Text& text, float width);

}  // namespace engine
