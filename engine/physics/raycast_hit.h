#pragma once
// One ray hit: valid while the collider lives (keep a Ref across frames).

#include "engine/base/math.h"

namespace engine {

class Collider;
class Transform;

struct RaycastHit {
  Collider* collider = nullptr;
  Vector3 point{};     // world position of the hit
  Vector3 normal{};    // unit world normal of the surface hit
  float distance = 0;  // world units from the ray's origin
  Transform* transform() const;
};

}  // namespace engine
