/*
 * Checks the capped frame time and the routine that waits for smooth frames, by stepping a world
 * with chosen deltas and counting the frames until the routine ends.
 */
#include "game/core/kemu_frame_estable.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

// An empty component, needed because routines are started on one.
struct Host : engine::Component {};

struct KemuFrameEstableTest : ::testing::Test {
  test::TestWorld w;
  Host* host = nullptr;
  void SetUp() override { host = w.engine().CreateObject("host")->AddComponent<Host>(); }
  // Frames stepped (with the given deltas, repeating the last) until Esperar ends.
  int FramesUntilDone(std::vector<double> deltas, int maxFrames = 200) {
    auto handle = host->StartRoutine(KemuFrameEstable::Esperar());
    for (int i = 0; i < maxFrames; ++i) {
      // Tested before stepping, so i is the number of frames already run.
      if (!handle.IsRunning()) return i;
      w.Step(deltas[std::min<std::size_t>(i, deltas.size() - 1)]);
    }
    // The routine was still running at the limit; no real count is negative.
    return -1;
  }
};

TEST_F(KemuFrameEstableTest, DtIsTheUnscaledStepCappedAtAThirtieth) {
  w.Step(1.0 / 60.0);
  EXPECT_NEAR(KemuFrameEstable::Dt(), 1.0f / 60.0f, 1e-6f);
  w.Step(0.5);
  EXPECT_NEAR(KemuFrameEstable::Dt(), 1.0f / 30.0f, 1e-6f);
}

TEST_F(KemuFrameEstableTest, EsperarEndsAfterFourSmoothFramesInARow) {
  EXPECT_EQ(FramesUntilDone({0.016}), 4);
  EXPECT_EQ(FramesUntilDone({0.034}), 4) << "34 ms still counts as smooth";
  // Three smooth frames, the slow one, then four more: 3 + 1 + 4 = 8.
  EXPECT_EQ(FramesUntilDone({0.016, 0.016, 0.016, 0.05, 0.016}), 8) << "a slow frame restarts the count";
}

TEST_F(KemuFrameEstableTest, EsperarGivesUpAfterNineTenthsOfASecond) {
  // 0.1 s frames: 0.9 s have passed at the ninth.
  EXPECT_EQ(FramesUntilDone({0.1}), 9);
  // Two frames make 0.7 s; the third reaches 1.05 s and passes 0.9.
  EXPECT_EQ(FramesUntilDone({0.35}), 3);
}

}  // namespace
}  // namespace kemu
