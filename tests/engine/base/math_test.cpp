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

float YawOf(Quaternion q) { return Vector3::SignedAngle(Vector3::forward(), q * Vector3::forward(), Vector3::up()); }

TEST(MathTest, UnclampedSlerpGoesOnAlongTheSameArcAndSlerpClamps) {
  // A wide and a narrow turn (the narrow one blends the short way by lerp).
  struct Case {
    float yaw, t, expected, clamped;
  };
  for (const Case c : {Case{40, 1.5f, 60, 40}, Case{40, -0.5f, -20, 0}, Case{40, 0.25f, 10, 10}, Case{2, 2, 4, 2},
                       Case{2, -1, -2, 0}}) {
    SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " t " << c.t);
    const Quaternion a = Quaternion::Euler(0, 10, 0);
    const Quaternion b = a * Quaternion::Euler(0, c.yaw, 0);
    const Quaternion past = Quaternion::SlerpUnclamped(a, b, c.t);
    EXPECT_NEAR(YawOf(past) - 10, c.expected, 0.01f);
    // Still a turn about the vertical: the arc does not leave the plane.
    ExpectNear(past * Vector3::up(), Vector3::up());
    EXPECT_NEAR(YawOf(Quaternion::Slerp(a, b, c.t)) - 10, c.clamped, 0.01f);
  }
  // Angles add up along the arc: a to b, then b to the point past it.
  const Quaternion a = Quaternion::Euler(20, 0, 0), b = Quaternion::Euler(50, 30, 10);
  const Quaternion past = Quaternion::SlerpUnclamped(a, b, 1.5f);
  EXPECT_NEAR(Quaternion::Angle(a, past), 1.5f * Quaternion::Angle(a, b), 0.05f);
  EXPECT_NEAR(Quaternion::Angle(b, past), 0.5f * Quaternion::Angle(a, b), 0.05f);
}

}  // namespace
}  // namespace engine
