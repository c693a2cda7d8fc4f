#pragma once
// A sphere around a local centre. It stays round under uneven scale: its
// world radius is radius times the largest axis of the lossy scale.

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  Vector3 center{};     // local units
  float radius = 0.5f;  // local units

  Vector3 worldCenter() const;
  float worldRadius() const;
  Bounds bounds() const override;
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) override;
  Vector3 ClosestPoint(Vector3 world) const override;
};

}  // namespace engine
