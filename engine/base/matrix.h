#pragma once
// 4x4 matrices for poses and projections. Points are column vectors (M * p),
// so A * B applies B first. Element (row, col) is read with m(row, col).

#include "engine/base/math.h"
#include "engine/base/vector4.h"

namespace engine {

struct Matrix4x4 {
  float e[4][4] = {};  // e[row][col]

  static Matrix4x4 identity();
  static Matrix4x4 zero() { return {}; }
  // Scale, then rotate, then translate.
  static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  static Matrix4x4 Translate(Vector3 v) { return TRS(v, Quaternion::identity(), Vector3::one()); }
  static Matrix4x4 Rotate(Quaternion q) { return TRS({}, q, Vector3::one()); }
  static Matrix4x4 Scale(Vector3 s) { return TRS({}, Quaternion::identity(), s); }
  // Clip space of a left-handed camera space (+z forward): w = camera z, and
  // normalised depth runs from -1 at `nearPlane` to +1 at `farPlane`.
  static Matrix4x4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane);

  float& m(int row, int col) { return e[row][col]; }
  float m(int row, int col) const { return e[row][col]; }
  Vector4 GetColumn(int c) const { return {e[0][c], e[1][c], e[2][c], e[3][c]}; }
  Vector4 GetRow(int r) const { return {e[r][0], e[r][1], e[r][2], e[r][3]}; }

  Matrix4x4 operator*(const Matrix4x4& b) const;
  Vector4 operator*(Vector4 v) const;
  bool operator==(const Matrix4x4&) const = default;

  // Full projective transform: divides by w (w of 0 leaves the point undivided).
  Vector3 MultiplyPoint(Vector3 p) const;
  // Affine transform: ignores the bottom row.
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  // Direction: ignores the translation.
  Vector3 MultiplyVector(Vector3 v) const;

  Matrix4x4 transpose() const;
  // The inverse, or the zero matrix when this one is singular (see TryInverse).
  Matrix4x4 inverse() const;
  bool TryInverse(Matrix4x4& out) const;
  float determinant() const;
};

}  // namespace engine
