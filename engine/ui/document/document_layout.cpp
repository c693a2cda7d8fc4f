#include "engine/ui/document/document_layout.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace engine {
namespace {

constexpr std::array<std::pair<std::string_view, ElementKind>, 6> kKinds{{
    {"element", ElementKind::Element},
    {"label", ElementKind::Label},
    {"button", ElementKind::Button},
    {"toggle", ElementKind::Toggle},
    {"dropdown", ElementKind::DropdownField},
    {"radio", ElementKind::RadioButton},
}};

constexpr std::array<std::string_view, 7> kFields{"name", "kind", "classes", "text", "picking", "enabled", "children"};

bool ReadKind(AssetReader& reader, DocumentNode& node) {
  std::string kind;
  if (!reader.String("kind", kind) || !reader.Has("kind")) return reader.ok();
  for (const auto& [name, value] : kKinds)
    if (name == kind) {
      node.kind = value;
      return true;
    }
  return reader.Fail("kind", "unknown kind \"" + kind + "\" (element, label, button, toggle, dropdown, radio)");
}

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
      return reader.Fail(key, "unknown field (name, kind, classes, text, picking, enabled, children)");
  return true;
}

void ReadNode(AssetReader& reader, DocumentNode& node, int depth) {
  if (!RefuseUnknownFields(reader)) return;
  if (depth > kMaxLayoutDepth) {
    reader.Fail("", "elements nested deeper than " + std::to_string(kMaxLayoutDepth) + " levels");
    return;
  }
  reader.String("name", node.name);
  if (!ReadKind(reader, node) || !ReadPicking(reader, node)) return;
  reader.Strings("classes", node.classes);
  reader.String("text", node.text);
  reader.Bool("enabled", node.enabled);
  reader.Objects("children", [&](AssetReader& child, std::size_t) {
    node.children.emplace_back();
    ReadNode(child, node.children.back(), depth + 1);
  });
}

std::unique_ptr<VisualElement> BuildNode(const DocumentNode& node) {
  auto e = std::make_unique<VisualElement>(node.kind, node.name);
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
