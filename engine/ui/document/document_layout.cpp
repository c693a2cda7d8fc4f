/*
 * Reads a JSON element tree into DocumentNode values and builds live visual elements from them.
 * ReadAsset starts ReadNode at the root, which checks field names and depth, reads the fields and
 * recurses into the children; errors go through the AssetReader. Build then walks the finished
 * nodes, creating each element, applying its settings and adding its children, and leaves the
 * nodes untouched, so one layout can be built repeatedly.
 */
#include "engine/ui/document/document_layout.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace engine {
namespace {

constexpr std::array<std::pair<std::string_view, ElementKind>, 7> kKinds{{
    {"element", ElementKind::Element},
    {"label", ElementKind::Label},
    {"button", ElementKind::Button},
    {"toggle", ElementKind::Toggle},
    {"dropdown", ElementKind::DropdownField},
    {"radio", ElementKind::RadioButton},
    {"scroll", ElementKind::ScrollView},
}};

// A field that ReadNode learns to read must be added here too, or it is refused as unknown; the
// message in RefuseUnknownFields spells out the same list.
constexpr std::array<std::string_view, 10> kFields{"name",    "kind",       "classes",          "text",
                                                   "picking", "enabled",    "children",         "scrollMode",
                                                   "verticalScroller", "horizontalScroller"};
// These also stand in kFields, because the check for unknown names runs first and would otherwise
// refuse them on scroll views as well.
constexpr std::array<std::string_view, 3> kScrollFields{"scrollMode", "verticalScroller", "horizontalScroller"};

constexpr std::array<std::pair<std::string_view, ScrollViewMode>, 3> kModes{{
    {"vertical", ScrollViewMode::Vertical},
    {"horizontal", ScrollViewMode::Horizontal},
    {"both", ScrollViewMode::VerticalAndHorizontal},
}};
constexpr std::array<std::pair<std::string_view, ScrollerVisibility>, 3> kScrollers{{
    {"auto", ScrollerVisibility::Auto},
    {"visible", ScrollerVisibility::AlwaysVisible},
    {"hidden", ScrollerVisibility::Hidden},
}};

// Reads `field` as one of `names` into `out`; an absent field leaves it.
// `what` names the field in the error ("unknown kind ...").
template <typename T, std::size_t N>
bool ReadChoice(AssetReader& reader, const char* field, const char* what,
                const std::array<std::pair<std::string_view, T>, N>& names, T& out) {
  std::string text;
  // An absent field keeps the default already in out. Returning ok() lets a mere absence count as
  // success while an earlier or present error still stops the caller.
  if (!reader.String(field, text) || !reader.Has(field)) return reader.ok();
  std::string list;
  for (const auto& [name, value] : names) {
    if (name == text) {
      out = value;
      return true;
    }
    // Collected during the search, so a miss can list the accepted names, such as "vertical,
    // horizontal, both".
    list += (list.empty() ? "" : ", ") + std::string(name);
  }
  return reader.Fail(field, std::string("unknown ") + what + " \"" + text + "\" (" + list + ")");
}

bool ReadScrollFields(AssetReader& reader, DocumentNode& node) {
  // Relies on node.kind having been read already. On other kinds the mere presence of a scroll
  // field is an error, even when it holds the default value.
  if (node.kind != ElementKind::ScrollView) {
    for (std::string_view field : kScrollFields)
      if (reader.Has(field)) return reader.Fail(field, "only a scroll view (\"kind\": \"scroll\") takes it");
    return true;
  }
  return ReadChoice(reader, "scrollMode", "mode", kModes, node.scrollMode) &&
         ReadChoice(reader, "verticalScroller", "scroller visibility", kScrollers, node.verticalScroller) &&
         ReadChoice(reader, "horizontalScroller", "scroller visibility", kScrollers, node.horizontalScroller);
}

bool ReadKind(AssetReader& reader, DocumentNode& node) { return ReadChoice(reader, "kind", "kind", kKinds, node.kind); }

bool ReadPicking(AssetReader& reader, DocumentNode& node) {
  std::string picking;
  if (!reader.String("picking", picking) || !reader.Has("picking")) return reader.ok();
  if (picking == "position") node.picking = PickingMode::Position;
  else if (picking == "ignore") node.picking = PickingMode::Ignore;
  else return reader.Fail("picking", "expected \"position\" or \"ignore\", not \"" + picking + "\"");
  return true;
}

bool RefuseUnknownFields(AssetReader& reader) {
  if (!reader.value().is_object()) return reader.Fail("", "expected an element (a JSON object)");
  for (const auto& [key, value] : reader.value().items())
    if (std::find(kFields.begin(), kFields.end(), key) == kFields.end())
      return reader.Fail(key,
                         "unknown field (name, kind, classes, text, picking, enabled, children, scrollMode, "
                         "verticalScroller, horizontalScroller)");
  return true;
}

void ReadNode(AssetReader& reader, DocumentNode& node, int depth) {
  if (!RefuseUnknownFields(reader)) return;
  // The root is level 1, so level 32 passes and level 33 is refused. The limit also bounds the
  // recursion here and in BuildNode for layouts read from a file.
  if (depth > kMaxLayoutDepth) {
    reader.Fail("", "elements nested deeper than " + std::to_string(kMaxLayoutDepth) + " levels");
    return;
  }
  reader.String("name", node.name);
  // Kind comes first because the scroll fields are checked against it; a failure in one of the
  // three leaves the rest of the node unread.
  if (!ReadKind(reader, node) || !ReadPicking(reader, node) || !ReadScrollFields(reader, node)) return;
  reader.Strings("classes", node.classes);
  reader.String("text", node.text);
  reader.Bool("enabled", node.enabled);
  reader.Objects("children", [&](AssetReader& child, std::size_t) {
    // The child is read in place. The reference stays valid because the recursion adds to that
    // child's own list, not to this one.
    node.children.emplace_back();
    ReadNode(child, node.children.back(), depth + 1);
  });
}

std::unique_ptr<VisualElement> NewElement(const DocumentNode& node) {
  if (node.kind != ElementKind::ScrollView) return std::make_unique<VisualElement>(node.kind, node.name);
  auto view = std::make_unique<ScrollView>(node.name, node.scrollMode);
  view->SetVerticalScrollerVisibility(node.verticalScroller);
  view->SetHorizontalScrollerVisibility(node.horizontalScroller);
  return view;
}

std::unique_ptr<VisualElement> BuildNode(const DocumentNode& node) {
  auto e = NewElement(node);
  for (const std::string& cls : node.classes) e->AddToClassList(cls);
  e->SetText(node.text);
  e->SetPickingMode(node.picking);
  e->SetEnabled(node.enabled);
  for (const DocumentNode& child : node.children) e->Add(BuildNode(child));
  return e;
}

}  // namespace

std::unique_ptr<VisualElement> DocumentLayout::Build() const { return BuildNode(root); }

void ReadAsset(AssetReader& reader, DocumentLayout& layout) { ReadNode(reader, layout.root, 1); }

}  // namespace engine
