/*
 * Builds pose and projection matrices, applies them to points and directions, and inverts them.
 * The builders start from an all-zero matrix and set just the elements that differ. Poses keep a
 * bottom row of 0, 0, 0, 1, so w stays 1, while Perspective puts camera z in w and needs the
 * divide in MultiplyPoint. Determinant and inverse share the 2x2 minors computed by one helper.
 */
#include "engine/base/matrix.h"

#include <cmath>

namespace engine {

Matrix4x4 Matrix4x4::identity() {
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i) r.e[i][i] = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
  // Rotating a vector by a quaternion assumes unit length; without this step a longer or shorter
  // one would distort the axes.
  const Quaternion q = rotation.normalized();
  // The first three columns are where the scaled x, y and z axes land after rotation, which is why
  // scale applies before rotation.
  const Vector3 cx = q * Vector3{scale.x, 0, 0};
  const Vector3 cy = q * Vector3{0, scale.y, 0};
  const Vector3 cz = q * Vector3{0, 0, scale.z};
  Matrix4x4 r;
  r.e[0][0] = cx.x;
  r.e[0][1] = cy.x;
  r.e[0][2] = cz.x;
  r.e[0][3] = position.x;
  r.e[1][0] = cx.y;
  r.e[1][1] = cy.y;
  r.e[1][2] = cz.y;
  r.e[1][3] = position.y;
  r.e[2][0] = cx.z;
  r.e[2][1] = cy.z;
  r.e[2][2] = cz.z;
  r.e[2][3] = position.z;
  r.e[3][3] = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
  // Cotangent of half the vertical field of view: 90 degrees gives 1, so a point at height y = z
  // lands on the top edge.
  const float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
  const float depth = farPlane - nearPlane;
  Matrix4x4 r;
  r.e[0][0] = aspect != 0.0f ? f / aspect : f;
  r.e[1][1] = f;
  // With near 1 and far 3 these two elements are 2 and -3: z = 1 gives (2 - 3) / 1 = -1, and z = 3
  // gives (6 - 3) / 3 = 1. Equal planes would divide by zero, so depth then falls back to z / w =
  // 1.
  r.e[2][2] = depth != 0.0f ? (farPlane + nearPlane) / depth : 1.0f;
  r.e[2][3] = depth != 0.0f ? -2.0f * farPlane * nearPlane / depth : 0.0f;
  r.e[3][2] = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane) {
  // An empty extent yields 0 rather than infinity, which flattens that axis to 0. For left 0 and
  // right 10, w is 0.1, so x maps to 0.2x - 1, running from -1 to 1.
  auto inv = [](float d) { return d != 0.0f ? 1.0f / d : 0.0f; };
  const float w = inv(right - left), h = inv(top - bottom), d = inv(farPlane - nearPlane);
  Matrix4x4 r;
  r.e[0][0] = 2.0f * w;
  r.e[0][3] = -(right + left) * w;
  r.e[1][1] = 2.0f * h;
  r.e[1][3] = -(top + bottom) * h;
  r.e[2][2] = 2.0f * d;
  r.e[2][3] = -(farPlane + nearPlane) * d;
  r.e[3][3] = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& b) const {
  // The product is gathered in a separate matrix because b may be this same matrix.
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += e[i][k] * b.e[k][j];
      r.e[i][j] = s;
    }
  return r;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
  const float in[4] = {v.x, v.y, v.z, v.w};
  float out[4];
  for (int i = 0; i < 4; ++i) out[i] = e[i][0] * in[0] + e[i][1] * in[1] + e[i][2] * in[2] + e[i][3] * in[3];
  return {out[0], out[1], out[2], out[3]};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  const Vector4 r = *this * Vector4{p, 1.0f};
  if (r.w == 0.0f) return r.xyz();
  return r.xyz() / r.w;
}

// Agrees with MultiplyPoint when the bottom row is 0, 0, 0, 1, and saves the divide. With a
// Perspective matrix it returns the undivided clip coordinates.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {e[0][0] * p.x + e[0][1] * p.y + e[0][2] * p.z + e[0][3],
          e[1][0] * p.x + e[1][1] * p.y + e[1][2] * p.z + e[1][3],
          e[2][0] * p.x + e[2][1] * p.y + e[2][2] * p.z + e[2][3]};
}

