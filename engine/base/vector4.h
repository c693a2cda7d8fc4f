#pragma once
// Four-component vector: homogeneous points (clip space) and plane equations.

#include "engine/base/math.h"

namespace engine {

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vector4(Vector3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
  Vector3 xyz() const { return {x, y, z}; }
  bool operator==(const Vector4&) const = default;
};

}  // namespace engine
