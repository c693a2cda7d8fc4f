#pragma once
// A box in the object's local space, so it turns and stretches with the
// transform chain (an oriented box in world space).

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  Vector3 center{};       // local units
  Vector3 size{1, 1, 1};  // local units, full edge lengths

  Bounds localBox() const { return Bounds(center, size); }
  Bounds bounds() const override;
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) override;
  Vector3 ClosestPoint(Vector3 world) const override;
};

}  // namespace engine
