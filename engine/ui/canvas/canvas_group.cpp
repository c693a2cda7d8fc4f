/*
 * Folds the groups over an element into one alpha and two yes/no answers, walking from the element
 * itself up through its parent transforms.
 */
#include "engine/ui/canvas/canvas_group.h"

#include "engine/scene/game_object.h"

namespace engine {
namespace {

template <typename Fn>
void ForEachGroup(const GameObject& element, Fn&& fn) {
  for (const Transform* t = &element.transform(); t; t = t->parent()) {
    const auto* g = t->gameObject().GetComponent<CanvasGroup>();
    if (!g || !g->enabled()) continue;
    fn(*g);
    // The flagged group still counts; only those above it are skipped. With alpha 0.5 on the
    // element and a flagged 0.5 on its parent, the result is 0.25 whatever the grandparent holds.
    if (g->ignoreParentGroups) return;
  }
}

}  // namespace

float EffectiveGroupAlpha(const GameObject& element) {
  float a = 1.0f;
  ForEachGroup(element, [&](const CanvasGroup& g) { a *= g.alpha; });
  return a;
}

bool GroupsBlockRaycasts(const GameObject& element) {
  bool blocks = true;
  ForEachGroup(element, [&](const CanvasGroup& g) { blocks = blocks && g.blocksRaycasts; });
  return blocks;
}

bool GroupsInteractable(const GameObject& element) {
  bool ok = true;
  ForEachGroup(element, [&](const CanvasGroup& g) { ok = ok && g.interactable; });
  return ok;
}

}  // namespace engine
