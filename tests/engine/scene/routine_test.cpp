/*
 * Checks how coroutine routines started on a component suspend, resume and end, by driving a test
 * world frame by frame. Each test starts a routine, which runs at once up to its first wait, then
 * steps the world and reads what the routine wrote through pointers to the test's locals. The
 * routine bodies are lambdas without captures: a coroutine frame copies its parameters, but
 * captures stay in the lambda object, often a temporary that is gone before the first resume.
 * Anything a body needs must therefore come in as an argument.
 */
#include "engine/scene/routine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/scene/engine.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;

struct Host : Component {};

struct RoutineTest : ::testing::Test {
  TestWorld w;
  // Declared after w because members are initialised in declaration order and the host is created
  // inside that world.
  Host* host = w.engine().CreateObject("host")->AddComponent<Host>();
};

TEST_F(RoutineTest, StartRunsToFirstWait) {
  int step = 0;
  host->StartRoutine([](int* s) -> Routine {
    *s = 1;
    co_await NextFrame();
    *s = 2;
  }(&step));
  EXPECT_EQ(step, 1);
  w.Step();
  EXPECT_EQ(step, 2);
}

TEST_F(RoutineTest, GameSecondsMustAndMustNot) {
  // Like a timer: 0.5 s of game time passes after 4 frames of 0.125 s, not after 3.
  bool done = false;
  // The steps are exact in binary, so the sum is 0.375 after three frames and exactly 0.5 after
  // the fourth; a step such as 0.1 would bring rounding into the boundary.
  host->StartRoutine([](bool* d) -> Routine {
    co_await WaitSeconds{0.5};
    *d = true;
  }(&done));
  w.StepFrames(3, 0.125);
  EXPECT_FALSE(done);
  w.Step(0.125);
  EXPECT_TRUE(done);
}

TEST_F(RoutineTest, UnscaledSecondsIgnoreTheGameDeltaCap) {
  bool done = false;
  host->StartRoutine([](bool* d) -> Routine {
    co_await WaitUnscaled{1.0};
    *d = true;
  }(&done));
  w.Step(0.9);
  EXPECT_FALSE(done);
  w.Step(0.2);  // game time advanced only 0.9 + 0.2, but unscaled 1.1
  EXPECT_TRUE(done);
}

TEST_F(RoutineTest, ConditionIsCheckedEachFrameFromTheNext) {
  bool flag = true;  // already true: still waits for the next frame
  int resumed = 0;
  host->StartRoutine([](bool* f, int* r) -> Routine {
    co_await WaitUntil{[f] { return *f; }};
    ++*r;
  }(&flag, &resumed));
  EXPECT_EQ(resumed, 0);
  w.Step();
  EXPECT_EQ(resumed, 1);
}

TEST_F(RoutineTest, AsyncOperationWait) {
  auto op = std::make_shared<AsyncOperation>();
  bool done = false;
  // The operation is taken by value, so the suspended routine shares ownership of it with the
  // test.
  host->StartRoutine([](std::shared_ptr<AsyncOperation> o, bool* d) -> Routine {
    co_await o;
    *d = true;
  }(op, &done));
  w.StepFrames(3);
  EXPECT_FALSE(done);
  op->MarkDone();
  w.Step();
  EXPECT_TRUE(done);
}

Routine Child(std::vector<int>* log, int frames) {
  log->push_back(10);
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  log->push_back(11);
}

TEST_F(RoutineTest, ParentResumesInTheFrameTheChildEnds) {
  std::vector<int> log;
  std::int64_t resumedAt = 0;
  host->StartRoutine([](std::vector<int>* l, std::int64_t* at) -> Routine {
    l->push_back(1);
    co_await Child(l, 2);
    *at = Time::frameCount();
    l->push_back(2);
    co_await Child(l, 0);  // ends at once: no wait
    l->push_back(3);
  }(&log, &resumedAt));
  EXPECT_EQ(log, (std::vector<int>{1, 10}));
  // The first step resumes the child into its second wait. The second ends it, and in that same
  // frame 2 the parent goes on, runs Child(l, 0) straight through and pushes 3.
  w.Step();
  w.Step();
  EXPECT_EQ(resumedAt, 2);
  EXPECT_EQ(log, (std::vector<int>{1, 10, 11, 2, 10, 11, 3}));
}

TEST_F(RoutineTest, DestroyingTheOwnerStopsRoutinesAndChildren) {
  int parentTicks = 0, childTicks = 0;
  auto child = [](int* t) -> Routine {
    for (;;) {
      ++*t;
      co_await NextFrame();
    }
  };
  host->StartRoutine([](int* pt, int* ct, decltype(child) mk) -> Routine {
    ++*pt;
    co_await mk(ct);
    ++*pt;
  }(&parentTicks, &childTicks, child));
  w.Step();
  EXPECT_EQ(childTicks, 2);
  w.engine().Destroy(&host->gameObject());
  w.Step();
  w.StepFrames(3);
  EXPECT_EQ(parentTicks, 1);
  // The tick count was 2 before Destroy; the bound leaves room for one more tick in the frame of
  // the destruction, but not for the three frames after it.
  EXPECT_LE(childTicks, 3);
  EXPECT_EQ(w.engine().routines().count(), 0u);
}

