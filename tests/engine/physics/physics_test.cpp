/*
 * Checks raycasts, closest points and sphere overlaps against box and sphere colliders placed in a
 * small test world. Each test gets a fresh world from the fixture, sets up a few colliders and
 * compares the answers with distances worked out by hand. Transforms are changed between queries
 * without stepping the engine, so the queries have to see the current pose at once.
 */
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/engine.h"
#include "tests/support/geometry_expect.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::ExpectNear;

struct PhysicsTest : ::testing::Test {
  kemu::test::TestWorld w;
  // The size is in local units, before the transform's scale; euler holds degrees, and the
  // position is the centre of the box.
  BoxCollider* Box(const std::string& name, Vector3 pos, Vector3 size, Vector3 euler = {}) {
    GameObject* o = w.engine().CreateObject(name);
    o->transform().SetPosition(pos);
    o->transform().SetEulerAngles(euler);
    auto* b = o->AddComponent<BoxCollider>();
    b->size = size;
    return b;
  }
};

TEST_F(PhysicsTest, RaycastHitsTheNearestBoxAndStopsAtMaxDistance) {
  Box("far", {0, 0, 30}, {4, 4, 1});
  BoxCollider* nearBox = Box("near", {0, 0, 10}, {4, 4, 2});
  Box("beside", {10, 0, 5}, {1, 1, 1});
  const Ray ray({0, 0, 0}, {0, 0, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider, nearBox);
  EXPECT_EQ(hit.transform(), &nearBox->transform());
  // The near box is 2 deep around z = 10, so its front face lies at 9; the limit of 8.9 below
  // falls just short of it.
  EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
  ExpectNear(hit.point, {0, 0, 9});
  ExpectNear(hit.normal, {0, 0, -1});

  EXPECT_FALSE(Physics::Raycast(ray, hit, 8.9f));
  const auto all = Physics::RaycastAll(ray, 100);
  // "beside" covers x from 9.5 to 10.5 and is never on the ray.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].collider->name(), "far");                            // nearest first
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 10}, {0, 0, 1}), hit, 15));  // starts inside "near"; "far" is past reach
}

TEST_F(PhysicsTest, OrientedBoxesFollowRotationAndScale) {
  // A wall 20 wide and 1 deep, turned 90 degrees: it now runs along z and
  // blocks a ray along x at 4.5, no longer one along z.
  BoxCollider* wall = Box("wall", {5, 0, 0}, {20, 4, 1}, {0, 90, 0});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 8}, {1, 0, 0}), hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  ExpectNear(hit.normal, {-1, 0, 0}, 1e-3f);
  // The turned wall reaches from z = -10 to 10, so a ray along x at z = -20 passes beyond its end.
  EXPECT_FALSE(Physics::Raycast(Ray({5, 0, -20}, {1, 0, 0}), hit));

  // Scale stretches the box: local depth 1 scaled 3 along its own z (world x).
  wall->transform().SetLocalScale({1, 1, 3});
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 8}, {1, 0, 0}), hit));
  // The depth is now 3, half of it 1.5: the face moves from 4.5 to 5 - 1.5 = 3.5.
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
  ExpectNear(Physics::ClosestPoint(*wall, {0, 1, 8}), {3.5f, 1, 8}, 1e-3f);
  ExpectNear(Physics::ClosestPoint(*wall, {5, 1, 2}), {5, 1, 2});  // inside: the point itself
  ExpectNear(wall->bounds(), Bounds({5, 0, 0}, {3, 4, 20}), 1e-3f);

  // A box turned 45 degrees about y is hit on its slanted face.
  Box("diamond", {0, 0, -20}, {2, 2, 2}, {0, 45, 0});
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, -10}, {0, 0, -1}), hit));
  // The corner points at the ray, half a diagonal (about 1.414) from the centre, which is 10 away.
  // The ray meets the edge between two faces, so either may supply the normal and only the size of
  // its x is checked.
  EXPECT_NEAR(hit.distance, 10 - std::sqrt(2.0f), 1e-3f);
  EXPECT_NEAR(hit.normal.y, 0.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(hit.normal.x), std::sqrt(0.5f), 1e-3f);
}

TEST_F(PhysicsTest, QueriesSkipInactiveDisabledMaskedAndOptionallyTriggers) {
  BoxCollider* a = Box("a", {0, 0, 5}, {1, 1, 1});
  BoxCollider* b = Box("b", {0, 0, 10}, {1, 1, 1});
  BoxCollider* c = Box("c", {0, 0, 15}, {1, 1, 1});
  BoxCollider* d = Box("d", {0, 0, 20}, {1, 1, 1});
  // Each box is taken out in a different way, nearest first, so the box that is hit shows which of
  // them were skipped.
  a->gameObject().SetActive(false);
  b->SetEnabled(false);
  c->gameObject().SetLayer(LayerMask::kIgnoreRaycastLayer);
  d->isTrigger = true;
  const Ray ray({0, 0, 0}, {0, 0, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider, d);  // triggers count by default
  // Nothing is left: d is a trigger, and the layer of c is not in the default mask.
  EXPECT_FALSE(Physics::Raycast(ray, hit, Physics::kInfinity, LayerMask::kDefaultRaycastLayers,
                                QueryTriggerInteraction::Ignore));
  ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, LayerMask::Of(LayerMask::kIgnoreRaycastLayer)));
  EXPECT_EQ(hit.collider, c);
  EXPECT_FALSE(Physics::Raycast(ray, hit, -1.0f));
}

TEST_F(PhysicsTest, SpheresStayRoundUnderUnevenScale) {
  GameObject* o = w.engine().CreateObject("pin");
  o->transform().SetPosition({0, 0, 10});
  o->transform().SetLocalScale({1, 3, 2});
  auto* s = o->AddComponent<SphereCollider>();
  s->radius = 1;
  // The largest scale counts for all directions: 1 * max(1, 3, 2) = 3, which puts the front at 10
  // - 3 = 7.
  EXPECT_FLOAT_EQ(s->worldRadius(), 3.0f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
  EXPECT_NEAR(hit.distance, 7.0f, 1e-4f);
  ExpectNear(hit.normal, {0, 0, -1});
  ExpectNear(Physics::ClosestPoint(*s, {0, 10, 10}), {0, 3, 10});

  Box("box", {5, 0, 10}, {2, 2, 2});
  // The query lies wholly inside the pin, which still counts as overlap.
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 10}, 0.5f).size(), 1u);
  EXPECT_EQ(Physics::OverlapSphere({8, 0, 10}, 2.0f).size(), 1u);  // reaches only the box
  // Reaches x = 4, exactly the face of the box, and touching is enough.
  EXPECT_EQ(Physics::OverlapSphere({2, 0, 10}, 2.0f).size(), 2u);
  EXPECT_TRUE(Physics::OverlapSphere({2, 0, 10}, 2.0f, LayerMask::Of(5)).empty());
}

}  // namespace
}  // namespace engine
