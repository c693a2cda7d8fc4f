/*
 * Answers sphere queries in world space, working out the centre and radius from the transform at
 * each call, so a moved or rescaled object needs no refresh.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/transform.h"

namespace engine {

Vector3 SphereCollider::worldCenter() const { return transform().TransformPoint(center); }

float SphereCollider::worldRadius() const {
  const Vector3 s = transform().lossyScale();
  // Absolute values keep mirrored scales positive: radius 0.5 under scale (1, -3, 2) gives 1.5.
  return std::fabs(radius) * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Bounds SphereCollider::bounds() const {
  const float r = worldRadius();
  return Bounds::FromCenterExtents(worldCenter(), {r, r, r});
}

bool SphereCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) {
  const Vector3 c = worldCenter();
  const float r = worldRadius();
  const Vector3 oc = ray.origin - c;
  const float cc = oc.sqrMagnitude() - r * r;
  if (cc <= 0.0f) return false;  // starts inside
  const float b = Vector3::Dot(oc, ray.direction);
  // Solves t * t + 2 * b * t + cc = 0, which needs a unit direction. From 5 units away, straight
  // at radius 1: b = -5, cc = 24, disc = 1, so t = 4.
  const float disc = b * b - cc;
  if (b > 0.0f || disc < 0.0f) return false;  // pointing away, or passing by
  const float t = -b - std::sqrt(disc);
  if (t > maxDistance) return false;
  hit.collider = this;
  hit.distance = t;
  hit.point = ray.GetPoint(t);
  hit.normal = (hit.point - c).normalized();
  return true;
}

Vector3 SphereCollider::ClosestPoint(Vector3 world) const {
  const Vector3 c = worldCenter();
  const float r = worldRadius();
  const Vector3 d = world - c;
  // Also catches a point at the centre, where d has no direction to normalize.
  if (d.sqrMagnitude() <= r * r) return world;
  return c + d.normalized() * r;
}

}  // namespace engine
