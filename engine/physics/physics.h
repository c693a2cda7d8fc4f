#pragma once
// Scene queries over the colliders of the current engine: every enabled
// collider on an active object whose layer is in the mask. Headless and
// immediate: results reflect the transforms as they are at the call.

#include <limits>
#include <vector>

#include "engine/base/ray.h"
#include "engine/physics/collider.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

enum class QueryTriggerInteraction { Collide, Ignore };

struct LayerMask {
  static constexpr int kIgnoreRaycastLayer = 2;
  static constexpr int kAllLayers = ~0;
  static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
  static constexpr int Of(int layer) { return layer >= 0 && layer < 32 ? (1 << layer) : 0; }
  static constexpr bool Includes(int mask, int layer) { return (mask & Of(layer)) != 0; }
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The nearest hit within maxDistance; false (hit untouched) when none.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = LayerMask::kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
  // Every hit within maxDistance, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            int layerMask = LayerMask::kDefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
  // Colliders whose shape comes within `radius` of `center` (touching counts).
  static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = LayerMask::kAllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
  static Vector3 ClosestPoint(const Collider& collider, Vector3 point) { return collider.ClosestPoint(point); }

  // The colliders a query with this mask and trigger rule considers.
  static std::vector<Collider*> Candidates(int layerMask, QueryTriggerInteraction triggers);
};

}  // namespace engine
