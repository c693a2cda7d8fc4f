#include "engine/base/math.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(MathTest, EulerFollowsTheWorldConventions) {
  // Positive pitch looks down, positive yaw turns clockwise seen from above.
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), {0, -1, 0});
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), {1, 0, 0});
  // Roll applies first, then pitch, then yaw.
  Quaternion q = Quaternion::Euler(30, 45, 60);
  Quaternion manual = Quaternion::AngleAxis(45, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                      Quaternion::AngleAxis(60, Vector3::forward());
  ExpectNear(q * Vector3{1, 2, 3}, manual * Vector3{1, 2, 3});
}

TEST(MathTest, EulerAnglesRoundTrip) {
  for (Vector3 e : {Vector3{10, 20, 30}, Vector3{45, 270, 0}, Vector3{350, 5, 120}}) {
    SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
    Quaternion q = Quaternion::Euler(e);
    Quaternion back = Quaternion::Euler(q.eulerAngles());
    ExpectNear(q * Vector3{1, 2, 3}, back * Vector3{1, 2, 3});
  }
}

TEST(MathTest, LookRotationPointsForwardAndKeepsUp) {
  Vector3 dir = Vector3{1, 0, 1}.normalized();
  Quaternion q = Quaternion::LookRotation(dir);
  ExpectNear(q * Vector3::forward(), dir);
  ExpectNear(q * Vector3::up(), Vector3::up());
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), dir, Vector3::up()), 45.0f, 1e-3f);
}

}  // namespace
}  // namespace engine
