#pragma once
// How one click travels through a document's tree (DocumentPanel::DispatchClick
// describes the order).

#include <vector>

#include "engine/base/math.h"
#include "engine/ui/document/visual_element.h"

namespace engine {

class ClickDispatch {
 public:
  static void Deliver(VisualElement& tree, VisualElement& target, Vector2 panelPoint);

 private:
  enum class Phase { TrickleDown, AtTarget, Bubble };
  // Runs the listeners of `e` for `phase`; false when the delivery must end
  // (propagation stopped, or the path left the tree).
  static bool Run(VisualElement& tree, const std::vector<VisualElement*>& path, VisualElement& e, Phase phase,
                  ClickEvent& event);
  static bool PathIntact(VisualElement& tree, const std::vector<VisualElement*>& path);
};

}  // namespace engine
