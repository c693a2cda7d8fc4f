/*
 * Answers ray and sphere queries by testing each candidate collider in turn. Candidates filters
 * the current engine's colliders by state, layer and trigger rule; RaycastAll gathers and sorts
 * their hits, and Raycast takes the first, so asking for one hit costs as much as asking for all.
 */
#include "engine/physics/physics.h"

#include <algorithm>

#include "engine/scene/engine.h"

namespace engine {

std::vector<Collider*> Physics::Candidates(int layerMask, QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  Engine* e = Engine::CurrentOrNull();
  if (!e) return out;
  for (Collider* c : e->FindObjectsOfType<Collider>()) {
    if (!c->isActiveAndEnabled() || !LayerMask::Includes(layerMask, c->layer())) continue;
    if (c->isTrigger && triggers == QueryTriggerInteraction::Ignore) continue;
    out.push_back(c);
  }
  return out;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> hits;
  if (!(maxDistance >= 0.0f)) return hits;  // negative or NaN reach sees nothing
  for (Collider* c : Candidates(layerMask, triggers)) {
    RaycastHit h;
    if (c->Raycast(ray, maxDistance, h)) hits.push_back(h);
  }
  // Stable, so hits at equal distance stay in candidate order, and that order decides which one
  // Raycast returns.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  const auto hits = RaycastAll(ray, maxDistance, layerMask, triggers);
  if (hits.empty()) return false;
  hit = hits.front();
  return true;
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  // Rejects NaN too. A zero radius still finds colliders that contain the centre, since their
  // closest point is the centre itself.
  if (!(radius >= 0.0f)) return out;
  for (Collider* c : Candidates(layerMask, triggers))
    if ((c->ClosestPoint(center) - center).sqrMagnitude() <= radius * radius) out.push_back(c);
  return out;
}

}  // namespace engine