TEST_F(RoutineTest, StoppingAParentStopsTheChainItWaitsOn) {
  int childTicks = 0, grandchildTicks = 0;
  bool parentResumed = false;
  auto forever = [](int* t) -> Routine {
    for (;;) {
      ++*t;
      co_await NextFrame();
    }
  };
  auto child = [](int* t, int* gt, decltype(forever) mk) -> Routine {
    ++*t;
    co_await mk(gt);
  };
  RoutineHandle parent =
      host->StartRoutine([](int* t, int* gt, bool* resumed, decltype(child) mkChild, decltype(forever) mk) -> Routine {
        co_await mkChild(t, gt, mk);
        *resumed = true;
      }(&childTicks, &grandchildTicks, &parentResumed, child, forever));
  w.StepFrames(2);
  // Parent, child and grandchild each count as a routine of their own while the two upper ones are
  // waiting.
  ASSERT_EQ(w.engine().routines().count(), 3u);
  const int ticksBefore = grandchildTicks;
  parent.Stop();
  EXPECT_FALSE(parent.IsRunning());
  EXPECT_EQ(w.engine().routines().count(), 0u);
  w.StepFrames(3);
  EXPECT_EQ(grandchildTicks, ticksBefore);
  EXPECT_EQ(childTicks, 1);
  EXPECT_FALSE(parentResumed);
}

// Starts its routine from the chosen callback and notes the frames.
struct WaitProbe : Component {
  enum class From { Start, Update, LateUpdate };
  From from = From::Update;
  bool endOfFrame = false;
  std::int64_t startedAt = -1, resumedAt = -1;
  void Start() override { Maybe(From::Start); }
  void Update() override { Maybe(From::Update); }
  void LateUpdate() override { Maybe(From::LateUpdate); }
  void Maybe(From now) {
    // Update and LateUpdate come round each frame; the startedAt test lets the probe start one
    // routine in its life.
    if (now != from || startedAt >= 0) return;
    startedAt = Time::frameCount();
    StartRoutine([](WaitProbe* self) -> Routine {
      if (self->endOfFrame)
        co_await EndOfFrame();
      else
        co_await NextFrame();
      self->resumedAt = Time::frameCount();
    }(this));
  }
};

TEST_F(RoutineTest, FrameWaitsResumeNextFrameEndOfFrameWaitsTheSameFrame) {
  using From = WaitProbe::From;
  struct Case {
    const char* name;
    From from;
    bool endOfFrame;
    int framesLater;
  };
  const Case cases[] = {
      {"next frame from Start", From::Start, false, 1},
      {"next frame from Update", From::Update, false, 1},
      {"next frame from LateUpdate", From::LateUpdate, false, 1},
      {"end of frame from Start", From::Start, true, 0},
      {"end of frame from Update", From::Update, true, 0},
      {"end of frame from LateUpdate", From::LateUpdate, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* probe = w.engine().CreateObject(c.name)->AddComponent<WaitProbe>();
    // The fields are set after AddComponent, so this relies on Start not having run yet; the hooks
    // first run in the steps below.
    probe->from = c.from;
    probe->endOfFrame = c.endOfFrame;
    w.StepFrames(3);
    // Without this check a probe that never started would pass the same-frame cases, as both
    // fields would still be -1 and framesLater is 0.
    ASSERT_GE(probe->startedAt, 1);
    EXPECT_EQ(probe->resumedAt, probe->startedAt + c.framesLater);
  }
}

TEST_F(RoutineTest, StopFromInsideAndHandleState) {
  // The handle outlives the routine: it still answers IsRunning after the stop.
  RoutineHandle h = host->StartRoutine([](Host* self) -> Routine {
    co_await NextFrame();
    self->StopAllRoutines();  // stopping itself while it runs is deferred safely
    co_await NextFrame();
    ADD_FAILURE() << "resumed after being stopped";
  }(host));
  EXPECT_TRUE(h.IsRunning());
  w.StepFrames(3);
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutine) {
  LogCapture log;
  bool other = false;
  host->StartRoutine([]() -> Routine {
    co_await NextFrame();
    throw std::runtime_error("broken routine");
  }());
  host->StartRoutine([](bool* o) -> Routine {
    co_await NextFrame();
    co_await NextFrame();
    *o = true;
  }(&other));
  // The first routine throws in frame 1; the second has to survive that frame and wake again in
  // frame 2 to set its flag.
  w.StepFrames(2);
  EXPECT_TRUE(other);
  EXPECT_TRUE(log.contains("broken routine"));
}

}  // namespace
}  // namespace engine
