#include "engine/render/frustum.h"

#include <cmath>

#include "engine/render/camera.h"

namespace engine {

namespace {

Plane FromRowSum(const Matrix4x4& m, int row, float sign) {
  const Vector4 w = m.GetRow(3), r = m.GetRow(row);
  const Vector3 n{w.x + sign * r.x, w.y + sign * r.y, w.z + sign * r.z};
  const float len = n.magnitude();
  if (len < 1e-12f) return Plane{};
  return Plane{n / len, (w.w + sign * r.w) / len};
}

}  // namespace

FrustumPlanes CalculateFrustumPlanes(const Matrix4x4& m) {
  // Each clip-space bound (-w <= x <= w, ...) is a plane in world space:
  // a sum or difference of the matrix's bottom row and another row.
  return {FromRowSum(m, 0, 1),  FromRowSum(m, 0, -1), FromRowSum(m, 1, 1),
          FromRowSum(m, 1, -1), FromRowSum(m, 2, 1),  FromRowSum(m, 2, -1)};
}

FrustumPlanes CalculateFrustumPlanes(const Camera& camera) {
  return CalculateFrustumPlanes(camera.projectionMatrix() * camera.worldToCameraMatrix());
}

bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& box) {
  for (const Plane& p : planes) {
    // The corner farthest along the normal; if even it is outside, all are.
    const Vector3 e = box.extents;
    const Vector3 far{box.center.x + std::copysign(e.x, p.normal.x), box.center.y + std::copysign(e.y, p.normal.y),
                      box.center.z + std::copysign(e.z, p.normal.z)};
    if (p.GetDistanceToPoint(far) < 0.0f) return false;
  }
  return true;
}

}  // namespace engine
