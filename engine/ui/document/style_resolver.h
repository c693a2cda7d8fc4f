#pragma once
// The cascade of a document: every element's computed style from the style
// sheets (matching selectors, the more specific first, then the later rule),
// what it inherits from its parent, and its inline style on top.

#include <memory>
#include <vector>

#include "engine/ui/document/style_sheet.h"

namespace engine {

class VisualElement;

class StyleResolver {
 public:
  // Resolves `root` and everything below it. The root inherits from
  // `inherited` (the defaults when null).
  void Resolve(VisualElement& root, const std::vector<std::shared_ptr<const StyleSheet>>& sheets,
               const ComputedStyle* inherited = nullptr);

  // Whether `selector` matches `element` where it stands in its tree.
  static bool Matches(const Selector& selector, const VisualElement& element);

 private:
  struct Match {
    int specificity;
    int sheet;
    int rule;
    const StyleRule* what;
  };
  void ResolveOne(VisualElement& element, const std::vector<std::shared_ptr<const StyleSheet>>& sheets,
                  const ComputedStyle* inherited);

  std::vector<Match> matches_;  // kept between calls, so a steady frame allocates nothing
};

}  // namespace engine
