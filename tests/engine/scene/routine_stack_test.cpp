/*
 * Steps a RoutineStack by hand and checks when nested coroutines run, wait, fail and are
 * destroyed. Each Step runs the innermost routine until it waits; a child that ends hands control
 * back to its parent within the same Step. Coroutines write to a trace shared with the test, and
 * objects held in their frames add an entry on destruction, which makes the order of teardown
 * visible. The last test runs a stack beside the engine's own scheduler to show that neither
 * drives the other.
 */
#include "engine/scene/routine_stack.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using Trace = std::vector<std::string>;

// Records its name in the trace when the frame holding it is destroyed.
struct Farewell {
  Trace* trace;
  std::string name;
  Farewell(Trace* t, std::string n) : trace(t), name(std::move(n)) {}
  // A copy would add a second farewell to the trace when destroyed.
  Farewell(const Farewell&) = delete;
  Farewell& operator=(const Farewell&) = delete;
  ~Farewell() { trace->push_back("~" + name); }
};

Routine Leaf(Trace* t) {
  t->push_back("leaf");
  co_return;
}

Routine Middle(Trace* t) {
  t->push_back("middle 1");
  co_await Leaf(t);
  t->push_back("middle 2");
}

Routine Root(Trace* t) {
  t->push_back("root 1");
  co_await Middle(t);
  t->push_back("root 2");
  co_await NextFrame{};
  t->push_back("root 3");
}

TEST(RoutineStackTest, NestedChildrenRunAndReturnInTheSameStep) {
  Trace t;
  RoutineStack stack(Root(&t));
  EXPECT_TRUE(t.empty()) << "the root waits for the first Step";
  EXPECT_TRUE(stack.Step());
  EXPECT_EQ(t, (Trace{"root 1", "middle 1", "leaf", "middle 2", "root 2"}));
  // Leaf and Middle have finished and left the stack; the root remains, waiting for the next
  // frame.
  EXPECT_EQ(stack.depth(), 1u);
  EXPECT_FALSE(stack.Step());
  EXPECT_EQ(t.back(), "root 3");
  EXPECT_TRUE(stack.empty());
  EXPECT_FALSE(stack.Step()) << "an empty stack has nothing to run";
}

Routine WaitingChild(Trace* t, int frames) {
  for (int i = 0; i < frames; ++i) {
    t->push_back("child " + std::to_string(i));
    co_await NextFrame{};
  }
}

TEST(RoutineStackTest, ParentResumesInTheStepItsWaitingChildEnds) {
  Trace t;
  RoutineStack stack([](Trace* tr) -> Routine {
    co_await WaitingChild(tr, 2);
    tr->push_back("parent");
    co_await NextFrame{};
  }(&t));
  EXPECT_TRUE(stack.Step());
  // The parent and the child it waits for.
  EXPECT_EQ(stack.depth(), 2u);
  EXPECT_TRUE(stack.Step());
  EXPECT_EQ(t, (Trace{"child 0", "child 1"}));
  EXPECT_TRUE(stack.Step());
  EXPECT_EQ(t.back(), "parent") << "the child's end resumed its parent in the same Step";
  EXPECT_EQ(stack.depth(), 1u);
}

TEST(RoutineStackTest, ConditionWaitIsCheckedAtEachLaterStep) {
  bool open = true;  // already true: still holds only from the next Step
  int passed = 0;
  RoutineStack stack([](bool* o, int* p) -> Routine {
    co_await WaitUntil{[o] { return *o; }};
    ++*p;
    co_await WaitUntil{[o] { return *o; }};
    ++*p;
  }(&open, &passed));
  // Reaches the first wait without testing its condition, which is true already.
  stack.Step();
  EXPECT_EQ(passed, 0);
  open = false;
  stack.Step();
  EXPECT_EQ(passed, 0) << "the condition failed at this Step";
  open = true;
  stack.Step();
  // One and not two: the second wait begins in this Step, so its condition, though true, is not
  // tested until the next.
  EXPECT_EQ(passed, 1);
  open = false;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(stack.Step());
  EXPECT_EQ(passed, 1);
  open = true;
  EXPECT_FALSE(stack.Step());
  EXPECT_EQ(passed, 2);
}

Routine Thrower(Trace* t) {
  Farewell f(t, "thrower");
  co_await NextFrame{};
  throw std::runtime_error("broken step");
}

TEST(RoutineStackTest, ExceptionLeavesStepWithTheStackDestroyed) {
  kemu::test::TestWorld world;  // the scheduler's log would be this engine's
  LogCapture log;
  Trace t;
  RoutineStack stack([](Trace* tr) -> Routine {
    Farewell f(tr, "root");
    co_await Thrower(tr);
    tr->push_back("root after child");
  }(&t));
  EXPECT_TRUE(stack.Step());
  // Caught by hand so that the state of the stack can be checked inside the handler.
  try {
    stack.Step();
    ADD_FAILURE() << "the exception did not leave Step";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "broken step");
    EXPECT_TRUE(stack.empty()) << "destroyed before the exception reached the owner";
  }
  EXPECT_EQ(t, (Trace{"~thrower", "~root"})) << "the parent never resumed";
  EXPECT_TRUE(log.lines().empty()) << "the owner reports it, not the routine log";
  EXPECT_FALSE(stack.Step());
}

TEST(RoutineStackTest, DestroyingOrResettingMidwayDestroysInnermostFirst) {
  // The tag is taken by value, so each coroutine frame owns its text while suspended.
  auto nested = [](Trace* tr, std::string tag) -> Routine {
    Farewell f(tr, tag + " root");
    co_await [](Trace* tr2, std::string tag2) -> Routine {
      Farewell g(tr2, tag2 + " child");
      // Never true, so both frames stay suspended until the stack destroys them.
      co_await WaitUntil{[] { return false; }};
    }(tr, tag);
  };
  Trace t;
  {
    RoutineStack stack(nested(&t, "a"));
    stack.Step();
    EXPECT_EQ(stack.depth(), 2u);
    stack.Reset(nested(&t, "b"));
    EXPECT_EQ(t, (Trace{"~a child", "~a root"}));
    // The new root counts from the moment it is set, before it has run.
    EXPECT_EQ(stack.depth(), 1u);
    // Needed for the "~b" entries: until a routine has run, its Farewell objects do not exist.
    stack.Step();
  }
  EXPECT_EQ(t, (Trace{"~a child", "~a root", "~b child", "~b root"}));
}

TEST(RoutineStackTest, StackRoutinesLeaveTheSchedulerAlone) {
  kemu::test::TestWorld world;
  struct Host : Component {};
  auto* host = world.engine().CreateObject("host")->AddComponent<Host>();
  int scheduled = 0;
  host->StartRoutine([](int* s) -> Routine {
    co_await NextFrame{};
    ++*s;
  }(&scheduled));
  Trace t;
  RoutineStack stack(Root(&t));
  stack.Step();
  // The one counted is the host's routine.
  EXPECT_EQ(world.engine().routines().count(), 1u) << "children of the stack were not registered";
  world.Step();
  EXPECT_EQ(scheduled, 1);
  // Five entries come from the single Step of the stack; "root 3" would be the sixth.
  EXPECT_EQ(t.size(), 5u) << "frames of the engine do not step the stack";
}

}  // namespace
}  // namespace engine
