#pragma once
// A document's layout file: a JSON tree of elements in the resources folder
// ("KeMuUI/Dialogo/dialogo" is KeMuUI/Dialogo/dialogo.json). The file is
// the root element; each element is an object of
//
//   "name"      string, optional: what Q() finds it by
//   "kind"      "element" (default), "label", "button", "toggle", "dropdown", "radio",
//               "scroll" (a scroll view: its children go to its content)
//   "classes"   list of style class names, optional
//   "text"      string, optional: what a label or button shows
//   "picking"   "position" (default) or "ignore": whether pointers hit it
//   "enabled"   bool, default true
//   "children"  list of elements, optional
//
// and on a scroll view only
//
//   "scrollMode"          "vertical" (default), "horizontal" or "both"
//   "verticalScroller"    "auto" (default), "visible" or "hidden"
//   "horizontalScroller"  the same
//
// Any other field, a kind not in the list, or nesting deeper than
// kMaxLayoutDepth is an error naming the file and the field
// ("children[0].kind"); a file that is not JSON names the line.

#include <memory>
#include <string>
#include <vector>

#include "engine/store/asset_reader.h"
#include "engine/ui/document/scroll_view.h"
#include "engine/ui/document/visual_element.h"

namespace engine {

inline constexpr int kMaxLayoutDepth = 32;

struct DocumentNode {
  std::string name;
  ElementKind kind = ElementKind::Element;
  std::vector<std::string> classes;
  std::string text;
  PickingMode picking = PickingMode::Position;
  bool enabled = true;
  ScrollViewMode scrollMode = ScrollViewMode::Vertical;
  ScrollerVisibility verticalScroller = ScrollerVisibility::Auto;
  ScrollerVisibility horizontalScroller = ScrollerVisibility::Auto;
  std::vector<DocumentNode> children;
};

struct DocumentLayout {
  DocumentNode root;

  // A new tree of elements as the file describes it.
  std::unique_ptr<VisualElement> Build() const;
};

void ReadAsset(AssetReader& reader, DocumentLayout& layout);

}  // namespace engine
