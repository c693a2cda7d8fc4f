#pragma once
// A half-line: an origin and a unit direction, distances in world units.

#include "engine/base/math.h"

namespace engine {

struct Ray {
  Vector3 origin{};
  Vector3 direction{0, 0, 1};  // always unit length (a zero direction becomes +z)

  constexpr Ray() = default;
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {
    if (direction.sqrMagnitude() == 0.0f) direction = Vector3::forward();
  }
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
