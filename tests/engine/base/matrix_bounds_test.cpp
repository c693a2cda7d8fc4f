/*
 * Pins the geometric conventions that matrices, bounds, planes and rays must share: left-handed
 * axes with y up, view depth along +z, and touching faces that count as contact. Expected values
 * are worked out by hand or taken from a second route, such as a Transform against its matrix. A
 * flipped sign or swapped multiplication order therefore shows up as a wrong coordinate.
 */
#include "engine/base/matrix.h"

#include <gtest/gtest.h>

#include "engine/base/bounds.h"
#include "engine/base/plane.h"
#include "engine/base/ray.h"
#include "engine/scene/transform_space.h"
#include "tests/support/geometry_expect.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::ExpectNear;

TEST(MatrixTest, WorldIsLeftHandedWithYUp) {
  ExpectNear(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
  // Positive yaw turns +z toward +x (clockwise from above); positive pitch looks down.
  ExpectNear(Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0)).MultiplyVector(Vector3::forward()), Vector3::right());
  EXPECT_LT(Matrix4x4::Rotate(Quaternion::Euler(30, 0, 0)).MultiplyVector(Vector3::forward()).y, 0.0f);
}

// Both levels rotate and scale unevenly, so the child's chain contains shear that a single
// position, rotation and scale cannot express. The matrix has to be the product of the levels.
TEST(MatrixTest, ChainMatrixAgreesWithTransformAndInverts) {
  kemu::test::TestWorld w;
  GameObject* parent = w.engine().CreateObject("parent");
  parent->transform().SetLocalPosition({3, -2, 5});
  parent->transform().SetLocalRotation(Quaternion::Euler(20, 70, -15));
  parent->transform().SetLocalScale({2, 0.5f, 3});
  GameObject* child = w.engine().CreateObject("child", &parent->transform());
  child->transform().SetLocalPosition({1, 4, -2});
  child->transform().SetLocalRotation(Quaternion::Euler(-40, 10, 5));
  child->transform().SetLocalScale({1.5f, 1, 0.25f});

  const Matrix4x4 m = LocalToWorldMatrix(child->transform());
  const Matrix4x4 inv = WorldToLocalMatrix(child->transform());
  for (Vector3 p : {Vector3{0, 0, 0}, Vector3{1, 2, 3}, Vector3{-4, 0.5f, 7}}) {
    SCOPED_TRACE(::testing::Message() << p.x << "," << p.y << "," << p.z);
    ExpectNear(m.MultiplyPoint3x4(p), child->transform().TransformPoint(p), 1e-3f);
    ExpectNear(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-3f);
  }
  const Matrix4x4 id = m * inv;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(id.m(r, c), r == c ? 1.0f : 0.0f, 1e-4f);
  // A scale of 0 on y flattens space and has no inverse; the zero matrix is the answer for that
  // case.
  EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::zero());
}

TEST(MatrixTest, PerspectiveMapsNearAndFarToTheDepthRange) {
  // Vertical field of view 60 degrees, width twice the height, near 0.5, far 100. Depth maps to -1
  // at near and +1 at far.
  const Matrix4x4 p = Matrix4x4::Perspective(60, 2.0f, 0.5f, 100);
  EXPECT_NEAR(p.MultiplyPoint({0, 0, 0.5f}).z, -1.0f, 1e-5f);
  EXPECT_NEAR(p.MultiplyPoint({0, 0, 100}).z, 1.0f, 1e-4f);
  // A point on the top edge of the view at depth 10 lands on y = +1.
  const float top = 10 * std::tan(30 * kDeg2Rad);
  EXPECT_NEAR(p.MultiplyPoint({0, top, 10}).y, 1.0f, 1e-5f);
  // The aspect of 2 puts the right edge at twice the top's height, about 11.55 against 5.77 at
  // depth 10.
  EXPECT_NEAR(p.MultiplyPoint({2 * top, 0, 10}).x, 1.0f, 1e-5f);
  // w carries the view depth, which the perspective divide uses; it is positive in front because
  // the view looks along +z.
  EXPECT_NEAR((p * Vector4{1, 2, 10, 1}).w, 10.0f, 1e-5f);
}

