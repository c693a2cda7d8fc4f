#pragma once
// What the layout groups ask of their children. Layout is computed on request
// (there is no automatic dirty pass): callers run LayoutRebuilder::ForceRebuild
// after they change what a group holds.
//
// A child's preferred size on an axis is its LayoutElement's preferred value
// when set (>= 0), otherwise a text's estimated size, otherwise a nested
// group's preferred size, otherwise its current size; the min value raises it.
// Inactive children, children being destroyed (their objects go at the end of
// the frame, so old and new children are never laid out together) and
// children whose LayoutElement ignores layout take no part.

#include <vector>

#include "engine/scene/component.h"

namespace engine {

class GameObject;
class RectTransform;

class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float minWidth = -1;         // canvas units; -1 = not set
  float minHeight = -1;        // canvas units; -1 = not set
  float preferredWidth = -1;   // canvas units; -1 = not set
  float preferredHeight = -1;  // canvas units; -1 = not set
};

struct LayoutPadding {
  float left = 0, right = 0, top = 0, bottom = 0;  // canvas units
};

// The children of `parent` that take part in its layout, in order.
std::vector<RectTransform*> LayoutChildren(const GameObject& parent);
// `width` is the width a text would wrap to.
float LayoutPreferredHeight(const RectTransform& child, float width);
float LayoutPreferredWidth(const RectTransform& child);
float LayoutMinWidth(const RectTransform& child);  // 0 when not set
// The width of `group`'s own rect inside `padding`, never negative.
float LayoutInnerWidth(const Component& group, const LayoutPadding& padding);
float LayoutInnerHeight(const Component& group, const LayoutPadding& padding);

}  // namespace engine
