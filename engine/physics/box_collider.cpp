#include "engine/physics/box_collider.h"

#include "engine/scene/transform.h"
#include "engine/scene/transform_space.h"

namespace engine {

Bounds BoxCollider::bounds() const { return TransformBounds(transform(), localBox()); }

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) {
  // The ray's parameter survives the affine map to local space, so the local
  // slab crossing is already the world distance.
  const Matrix4x4 toLocal = WorldToLocalMatrix(transform());
  SlabCrossing c;
  if (!CrossSlabs(localBox(), toLocal.MultiplyPoint3x4(ray.origin), toLocal.MultiplyVector(ray.direction), c))
    return false;
  if (c.enterAxis < 0 || c.tEnter > maxDistance) return false;
  const Vector3 localDir = toLocal.MultiplyVector(ray.direction);
  const float along[3] = {localDir.x, localDir.y, localDir.z};
  Vector3 n{};
  const float outward = along[c.enterAxis] > 0 ? -1.0f : 1.0f;
  (c.enterAxis == 0 ? n.x : c.enterAxis == 1 ? n.y : n.z) = outward;
  // Normals go through the inverse transpose of the local-to-world map.
  hit.collider = this;
  hit.distance = c.tEnter;
  hit.point = ray.GetPoint(c.tEnter);
  hit.normal = toLocal.transpose().MultiplyVector(n).normalized();
  return true;
}

Vector3 BoxCollider::ClosestPoint(Vector3 world) const {
  const Vector3 local = transform().InverseTransformPoint(world);
  const Bounds box = localBox();
  if (box.Contains(local)) return world;
  return transform().TransformPoint(box.ClosestPoint(local));
}

}  // namespace engine
