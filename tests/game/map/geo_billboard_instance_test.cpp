/*
 * Follows a map billboard through placing, retracting and being placed again. Retraer starts a
 * shrink over unscaled time that ends by clearing the target and hiding the object, and PlaceAt
 * cancels it and restores the full size. The two flags, hasTarget and retrayendo, carry the state
 * between calls, and the tests count frames to look at them just before and just after the end.
 */
#include "game/map/geo_billboard_instance.h"

#include <gtest/gtest.h>

#include "engine/scene/engine.h"
#include "tests/support/geometry_expect.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using test::ExpectNear;

constexpr double kFrame = 1.0 / 60.0;  // 21 frames make the 0.35 s

struct GeoBillboardInstanceTest : ::testing::Test {
  test::TestWorld w;
  // Members are built in the order they are declared, so the world must come before the object and
  // the object before its component.
  engine::GameObject* object = w.engine().CreateObject("Billboard");
  GeoBillboardInstance* billboard = object->AddComponent<GeoBillboardInstance>();
  void SetUp() override {
    // A scale other than 1 separates going back to the object's own size from being reset to 1.
    object->transform().SetLocalScale({2, 2, 2});
    billboard->PlaceAt({10, 0.3f, -4});
    w.Step(kFrame);
  }
};

TEST_F(GeoBillboardInstanceTest, RetractsOverUnscaledTimeThenClearsAndHides) {
  EXPECT_TRUE(billboard->hasTarget);
  EXPECT_FALSE(billboard->retrayendo);
  ExpectNear(object->transform().position(), {10, 0.3f, -4});

  billboard->Retraer();
  w.StepFrames(10, kFrame);
  EXPECT_TRUE(billboard->hasTarget && billboard->retrayendo) << "both flags stay set while it retracts";
  // Ten of 21 frames are done, so the factor has fallen in a straight line from 1 to about 0.524.
  EXPECT_NEAR(billboard->factorRetraccion(), 1 - 10.0 / 21.0, 1e-4);
  EXPECT_LT(object->transform().localScale().x, 2.0f);
  // The count goes on from the first call: 10 + 10 frames leave it unfinished and the 21st ends
  // it. A restart here would still be retracting then.
  billboard->Retraer();  // already retracting: no new start
  w.StepFrames(10, kFrame);
  EXPECT_TRUE(billboard->retrayendo);
  EXPECT_TRUE(object->activeSelf());

  w.Step(kFrame);
  EXPECT_FALSE(billboard->hasTarget);
  EXPECT_FALSE(billboard->retrayendo);
  EXPECT_FALSE(object->activeSelf());
  EXPECT_FLOAT_EQ(billboard->factorRetraccion(), 1);
}

TEST_F(GeoBillboardInstanceTest, PlacingMidRetractionStandsAtFullSizeAtOnce) {
  billboard->retrayendo = true;  // as the spawner starts it, without Retraer
  w.StepFrames(15, kFrame);
  ASSERT_TRUE(billboard->retrayendo);
  billboard->PlaceAt({0, 0.3f, 0});
  EXPECT_TRUE(billboard->hasTarget);
  EXPECT_FALSE(billboard->retrayendo);
  ExpectNear(object->transform().localScale(), {2, 2, 2});
  // Six frames of the old retraction were left (21 - 15), so 30 is ample time for it to hide the
  // object if it were still running.
  w.StepFrames(30, kFrame);
  EXPECT_TRUE(object->activeSelf()) << "the old retraction is over";

  billboard->Retraer();
  w.StepFrames(21, kFrame);
  ASSERT_FALSE(object->activeSelf());
  billboard->Retraer();  // not placed: nothing
  EXPECT_FALSE(billboard->retrayendo);
  billboard->PlaceAt({1, 0.3f, 1});
  EXPECT_TRUE(object->activeSelf());
  ExpectNear(object->transform().localScale(), {2, 2, 2});
}

}  // namespace
}  // namespace kemu
