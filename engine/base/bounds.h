#pragma once
// An axis-aligned box as centre and half extents. Edges count as inside for
// Contains and Intersects.

#include <array>

#include "engine/base/math.h"
#include "engine/base/ray.h"

namespace engine {

struct Bounds {
  Vector3 center{};
  Vector3 extents{};  // half the size, never negative once built by the factories

  constexpr Bounds() = default;
  // Note: the second argument is the full size, not the half extents.
  Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
  static Bounds FromCenterExtents(Vector3 c, Vector3 halfExtents);
  static Bounds FromMinMax(Vector3 min, Vector3 max);

  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetMinMax(Vector3 min, Vector3 max);
  // Grows the box to hold `p` (or `b`); the result never shrinks.
  void Encapsulate(Vector3 p);
  void Encapsulate(const Bounds& b);
  // Grows the size by `amount` on every axis (half of it on each side).
  void Expand(float amount);
  void Expand(Vector3 amount);

  bool Contains(Vector3 p) const;
  bool Intersects(const Bounds& b) const;
  // The point of the box nearest to `p`; `p` itself when inside.
  Vector3 ClosestPoint(Vector3 p) const;
  float SqrDistance(Vector3 p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }
  // Entry distance along the ray (0 when the origin is inside); false on a miss.
  bool IntersectRay(const Ray& ray, float& distance) const;

  // The eight corners, bit 0 of the index choosing max x, bit 1 max y, bit 2 max z.
  std::array<Vector3, 8> corners() const;

  bool operator==(const Bounds&) const = default;
};

// Box around the eight corners of `b`, each mapped by `f` (e.g. to world space).
template <typename MapPoint>
Bounds MapCorners(const Bounds& b, MapPoint f) {
  const auto c = b.corners();
  Bounds out = Bounds::FromMinMax(f(c[0]), f(c[0]));
  for (const Vector3& p : c) out.Encapsulate(f(p));
  return out;
}

// Where the line origin + t * dir (dir of any length) crosses a box: the
// parameter range inside it and the axis (0 x, 1 y, 2 z) of the entry face,
// -1 when the line starts inside. False when the line misses the box.
struct SlabCrossing {
  float tEnter = 0, tExit = 0;
  int enterAxis = -1;
};
bool CrossSlabs(const Bounds& box, Vector3 origin, Vector3 dir, SlabCrossing& out);

}  // namespace engine
