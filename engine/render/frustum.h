#pragma once
// The six planes that bound what a camera sees, normals pointing inwards,
// in the order left, right, bottom, top, near, far.

#include <array>

#include "engine/base/bounds.h"
#include "engine/base/matrix.h"
#include "engine/base/plane.h"

namespace engine {

class Camera;

using FrustumPlanes = std::array<Plane, 6>;

// Planes of the volume a world-to-clip matrix (projection * view) maps into the clip cube.
FrustumPlanes CalculateFrustumPlanes(const Matrix4x4& worldToClip);
FrustumPlanes CalculateFrustumPlanes(const Camera& camera);
// True when the box lies at least partly inside all planes (conservative near corners).
bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& box);

}  // namespace engine
