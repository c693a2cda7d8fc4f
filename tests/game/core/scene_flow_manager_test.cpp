// The scene-flow manager: where it lives, and going back to the scene a
// change came from.

#include "game/core/scene_flow_manager.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/base/log.h"
#include "tests/game/core/core_test_world.h"

namespace kemu {
namespace {

using engine::LogCapture;
using engine::LogLevel;

// Stands for any unrelated component; its presence means the host object is not dedicated to the
// manager.
struct Otro : engine::Component {};

// A booted world with a scene to go to.
struct FlowWorld : test::CoreWorld {
  FlowWorld() {
    AddScene("Minijuego");
    Boot();
  }
  std::size_t Managers() { return engine().FindObjectsOfType<SceneFlowManager>(true).size(); }
};

TEST(SceneFlowManagerTest, FirstUseMakesOnePersistentManager) {
  FlowWorld w;
  SceneFlowManager& made = SceneFlowManager::Instance();
  EXPECT_EQ(&SceneFlowManager::Instance(), &made) << "a second use in the same frame finds it";
  EXPECT_EQ(made.gameObject().name(), "SceneFlowManager");
  w.world().Step();
  EXPECT_EQ(SceneFlowManager::Existente(), &made);
  EXPECT_TRUE(made.gameObject().scene()->isPersistent());
  EXPECT_EQ(w.Managers(), 1u);
}

// The manager may keep its host only if the host holds nothing else. On a shared host the instance
// moves to an object of its own and only the placed component goes, so the neighbours never become
// persistent with it. When an instance already lives, the placed one gives way: a dedicated host
// is destroyed whole, a shared one loses just the component.
TEST(SceneFlowManagerTest, APlacedManagerFollowsTheHostRule) {
  struct Case {
    const char* name;
    bool instanceFirst;
    std::function<void(engine::GameObject&)> dress;  // what else the host holds
    const char* instanceObject;                      // where the instance ends up
    bool hostStays;
    bool placedStays;
  };
  const Case cases[] = {
      {"alone on a dedicated host", false, {}, "placed", true, true},
      {"beside another component", false, [](engine::GameObject& o) { o.AddComponent<Otro>(); },
       "SceneFlowManager (persistente)", true, false},
      {"with a child", false,
       [](engine::GameObject& o) { o.engine().CreateObject("hijo", &o.transform()); },
       "SceneFlowManager (persistente)", true, false},
      {"dedicated, while one lives", true, {}, "SceneFlowManager", false, false},
      {"beside another, while one lives", true, [](engine::GameObject& o) { o.AddComponent<Otro>(); },
       "SceneFlowManager", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlowWorld world;
    if (c.instanceFirst) SceneFlowManager::Instance();
    engine::GameObject* host = world.engine().CreateObject("placed");
    // The host is dressed before the manager is added, so the manager finds it already shared.
    if (c.dress) c.dress(*host);
    // Host and component may both be destroyed during the steps below, so they are held through
    // Ref, which can still be asked whether its target is alive.
    engine::Ref<engine::GameObject> hostRef = host;
    // Read now, because after the steps the host may no longer exist to be asked.
    const bool conOtro = host->GetComponent<Otro>() != nullptr;
    engine::Ref<SceneFlowManager> placed = host->AddComponent<SceneFlowManager>();
    world.world().StepFrames(3);

    EXPECT_EQ(hostRef.isValid(), c.hostStays);
    EXPECT_EQ(placed.isValid(), c.placedStays);
    ASSERT_NE(SceneFlowManager::Existente(), nullptr);
    EXPECT_EQ(SceneFlowManager::Existente()->gameObject().name(), c.instanceObject);
    EXPECT_TRUE(SceneFlowManager::Existente()->gameObject().scene()->isPersistent());
    EXPECT_EQ(world.Managers(), 1u);
    if (conOtro && c.hostStays) {
      EXPECT_NE(hostRef->GetComponent<Otro>(), nullptr) << "the host is left as it was";
    }
  }
}

TEST(SceneFlowManagerTest, ReturnGoesBackToTheSceneOfTheLastChange) {
  FlowWorld w;
  SceneFlowManager& flow = SceneFlowManager::Instance();
  {
    LogCapture capture;
    flow.ReturnToPreviousScene();
    EXPECT_EQ(capture.count(LogLevel::Warning, "[SceneFlowManager] No hay escena previa guardada."), 1);
    w.world().StepFrames(3);
    EXPECT_EQ(w.activeScene(), "Inicio") << "nothing loads without a previous scene";
  }
  flow.LoadScene("Minijuego");
  // The scene being left is recorded as soon as the load is requested, before the new scene
  // becomes active.
  EXPECT_EQ(flow.PreviousScene(), "Inicio");
  // The change takes some frames, so the test steps until the scene is active, and stops here if
  // it never arrives, since the return below starts from it.
  ASSERT_TRUE(w.world().StepUntil([&] { return w.activeScene() == "Minijuego"; }, 10));
  flow.ReturnToPreviousScene();
  ASSERT_TRUE(w.world().StepUntil([&] { return w.activeScene() == "Inicio"; }, 10));
  // Had the return recorded its own origin, this would read "Minijuego".
  EXPECT_EQ(flow.PreviousScene(), "Inicio") << "going back remembers nothing new";

  int loads = 0;
  // A reload leaves the active scene's name unchanged, so the load event is what proves it
  // happened. Subscribing only now leaves the earlier return to "Inicio" uncounted.
  w.engine().scenes().sceneLoaded.Subscribe([&](engine::Scene& s, engine::LoadSceneMode) { loads += s.name() == "Inicio"; });
  flow.ReloadCurrentScene();
  w.world().StepFrames(3);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(w.activeScene(), "Inicio");
}

}  // namespace
}  // namespace kemu
