/*
 * Checks loading, stacking and unloading of scenes, and which objects go with them. The fixture
 * registers three scenes whose builders each create one named object; a test boots A, requests
 * further loads or unloads, and steps the world, because a request completes in a later frame and
 * not in the call itself. The returned operation tells when it is done, and null means that the
 * request was refused. Objects that may vanish are watched through Ref, and errors through a log
 * capture that has to exist before the failing call.
 */
#include "engine/scene/scene_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/engine.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;

// Writes its value to the log when Awake runs, so the entry shows whether the builder had already
// set the field: 7 if so, 0 if not.
struct Marker : Component {
  std::vector<std::string>* log;
  int value = 0;
  explicit Marker(std::vector<std::string>* l) : log(l) {}
  void Awake() override { log->push_back(name() + ".Awake value=" + std::to_string(value)); }
};

struct SceneManagerTest : ::testing::Test {
  TestWorld w;
  std::vector<std::string> log;
  void SetUp() override {
    auto builder = [this](const std::string& objName) {
      // objName is captured by copy because the registry runs this builder later, when the scene
      // loads and the parameter is gone.
      return [this, objName](Engine& e, Scene&) {
        auto* m = e.CreateObject(objName)->AddComponent<Marker>(&log);
        m->value = 7;  // set by the builder before Awake runs
      };
    };
    w.engine().scenes().registry().Register("A", builder("a"));
    // B is registered with a load time of one second, which lets a test observe a load that is
    // still under way.
    w.engine().scenes().registry().Register("B", SceneDef{builder("b"), 1.0});
    w.engine().scenes().registry().Register("Overlay", builder("overlay"));
  }
};

TEST_F(SceneManagerTest, BuilderFieldsAreSetBeforeAwake) {
  w.engine().Boot("A");
  EXPECT_EQ(log, (std::vector<std::string>{"a.Awake value=7"}));
  EXPECT_EQ(w.engine().scenes().activeScene()->name(), "A");
}

TEST_F(SceneManagerTest, SingleLoadReplacesAllButPersistent) {
  w.engine().Boot("A");
  GameObject* keeper = w.engine().CreateObject("keeper");
  w.engine().DontDestroyOnLoad(keeper);
  // A Ref can be asked about its object after the object is destroyed; a raw pointer would dangle
  // once the load replaces A.
  Ref<GameObject> a = w.engine().Find("a");
  auto op = w.engine().scenes().LoadSceneAsync("B");
  ASSERT_NE(op, nullptr);
  w.StepFor(0.5);
  EXPECT_FALSE(op->isDone());  // B takes one second to load
  w.StepFor(0.6);
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(a.isValid());
  EXPECT_NE(w.engine().Find("keeper"), nullptr);
  EXPECT_NE(w.engine().Find("b"), nullptr);
  EXPECT_EQ(w.engine().Find("b")->scene()->name(), "B");
  EXPECT_TRUE(w.engine().Find("keeper")->scene()->isPersistent());
}

TEST_F(SceneManagerTest, AdditiveLoadStacksAndUnloads) {
  w.engine().Boot("A");
  std::vector<std::string> loaded;
  // Subscribed after Boot, so the list holds the Overlay load and not that of A.
  w.engine().scenes().sceneLoaded.Subscribe([&](Scene& s, LoadSceneMode) { loaded.push_back(s.name()); });
  auto op = w.engine().scenes().LoadSceneAsync("Overlay", LoadSceneMode::Additive);
  EXPECT_FALSE(op->isDone());
  w.Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(loaded, (std::vector<std::string>{"Overlay"}));
  EXPECT_NE(w.engine().Find("a"), nullptr);
  EXPECT_EQ(w.engine().scenes().activeScene()->name(), "A");
  auto un = w.engine().scenes().UnloadSceneAsync("Overlay");
  w.Step();
  EXPECT_TRUE(un->isDone());
  EXPECT_EQ(w.engine().Find("overlay"), nullptr);
}

