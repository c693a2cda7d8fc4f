// Components queued for their first Start on an inactive object (a hidden
// marker, a closed panel) wait there frame after frame without costing a
// steady frame an allocation, and start once their object is shown.

#include <gtest/gtest.h>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "tests/frame/counting_allocator.h"
#include "tests/support/test_world.h"

namespace kemu::test {
namespace {

class Starter : public engine::Component {
 public:
  bool started = false;

 protected:
  void Start() override { started = true; }
};

TEST(SteadyFrameTest, ComponentsWaitingOnAHiddenObjectCostNoAllocation) {
  TestWorld w;
  engine::GameObject* hidden = w.engine().CreateObject("Oculto");
  for (int i = 0; i < 40; ++i) hidden->AddComponent<Starter>();
  hidden->SetActive(false);  // woken, not started
  w.StepFrames(2);

  AllocationCount count;
  w.StepFrames(10);
  count.Stop();
  EXPECT_EQ(count.allocations(), 0u) << count.Where();

  hidden->SetActive(true);
  w.Step();
  for (const Starter* s : hidden->GetComponents<Starter>()) EXPECT_TRUE(s->started);
}

}  // namespace
}  // namespace kemu::test
