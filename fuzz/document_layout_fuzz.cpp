// Document layout files: any text gives a layout or an error naming the
// file, and a layout read builds a tree of as many elements as it holds.

#include <cstddef>

#include "engine/ui/document/document_layout.h"
#include "engine/ui/document/scroll_view.h"
#include "fuzz/fuzz_support.h"

namespace {

std::size_t CountNodes(const engine::DocumentNode& node) {
  std::size_t n = 1;
  for (const auto& child : node.children) n += CountNodes(child);
  return n;
}

// A scroll view's own parts (viewport, content container, scrollers) are not
// in the file: what the file puts inside it hangs from its content container.
std::size_t CountElements(const engine::VisualElement& e) {
  std::size_t n = 1;
  const auto* scroll = dynamic_cast<const engine::ScrollView*>(&e);
  const engine::VisualElement& holder = scroll ? scroll->contentContainer() : e;
  for (const auto& child : holder.children()) n += CountElements(*child);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto result = fuzzing::ParseAsAsset<engine::DocumentLayout>("KeMuUI/fuzz_layout.json", data, size);
  if (!result.ok()) return 0;
  const auto tree = result.asset->Build();
  fuzzing::Require(CountElements(*tree) == CountNodes(result.asset->root), "every element of the file is built");
  return 0;
}