// An object made for a scene that is not the active one lives and dies with
// that scene: its unload, or a single load that replaces it.
TEST_F(SceneManagerTest, ObjectsMadeInAChosenSceneGoWithIt) {
  w.engine().Boot("A");
  w.engine().scenes().LoadSceneAsync("Overlay", LoadSceneMode::Additive);
  w.Step();
  const int overlay = w.engine().scenes().GetSceneByName("Overlay")->handle();
  ASSERT_EQ(w.engine().scenes().activeScene()->name(), "A");
  Ref<GameObject> made = w.engine().CreateObjectInScene("made", overlay);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->scene()->name(), "Overlay");
  // No scene is named here: the child takes the scene of its parent, Overlay, although A is
  // active.
  Ref<GameObject> child = w.engine().CreateObject("child", &made->transform());
  EXPECT_EQ(child->scene()->name(), "Overlay");

  w.engine().scenes().UnloadSceneAsync("Overlay");
  w.Step();
  EXPECT_FALSE(made);
  EXPECT_FALSE(child);
  EXPECT_NE(w.engine().Find("a"), nullptr);

  {
    LogCapture capture;
    // The handle of the unloaded scene is refused with null and one error, rather than falling
    // back to the active scene.
    EXPECT_EQ(w.engine().CreateObjectInScene("late", overlay), nullptr);
    EXPECT_EQ(capture.count(LogLevel::Error, "Cannot create 'late' in scene " + std::to_string(overlay)), 1);
    EXPECT_EQ(w.engine().CreateObjectInScene("none", 0), nullptr) << "objects made before any scene have no handle";
  }

  w.engine().scenes().LoadSceneAsync("Overlay", LoadSceneMode::Additive);
  w.Step();
  // The handle is looked up afresh, since the one stored in overlay belonged to the copy that was
  // unloaded.
  Ref<GameObject> again = w.engine().CreateObjectInScene("again", w.engine().scenes().GetSceneByName("Overlay")->handle());
  Ref<GameObject> kept = w.engine().CreateObjectInScene("kept", w.engine().scenes().persistentScene()->handle());
  // A single load of B takes the additive Overlay away along with A, while the persistent scene
  // survives. Stepping 1.1 s covers the one-second load.
  w.engine().scenes().LoadSceneAsync("B");
  w.StepFor(1.1);
  EXPECT_FALSE(again);
  EXPECT_TRUE(kept);
}

TEST_F(SceneManagerTest, UnknownSceneFailsToStart) {
  LogCapture capture;
  w.engine().Boot("A");
  EXPECT_EQ(w.engine().scenes().LoadSceneAsync("Nope"), nullptr);
  EXPECT_EQ(capture.count(LogLevel::Error, "'Nope'"), 1);
}

TEST_F(SceneManagerTest, StartHookWavesRunAroundTheFirstLoad) {
  std::vector<std::string> order;
  auto& hooks = w.engine().startHooks();
  // The hooks are added in the reverse of the expected order, to show that the wave and not the
  // order of adding decides when a hook runs. The two load hooks look for object a at the time
  // they run, so their entries tell whether the scene was built by then.
  hooks.Add(HookWave::AfterSceneLoad, "after",
            [&] { order.push_back(std::string("after:") + (w.engine().Find("a") ? "scene" : "none")); });
  hooks.Add(HookWave::BeforeSceneLoad, "before",
            [&] { order.push_back(std::string("before:") + (w.engine().Find("a") ? "scene" : "none")); });
  hooks.Add(HookWave::SubsystemRegistration, "reset", [&] { order.push_back("reset"); });
  w.engine().Boot("A");
  EXPECT_EQ(order, (std::vector<std::string>{"reset", "before:none", "after:scene"}));
}

std::vector<std::string> RootNames(const Scene& scene) {
  std::vector<std::string> names;
  for (const GameObject* o : scene.GetRootObjects()) names.push_back(o->name());
  return names;
}