TEST(BoundsTest, GrowsTestsAndClampsInclusively) {
  Bounds b = Bounds::FromMinMax({0, 0, 0}, {1, 1, 1});
  b.Encapsulate(Vector3{3, -1, 0.5f});
  ExpectNear(b.min(), {0, -1, 0});
  ExpectNear(b.max(), {3, 1, 1});
  EXPECT_TRUE(b.Contains({3, 1, 1}));  // faces count as inside
  EXPECT_FALSE(b.Contains({3.01f, 0, 0.5f}));
  // The boxes share only the corner (3, 1, 1), and that is enough to intersect.
  EXPECT_TRUE(b.Intersects(Bounds::FromMinMax({3, 1, 1}, {4, 4, 4})));
  EXPECT_FALSE(b.Intersects(Bounds::FromMinMax({3.1f, 0, 0}, {4, 1, 1})));
  ExpectNear(b.ClosestPoint({5, 0, 0.5f}), {3, 0, 0.5f});
  ExpectNear(b.ClosestPoint({1, 0, 0.5f}), {1, 0, 0.5f});
  // The point is 2 past the box on x and 2 on y, and within it on z: 4 + 4 = 8.
  EXPECT_NEAR(b.SqrDistance({5, 3, 0.5f}), 8.0f, 1e-5f);
  ExpectNear(Bounds({1, 2, 3}, {4, 6, 8}).extents, {2, 3, 4});
}

TEST(BoundsTest, IntersectRayGivesEntryDistance) {
  // Centre and full size, so the box spans z from 9 to 11 and x from -1 to 1. A ray from the
  // origin enters at 9, while one at x = 2 passes by.
  const Bounds b({0, 0, 10}, {2, 2, 2});
  struct Case {
    const char* what;
    Ray ray;
    bool hit;
    float distance;
  } cases[] = {
      {"straight on", Ray({0, 0, 0}, {0, 0, 1}), true, 9},
      {"from inside", Ray({0, 0, 10}, {0, 0, 1}), true, 0},
      {"box behind", Ray({0, 0, 0}, {0, 0, -1}), false, 0},
      {"passes beside", Ray({2, 0, 0}, {0, 0, 1}), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float d = -1;
    EXPECT_EQ(b.IntersectRay(c.ray, d), c.hit);
    // On a miss only the return value is checked, not the distance.
    if (c.hit) {
      EXPECT_NEAR(d, c.distance, 1e-5f);
    }
  }
}

TEST(PlaneTest, RaycastOnlyHitsInFront) {
  const Plane ground(Vector3::up(), Vector3{0, 2, 0});
  float enter = 0;
  EXPECT_TRUE(ground.Raycast(Ray({0, 12, 0}, {0, -1, 1}), enter));
  // The ray drops 10 units at 45 degrees, so the distance along it is 10 times the square root of
  // 2, not 10.
  EXPECT_NEAR(enter, 10 * std::sqrt(2.0f), 1e-4f);
  EXPECT_FALSE(ground.Raycast(Ray({0, 12, 0}, {0, 1, 0}), enter));
  // Pointing away from the plane still writes a distance, a negative one, while a parallel ray
  // writes exactly 0. The return value alone tells a hit.
  EXPECT_LT(enter, 0.0f);
  EXPECT_FALSE(ground.Raycast(Ray({0, 12, 0}, {1, 0, 0}), enter));
  EXPECT_EQ(enter, 0.0f);
  EXPECT_NEAR(ground.GetDistanceToPoint({5, -1, 5}), -3.0f, 1e-5f);
  // Three points clockwise seen from above give an upward normal.
  ExpectNear(Plane({0, 0, 0}, {0, 0, 1}, {1, 0, 0}).normal, Vector3::up());
}

}  // namespace
}  // namespace engine
