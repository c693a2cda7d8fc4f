#pragma once
// Tolerant comparisons of vectors and boxes for geometry tests.

#include <gtest/gtest.h>

#include "engine/base/bounds.h"
#include "engine/base/math.h"

namespace kemu::test {

inline void ExpectNear(engine::Vector3 a, engine::Vector3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

inline void ExpectNear(const engine::Bounds& a, const engine::Bounds& b, float tol = 1e-4f) {
  ExpectNear(a.center, b.center, tol);
  ExpectNear(a.extents, b.extents, tol);
}

}  // namespace kemu::test
