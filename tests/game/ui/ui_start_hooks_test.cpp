/*
 * Tests two UI objects that put themselves into an engine from start hooks. The fixture registers
 * both hooks and two scenes, then boots, so the instances already exist when a test body begins.
 * Each test then calls a hook again by hand and changes scene, checking by pointer and by count
 * what was kept or replaced. The last test skips the fixture and calls the hooks directly, to
 * control when one engine ends and the next begins.
 */
#include <gtest/gtest.h>

#include "engine/scene/engine.h"
#include "game/ui/connectivity_gate_ui.h"
#include "game/ui/kemu_keyboard_dismiss.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

template <typename T>
int Live(engine::Engine& e) {
  return static_cast<int>(e.FindObjectsOfType<T>(true).size());
}

struct UIStartHooksTest : ::testing::Test {
  test::TestWorld w;
  void SetUp() override {
    // Both scenes load nothing, so an object found after a change was not built by scene B.
    for (const char* s : {"A", "B"}) w.engine().scenes().registry().Register(s, [](engine::Engine&, engine::Scene&) {});
    w.engine().startHooks().Add(engine::HookWave::BeforeSceneLoad, "ConnectivityGateUI.Bootstrap",
                                ConnectivityGateUI::Bootstrap);
    w.engine().startHooks().Add(engine::HookWave::BeforeSceneLoad, "KemuKeyboardDismiss.Arrancar",
                                KemuKeyboardDismiss::Arrancar);
    w.engine().Boot("A");
  }
  void ChangeScene() {
    // The load is asynchronous, so frames must be stepped before the result is checked.
    w.engine().scenes().LoadSceneAsync("B", engine::LoadSceneMode::Single);
    w.StepFrames(3);
  }
};

TEST_F(UIStartHooksTest, ConnectivityGateBootstrapMakesOneGateThatOutlivesScenes) {
  ConnectivityGateUI* gate = ConnectivityGateUI::Instancia();
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->gameObject().name(), "ConnectivityGateUI");
  ConnectivityGateUI::Bootstrap();
  EXPECT_EQ(Live<ConnectivityGateUI>(w.engine()), 1);
  ChangeScene();
  EXPECT_EQ(ConnectivityGateUI::Instancia(), gate);
  EXPECT_EQ(w.engine().Find("ConnectivityGateUI"), &gate->gameObject());
}

TEST_F(UIStartHooksTest, KeyboardDismissArrancarAlwaysLeavesOneFreshEarlyObject) {
  KemuKeyboardDismiss* first = KemuKeyboardDismiss::Instancia();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject().name(), "KemuKeyboardDismiss");
  EXPECT_EQ(first->executionOrder(), -1000);
  // From here `first` may be gone, so it is only compared, never dereferenced.
  KemuKeyboardDismiss::Arrancar();
  KemuKeyboardDismiss* second = KemuKeyboardDismiss::Instancia();
  EXPECT_NE(second, first);
  w.Step();
  EXPECT_EQ(Live<KemuKeyboardDismiss>(w.engine()), 1);
  ChangeScene();
  EXPECT_EQ(KemuKeyboardDismiss::Instancia(), second);
}

// Each test boots a fresh engine: the instance of an engine that has shut
// down must not stop the next engine's hook from making its own.
TEST(UIStartHooksFreshEngineTest, InstancesOfAnEndedEngineReadAsNone) {
  {
    test::TestWorld w;
    ConnectivityGateUI::Bootstrap();
    KemuKeyboardDismiss::Arrancar();
    ASSERT_NE(ConnectivityGateUI::Instancia(), nullptr);
  }
  // The inner world has been destroyed by now, and its engine with it.
  EXPECT_EQ(ConnectivityGateUI::Instancia(), nullptr);
  EXPECT_EQ(KemuKeyboardDismiss::Instancia(), nullptr);
  test::TestWorld w2;
  ConnectivityGateUI::Bootstrap();
  EXPECT_EQ(Live<ConnectivityGateUI>(w2.engine()), 1);
}

}  // namespace
}  // namespace kemu
