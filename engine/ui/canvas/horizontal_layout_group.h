#pragma once
// A row of canvas elements, left to right inside the padding, `spacing`
// apart (see layout_element.h for what takes part and how it is sized).
//
// With childControlWidth the row sizes its children: each gets its preferred
// width; when those do not fit, every child shrinks from preferred towards its
// min width by the same share; when room is left and childForceExpandWidth is
// set, the room is shared equally. With childControlHeight a child takes the
// inner height (childForceExpandHeight) or its preferred height. Children the
// row does not size keep their own. What the children leave free is placed by
// childAlignment, on both axes.

#include "engine/scene/component.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/layout_element.h"

namespace engine {

class HorizontalLayoutGroup : public Component {
 public:
  LayoutPadding padding;
  float spacing = 0;  // canvas units between children
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;

  // Padding plus the preferred widths and spacing of the laid-out children.
  float PreferredWidth() const;
  // Padding plus the tallest preferred height among the children.
  float PreferredHeight() const;
  // Places the children inside this element's current rect.
  void Arrange() const;
};

}  // namespace engine
