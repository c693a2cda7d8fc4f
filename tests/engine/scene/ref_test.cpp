/*
 * Checks that a Ref follows the life of its target: it stays valid through Destroy until the end
 * of the frame, then reads as empty. The death tests cover reading through an empty Ref, both one
 * never set and one whose target was destroyed.
 */
#include "engine/scene/ref.h"

#include <gtest/gtest.h>

#include "engine/scene/game_object.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;

struct Lamp : Component {
  int watts = 60;
};

TEST(RefTest, ReadsEmptyOnceItsTargetIsDestroyed) {
  TestWorld w;
  GameObject* o = w.engine().CreateObject("Lamp");
  Ref<Lamp> lamp = o->AddComponent<Lamp>();
  // A handle to the base type made from the derived one; it must go empty together with it.
  const Ref<Component> asComponent = lamp;
  ASSERT_TRUE(lamp);
  EXPECT_EQ(lamp->watts, 60);
  EXPECT_EQ(&*lamp, lamp.get());
  w.engine().Destroy(o);
  EXPECT_TRUE(lamp) << "alive until the end of the frame";
  w.Step();
  EXPECT_FALSE(lamp);
  EXPECT_FALSE(asComponent);
  EXPECT_EQ(lamp.get(), nullptr);
}

TEST(RefTest, ATransformLivesAsLongAsItsObject) {
  TestWorld w;
  GameObject* o = w.engine().CreateObject("Poste");
  const Ref<Transform> t = &o->transform();
  EXPECT_EQ(t.get(), &o->transform());
  w.engine().Destroy(o);
  w.Step();
  EXPECT_FALSE(t);
}

// Reading through an empty handle is a programmer error: it stops with the
// type's name in every build, never by chance through a null pointer.
TEST(RefDeathTest, DereferencingAnEmptyRefStopsNamingTheType) {
  // This style runs the test binary afresh for each death statement, instead of continuing from a
  // plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Ref<Lamp> never;
  EXPECT_DEATH((void)never->watts, R"(\[Ref\] An empty Ref<engine::\(anonymous namespace\)::Lamp> was dereferenced)");
  EXPECT_DEATH((void)(*never).watts, "empty Ref<engine::.*Lamp>");
  // The world is built inside the statement, so it exists just in the process that dies.
  EXPECT_DEATH(
      {
        TestWorld w;
        GameObject* o = w.engine().CreateObject("Lamp");
        Ref<Lamp> gone = o->AddComponent<Lamp>();
        w.engine().DestroyImmediate(o);
        (void)gone->watts;
      },
      "empty Ref<engine::.*Lamp> was dereferenced: its target was never set or has been destroyed");
}

}  // namespace
}  // namespace engine
