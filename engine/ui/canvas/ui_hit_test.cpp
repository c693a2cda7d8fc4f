/*
 * Finds the graphics under a screen point and sends taps to controls. RaycastAll orders the
 * eligible canvases from the topmost down, walks each one's tree in drawing order and reads that
 * list backwards, so the first hit is the one drawn last. Tap and IsScreenPointOverUI both build
 * on its result, and the latter falls back to the hit providers when it is empty.
 */
#include "engine/ui/canvas/ui_hit_test.h"

#include <algorithm>

#include "engine/scene/engine.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/canvas_group.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/selectable.h"
#include "engine/ui/canvas/ui_hit_providers.h"

namespace engine {
namespace {

bool IsHit(const Graphic& g, Vector2 p) {
  if (!g.raycastTarget || !g.isActiveAndEnabled()) return false;
  return g.rectTransform() && GroupsBlockRaycasts(g.gameObject()) && g.RaycastScreenRect().Contains(p);
}

// Graphics below `t` in drawing order (parents before children, siblings in order).
void CollectDrawOrder(Transform& t, std::vector<Graphic*>& out) {
  // An inactive object takes its whole subtree out of the walk.
  if (!t.gameObject().activeSelf()) return;
  for (auto* g : t.gameObject().GetComponents<Graphic>()) out.push_back(g);
  for (Transform* c : t.children()) CollectDrawOrder(*c, out);
}

}  // namespace

std::vector<Graphic*> UIHitTest::RaycastAll(Engine& engine, Vector2 p) {
  std::vector<Canvas*> canvases;
  for (Canvas* c : engine.FindObjectsOfType<Canvas>())
    if (c->isActiveAndEnabled() && c->receivesPointerHits && c->isRootCanvas() && !c->isWorldSpace()) canvases.push_back(c);
  // With equal sorting orders, the canvas with the higher creation index comes first.
  std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder > b->sortingOrder;
    return a->creationIndex() > b->creationIndex();
  });
  std::vector<Graphic*> hits;
  for (Canvas* c : canvases) {
    std::vector<Graphic*> drawn;
    CollectDrawOrder(c->transform(), drawn);
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
      if (IsHit(**it, p)) hits.push_back(*it);
  }
  return hits;
}

bool UIHitTest::IsScreenPointOverUI(Engine& engine, Vector2 p) {
  return !RaycastAll(engine, p).empty() || UIHitProviders::AnyHit(engine, p);
}

bool UIHitTest::Tap(Engine& engine, Vector2 p) {
  auto hits = RaycastAll(engine, p);
  if (hits.empty()) return false;
  // Only the topmost hit is considered: when no Selectable is found from it, Tap returns false
  // without trying the hits beneath.
  Selectable* s = hits.front()->gameObject().GetComponentInParent<Selectable>();
  return s && s->OnPointerClick(p);
}

}  // namespace engine
