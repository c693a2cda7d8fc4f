#include "engine/physics/collider_overlap.h"

#include <cmath>

#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/transform.h"
#include "engine/scene/transform_space.h"

namespace engine {
namespace {

// A box as its world centre and three half-edge vectors (a parallelepiped
// under a sheared chain of scales, which the same separating axes cover).
struct WorldBox {
  Vector3 center;
  Vector3 half[3];
};

WorldBox ToWorld(const BoxCollider& box) {
  const Matrix4x4 m = LocalToWorldMatrix(box.transform());
  const Vector3 h = box.size * 0.5f;
  return {m.MultiplyPoint3x4(box.center),
          {m.MultiplyVector({h.x, 0, 0}), m.MultiplyVector({0, h.y, 0}), m.MultiplyVector({0, 0, h.z})}};
}

float Reach(const WorldBox& b, Vector3 axis) {
  return std::fabs(Vector3::Dot(b.half[0], axis)) + std::fabs(Vector3::Dot(b.half[1], axis)) +
         std::fabs(Vector3::Dot(b.half[2], axis));
}

// Crossed as unit vectors, so how near parallel two edges are does not
// depend on the boxes' size.
Vector3 AxisAcross(Vector3 u, Vector3 v) { return Vector3::Cross(u.normalized(), v.normalized()); }

bool SeparatedAlong(const WorldBox& a, const WorldBox& b, Vector3 axis) {
  // Parallel edges (or a flat box's missing edge) give no axis of their own;
  // the face normals cover them.
  if (axis.sqrMagnitude() < 1e-8f) return false;
  const float gap = std::fabs(Vector3::Dot(b.center - a.center, axis));
  return gap > Reach(a, axis) + Reach(b, axis);
}

bool BoxesOverlap(const WorldBox& a, const WorldBox& b) {
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    if (SeparatedAlong(a, b, AxisAcross(a.half[j], a.half[k]))) return false;
    if (SeparatedAlong(a, b, AxisAcross(b.half[j], b.half[k]))) return false;
  }
  for (const Vector3& edgeA : a.half)
    for (const Vector3& edgeB : b.half)
      if (SeparatedAlong(a, b, AxisAcross(edgeA, edgeB))) return false;
  return true;
}

bool SphereTouches(const SphereCollider& sphere, const Collider& other) {
  const Vector3 c = sphere.worldCenter();
  const float r = sphere.worldRadius();
  return (other.ClosestPoint(c) - c).sqrMagnitude() <= r * r;
}

}  // namespace

bool CollidersOverlap(const Collider& a, const Collider& b) {
  const auto* sphereA = dynamic_cast<const SphereCollider*>(&a);
  const auto* sphereB = dynamic_cast<const SphereCollider*>(&b);
  if (sphereA && sphereB) {
    const float r = sphereA->worldRadius() + sphereB->worldRadius();
    return (sphereA->worldCenter() - sphereB->worldCenter()).sqrMagnitude() <= r * r;
  }
  const auto* boxA = dynamic_cast<const BoxCollider*>(&a);
  const auto* boxB = dynamic_cast<const BoxCollider*>(&b);
  if (sphereA && boxB) return SphereTouches(*sphereA, b);
  if (sphereB && boxA) return SphereTouches(*sphereB, a);
  if (boxA && boxB) return BoxesOverlap(ToWorld(*boxA), ToWorld(*boxB));
  return a.bounds().Intersects(b.bounds());
}

}  // namespace engine
