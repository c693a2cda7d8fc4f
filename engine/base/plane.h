#pragma once
// An infinite plane: points p with Dot(normal, p) + distance = 0. The normal
// is unit length; the side it points to is the positive side.

#include "engine/base/math.h"
#include "engine/base/ray.h"

namespace engine {

struct Plane {
  Vector3 normal{0, 1, 0};
  float distance = 0;

  constexpr Plane() = default;
  Plane(Vector3 inNormal, Vector3 inPoint) : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}
  Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}
  // Through three points; clockwise as seen from the positive side.
  Plane(Vector3 a, Vector3 b, Vector3 c)
      : normal(Vector3::Cross(b - a, c - a).normalized()), distance(-Vector3::Dot(normal, a)) {}

  float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
  bool GetSide(Vector3 p) const { return GetDistanceToPoint(p) > 0.0f; }
  Vector3 ClosestPointOnPlane(Vector3 p) const { return p - normal * GetDistanceToPoint(p); }
  Plane flipped() const { return Plane{-normal, -distance}; }

  // Distance along the ray to the plane in `enter`. True only for a hit in
  // front of the origin; a parallel ray gives false with enter = 0, a plane
  // behind the origin false with a negative enter.
  bool Raycast(const Ray& ray, float& enter) const {
    const float along = Vector3::Dot(ray.direction, normal);
    const float offset = -Vector3::Dot(ray.origin, normal) - distance;
    if (std::fabs(along) < 1e-7f) {
      enter = 0.0f;
      return false;
    }
    enter = offset / along;
    return enter > 0.0f;
  }
};

}  // namespace engine