// Scale still applies, so a unit direction may come back with another length. Under uneven scale a
// surface normal does not stay perpendicular to its surface this way.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {e[0][0] * v.x + e[0][1] * v.y + e[0][2] * v.z, e[1][0] * v.x + e[1][1] * v.y + e[1][2] * v.z,
          e[2][0] * v.x + e[2][1] * v.y + e[2][2] * v.z};
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.e[i][j] = e[j][i];
  return r;
}

namespace {

// Cofactor expansion over the 2x2 minors of the top and bottom row pairs.
struct Minors {
  // s holds the minors of rows 0 and 1, c those of rows 2 and 3, both indexed by column pair in
  // the order 01, 02, 03, 12, 13, 23. Pairs that together cover all four columns therefore have
  // indices adding up to 5.
  float s[6], c[6];
  explicit Minors(const float (&a)[4][4]) {
    s[0] = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    s[1] = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    s[2] = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    s[3] = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    s[4] = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    s[5] = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    c[5] = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    c[4] = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    c[3] = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    c[2] = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    c[1] = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    c[0] = a[2][0] * a[3][1] - a[3][0] * a[2][1];
  }
  // Each top minor meets the bottom minor of the other two columns. For an unrotated scale of 2,
  // 3, 4 only s[0] * c[5] = 6 * 4 is left, giving 24.
  float det() const { return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0]; }
};

}  // namespace

float Matrix4x4::determinant() const { return Minors(e).det(); }

bool Matrix4x4::TryInverse(Matrix4x4& out) const {
  const Minors mi(e);
  const float det = mi.det();
  // The limit is absolute, so very small scales count as singular too: a uniform scale of 1e-7 has
  // determinant 1e-21. On false, out is left untouched.
  if (std::fabs(det) < 1e-20f) return false;
  const float k = 1.0f / det;
  const auto& a = e;
  const float* s = mi.s;
  const float* c = mi.c;
  // Filled apart from out, since out may be this matrix and a still reads from it.
  Matrix4x4 b;
  // Transposed cofactors over the determinant: columns 0 and 1 use the bottom minors c, columns 2
  // and 3 the top minors s. For the scale 2, 3, 4 this element is 3 * 4 / 24 = 0.5, the reciprocal
  // of 2.
  b.e[0][0] = (a[1][1] * c[5] - a[1][2] * c[4] + a[1][3] * c[3]) * k;
  b.e[0][1] = (-a[0][1] * c[5] + a[0][2] * c[4] - a[0][3] * c[3]) * k;
  b.e[0][2] = (a[3][1] * s[5] - a[3][2] * s[4] + a[3][3] * s[3]) * k;
  b.e[0][3] = (-a[2][1] * s[5] + a[2][2] * s[4] - a[2][3] * s[3]) * k;
  b.e[1][0] = (-a[1][0] * c[5] + a[1][2] * c[2] - a[1][3] * c[1]) * k;
  b.e[1][1] = (a[0][0] * c[5] - a[0][2] * c[2] + a[0][3] * c[1]) * k;
  b.e[1][2] = (-a[3][0] * s[5] + a[3][2] * s[2] - a[3][3] * s[1]) * k;
  b.e[1][3] = (a[2][0] * s[5] - a[2][2] * s[2] + a[2][3] * s[1]) * k;
  b.e[2][0] = (a[1][0] * c[4] - a[1][1] * c[2] + a[1][3] * c[0]) * k;
  b.e[2][1] = (-a[0][0] * c[4] + a[0][1] * c[2] - a[0][3] * c[0]) * k;
  b.e[2][2] = (a[3][0] * s[4] - a[3][1] * s[2] + a[3][3] * s[0]) * k;
  b.e[2][3] = (-a[2][0] * s[4] + a[2][1] * s[2] - a[2][3] * s[0]) * k;
  b.e[3][0] = (-a[1][0] * c[3] + a[1][1] * c[1] - a[1][2] * c[0]) * k;
  b.e[3][1] = (a[0][0] * c[3] - a[0][1] * c[1] + a[0][2] * c[0]) * k;
  b.e[3][2] = (-a[3][0] * s[3] + a[3][1] * s[1] - a[3][2] * s[0]) * k;
  b.e[3][3] = (a[2][0] * s[3] - a[2][1] * s[1] + a[2][2] * s[0]) * k;
  out = b;
  return true;
}

Matrix4x4 Matrix4x4::inverse() const {
  Matrix4x4 r;
  // A zero result sends every point to the origin without any error, so callers that must notice
  // failure use TryInverse.
  return TryInverse(r) ? r : zero();
}

}  // namespace engine
