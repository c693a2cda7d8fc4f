// Document style sheets: any text gives a sheet or an error naming the file
// and line, and a sheet read styles a small tree without breaking it.

#include <memory>

#include "engine/ui/document/style_resolver.h"
#include "engine/ui/document/style_sheet.h"
#include "engine/ui/document/visual_element.h"
#include "fuzz/fuzz_support.h"

namespace {

// root > (panel.a.b > Label#name.c, Button.d)
std::unique_ptr<engine::VisualElement> SmallTree() {
  auto root = std::make_unique<engine::VisualElement>(engine::ElementKind::Element, "root");
  // Add takes ownership and hands back a reference to the child, so the panel is filled in while
  // the root already owns it.
  auto& panel = root->Add(std::make_unique<engine::VisualElement>(engine::ElementKind::Element, "panel"));
  panel.AddToClassList("a");
  panel.AddToClassList("b");
  panel.Add(std::make_unique<engine::VisualElement>(engine::ElementKind::Label, "name")).AddToClassList("c");
  root->Add(std::make_unique<engine::VisualElement>(engine::ElementKind::Button, "button")).AddToClassList("d");
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto result = fuzzing::ParseAsAsset<engine::StyleSheet>("KeMuUI/fuzz_sheet.css", data, size);
  if (!result.ok()) {
    // The path passed in ends in .css, so finding ".css:" means the file name is there with a
    // colon straight after it, where the line follows.
    fuzzing::Require(result.error.find(".css:") != std::string::npos, "a sheet's error names its line");
    return 0;
  }
  for (const engine::StyleRule& rule : result.asset->rules) {
    fuzzing::Require(!rule.selectors.empty(), "a rule has a selector");
    // Combinators sit between parts: three parts need two combinators, and a lone part needs none.
    for (const engine::Selector& s : rule.selectors)
      fuzzing::Require(!s.parts.empty() && s.combinators.size() + 1 == s.parts.size(),
                       "a selector's parts are joined by combinators");
  }
  // A new tree for each input keeps styles computed from one sheet out of the next run. Only the
  // root's font size is checked afterwards; the children are there to give selectors something to
  // match.
  auto tree = SmallTree();
  engine::StyleResolver resolver;
  resolver.Resolve(*tree, {result.asset});
  fuzzing::Require(tree->computedStyle().fontSize >= 0, "a font size is never negative");
  return 0;
}
