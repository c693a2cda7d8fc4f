// `--low-memory-at S`: the engine's low-memory notification comes once, in
// the first frame whose unscaled time reaches S, and never again.

#include "game/core/low_memory_rehearsal.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/log.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

TEST(LowMemoryRehearsalTest, TheNotificationComesOnceWhenTheTimeIsReached) {
  test::TestWorld world;
  engine::LogCapture log;
  std::vector<double> raisedAt;
  world.engine().lowMemory.Subscribe([&] { raisedAt.push_back(world.engine().times().unscaledTime); });
  InstallLowMemoryAt(world.engine(), 1.5);
  world.StepFor(1.25, 0.25);
  EXPECT_TRUE(raisedAt.empty()) << "not before its time";
  world.StepFor(5, 0.25);
  ASSERT_EQ(raisedAt.size(), 1u);
  EXPECT_EQ(raisedAt[0], 1.5);
  EXPECT_TRUE(log.contains("[App] Aviso de memoria baja del sistema a los 1.5 s (--low-memory-at)."));
}

}  // namespace
}  // namespace kemu
