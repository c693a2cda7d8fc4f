/*
 * Delivers one click along the path from the tree to the target: down through the ancestors, at
 * the target, then back up. After the listeners, the deepest button-like element on the path has
 * its clicked event raised. The path holds raw pointers, so Run checks it again after each
 * listener and ends the delivery once an element has left the tree.
 */
#include "engine/ui/document/click_dispatch.h"

#include <algorithm>

namespace engine {
namespace {

bool IsButtonLike(ElementKind kind) {
  return kind == ElementKind::Button || kind == ElementKind::Toggle || kind == ElementKind::DropdownField ||
         kind == ElementKind::RadioButton;
}

}  // namespace

bool ClickDispatch::PathIntact(VisualElement& tree, const std::vector<VisualElement*>& path) {
  // Each element of the path is the parent of the next one: checking the
  // deepest is enough once each link still holds.
  const VisualElement* parent = &tree;
  for (const VisualElement* e : path) {
    const auto& kids = parent->children();
    // Only addresses are compared, because e may already be destroyed; it is read as a parent only
    // after it was found among the children.
    if (parent != e && std::none_of(kids.begin(), kids.end(), [&](const auto& c) { return c.get() == e; }))
      return false;
    parent = e;
  }
  return true;
}

bool ClickDispatch::Run(VisualElement& tree, const std::vector<VisualElement*>& path, VisualElement& e, Phase phase,
                        ClickEvent& event) {
  // A disabled element's listeners are skipped, but the click travels on.
  if (!e.enabledInHierarchy()) return true;
  event.currentTarget = &e;
  // Copied: a listener may register or unregister listeners while it runs.
  std::vector<VisualElement::Callback> callbacks = e.callbacks_;
  // At the target both sorts of listener run, trickle-down ones first; the stable partition keeps
  // the list's order within each sort.
  if (phase == Phase::AtTarget)
    std::stable_partition(callbacks.begin(), callbacks.end(),
                          [](const auto& c) { return c.phase == TrickleDown::TrickleDown; });
  for (const auto& c : callbacks) {
    const bool wanted = phase == Phase::AtTarget || (phase == Phase::TrickleDown) == (c.phase == TrickleDown::TrickleDown);
    if (!wanted) continue;
    c.fn(event);
    if (!PathIntact(tree, path)) return false;
  }
  return !event.propagationStopped;
}

void ClickDispatch::Deliver(VisualElement& tree, VisualElement& target, Vector2 panelPoint) {
  std::vector<VisualElement*> path;  // from below the tree down to the target
  for (VisualElement* e = &target; e && e != &tree; e = e->parent()) path.push_back(e);
  std::reverse(path.begin(), path.end());
  ClickEvent event{&target, nullptr, panelPoint};
  for (std::size_t i = 0; i + 1 < path.size(); ++i)
    if (!Run(tree, path, *path[i], Phase::TrickleDown, event)) return;
  if (!Run(tree, path, target, Phase::AtTarget, event)) return;
  for (std::size_t i = path.size() - 1; i-- > 0;)
    if (!Run(tree, path, *path[i], Phase::Bubble, event)) return;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    if (!IsButtonLike((*it)->kind())) continue;
    // A disabled button still ends the search, so an enclosing button is not clicked in its place.
    if ((*it)->enabledInHierarchy()) (*it)->clicked().Invoke();
    return;
  }
}

}  // namespace engine