TEST_F(SceneManagerTest, RootObjectsAreTheSceneOwnParentlessObjects) {
  Engine& e = w.engine();
  e.Boot("A");
  e.scenes().LoadSceneAsync("Overlay", LoadSceneMode::Additive);
  w.Step();
  Scene& a = *e.scenes().GetSceneByName("A");
  GameObject* extra = e.CreateObjectInScene("extra", a.handle());
  e.CreateObject("child", &extra->transform());
  // Inactive objects still count as roots; the child above is left out because it has a parent,
  // and kept moves to the persistent scene's list.
  e.CreateObjectInScene("hidden", a.handle())->SetActive(false);
  e.DontDestroyOnLoad(e.CreateObjectInScene("kept", a.handle()));

  EXPECT_EQ(RootNames(a), (std::vector<std::string>{"a", "extra", "hidden"}));
  EXPECT_EQ(RootNames(*e.scenes().GetSceneByName("Overlay")), (std::vector<std::string>{"overlay"}));
  EXPECT_EQ(RootNames(*e.scenes().persistentScene()), (std::vector<std::string>{"kept"}));
  e.Destroy(extra);
  EXPECT_EQ(RootNames(a), (std::vector<std::string>{"a", "hidden"})) << "a marked object is gone at once";
}

TEST_F(SceneManagerTest, UnloadBySceneTakesThatCopyOfAName) {
  Engine& e = w.engine();
  e.Boot("A");
  auto first = e.scenes().LoadSceneAsync("Overlay", LoadSceneMode::Additive);
  // Loading a name twice stacks two scenes called Overlay, so from here on the handle is what
  // tells them apart.
  auto second = e.scenes().LoadSceneAsync("Overlay", LoadSceneMode::Additive);
  w.StepFrames(2);
  ASSERT_TRUE(first->isDone() && second->isDone());
  ASSERT_NE(first->sceneHandle(), second->sceneHandle()) << "each load names the scene it built";
  Scene* copy = e.scenes().GetSceneByHandle(second->sceneHandle());
  ASSERT_NE(copy, nullptr);
  Ref<GameObject> secondRoot = copy->GetRootObjects().at(0);

  auto unload = e.scenes().UnloadSceneAsync(*copy);
  ASSERT_NE(unload, nullptr);
  w.Step();
  EXPECT_TRUE(unload->isDone());
  EXPECT_FALSE(secondRoot) << "the named copy went";
  EXPECT_NE(e.scenes().GetSceneByHandle(first->sceneHandle()), nullptr) << "the other copy stays";

  LogCapture capture;
  EXPECT_EQ(e.scenes().UnloadSceneAsync(*e.scenes().persistentScene()), nullptr);
  EXPECT_EQ(capture.count(LogLevel::Warning, "can't be unloaded"), 1);
}

// A routine that waits for the engine's sweep of unused resources.
struct Sweeper : Component {
  bool swept = false;
  // Runs up to the wait when started, so the sweep is requested in the frame of StartRoutine and
  // swept turns true when that operation is done.
  Routine Sweep() {
    co_await gameObject().engine().UnloadUnusedAssets();
    swept = true;
  }
};

TEST_F(SceneManagerTest, UnusedResourcesGoInTheNextFrameARoutineWaitsFor) {
  Engine& e = w.engine();
  e.Boot("A");
  TextAssetPtr held = e.resources().LoadText("KeMuContent/catalogo");
  ASSERT_NE(held, nullptr);
  // The returned pointer is a temporary and is kept weakly, so after this line the test itself
  // holds nothing of this file; held above is the strong counterpart.
  std::weak_ptr<const TextAsset> dropped = e.resources().LoadText("KeMuLocalization/UI/api");
  ASSERT_FALSE(dropped.expired()) << "the folder holds what it loaded";

  auto* sweeper = e.CreateObject("sweeper")->AddComponent<Sweeper>();
  sweeper->StartRoutine(sweeper->Sweep());
  EXPECT_FALSE(dropped.expired()) << "nothing goes in the frame of the request";
  w.Step();
  EXPECT_TRUE(sweeper->swept);
  EXPECT_TRUE(dropped.expired()) << "a file nothing holds is forgotten";
  EXPECT_EQ(e.resources().LoadText("KeMuContent/catalogo"), held) << "a held one stays";
}

}  // namespace
}  // namespace engine
