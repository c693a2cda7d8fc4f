/*
 * Follows the single GameManager from its creation to its end. Instance creates the manager on
 * demand, while Existente and the interface hook only look it up, so the tests ask those first
 * when they want to see that nothing exists. Once the application quits or the manager is
 * destroyed, Instance gives null until a new world starts. That state outlives a single object,
 * which is why each block below builds its own world.
 */
#include "game/core/game_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "game/ui/kemu_ui_hooks.h"
#include "tests/game/core/core_test_world.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

// Counts through the engine and not through GameManager, so a duplicate the class does not know of
// would show up.
int Managers(engine::Engine& e) { return static_cast<int>(e.FindObjectsOfType<GameManager>(true).size()); }

// Reaches for the score while its scene is torn down, as views do when they go.
struct ReachesForTheScore : engine::Component {
  // OnDestroy writes through this pointer, so it must be set beforehand and the vector must
  // outlive the teardown. The tests call Shutdown while the vector is still in scope.
  std::vector<GameManager*>* seen = nullptr;
  void OnDestroy() override { seen->push_back(GameManager::Instance()); }
};

TEST(GameManagerTest, InstanceMakesOnePersistentManagerThatExistenteNeverMakes) {
  test::CoreWorld w;
  w.AddScene("Otra");
  w.Boot();
  EXPECT_EQ(GameManager::Existente(), nullptr);
  EXPECT_FALSE(GameManager::HayInstancia());
  EXPECT_EQ(Managers(w.engine()), 0) << "reading Existente creates nothing";
  GameManager* manager = GameManager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->gameObject().name(), "GameManager");
  EXPECT_EQ(GameManager::Instance(), manager);
  EXPECT_EQ(manager->Score().TotalScore(), 0);
  // The 30 points mark this manager: finding them after the scene change shows that its state
  // survived too.
  manager->Score().AddPoints(30);
  w.engine().scenes().LoadSceneAsync("Otra", engine::LoadSceneMode::Single);
  w.world().StepFrames(3);
  ASSERT_EQ(w.activeScene(), "Otra");
  EXPECT_EQ(GameManager::Existente(), manager) << "kept across scene changes";
  EXPECT_EQ(manager->Score().TotalScore(), 30);
  EXPECT_EQ(Managers(w.engine()), 1);
}

TEST(GameManagerTest, ASecondManagerDestroysItsOwnObject) {
  test::TestWorld w;
  GameManager* first = GameManager::Instance();
  engine::GameObject* placed = w.engine().CreateObject("ManagerDeEscena");
  placed->AddComponent<GameManager>();
  w.Step();
  EXPECT_EQ(w.engine().Find("ManagerDeEscena"), nullptr);
  EXPECT_EQ(GameManager::Existente(), first);
  // If the duplicate's end counted as the manager's own, Instance would give null from here on.
  EXPECT_EQ(GameManager::Instance(), first) << "the second one's end is no closing";
}

TEST(GameManagerTest, NothingIsMadeOnceTheApplicationQuitsOrTheManagerIsGone) {
  {
    SCOPED_TRACE("quitting");
    test::CoreWorld w;
    w.Boot();
    ASSERT_NE(GameManager::Instance(), nullptr);
    std::vector<GameManager*> seen;
    w.engine().quitting.Subscribe([&seen] { seen.push_back(GameManager::Instance()); });
    w.engine().CreateObject("Vista")->AddComponent<ReachesForTheScore>()->seen = &seen;
    w.engine().Shutdown();
    // One entry comes from the quitting handler and one from the view's OnDestroy; both must have
    // been refused a manager.
    EXPECT_EQ(seen, (std::vector<GameManager*>{nullptr, nullptr}));
    EXPECT_EQ(w.engine().objectCount(), 0u) << "no manager came back during the teardown";
    EXPECT_TRUE(GameManager::cerrando());
  }
  {
    SCOPED_TRACE("quitting with no manager yet");
    test::CoreWorld w;
    w.Boot();
    std::vector<GameManager*> seen;
    w.engine().CreateObject("Vista")->AddComponent<ReachesForTheScore>()->seen = &seen;
    w.engine().Shutdown();
    // No manager ever existed here, so the refusal must come from the quitting and not from the
    // end of a manager.
    EXPECT_EQ(seen, (std::vector<GameManager*>{nullptr}));
    EXPECT_EQ(w.engine().objectCount(), 0u);
  }
  {
    SCOPED_TRACE("the manager destroyed");
    test::TestWorld w;
    w.engine().Destroy(&GameManager::Instance()->gameObject());
    w.Step();
    EXPECT_EQ(GameManager::Existente(), nullptr);
    EXPECT_EQ(GameManager::Instance(), nullptr);
    EXPECT_EQ(Managers(w.engine()), 0);
  }
  test::TestWorld next;
  EXPECT_FALSE(GameManager::cerrando()) << "a new run starts open";
  EXPECT_NE(GameManager::Instance(), nullptr);
}

TEST(GameManagerTest, TheInterfaceKitsPersistentHostIsTheManager) {
  test::CoreWorld w;
  w.Boot();
  const auto& host = KemuUIHooks::Get().anfitrionPersistente;
  ASSERT_TRUE(host);
  EXPECT_EQ(host(), nullptr) << "asking the hook creates no manager";
  GameManager* manager = GameManager::Instance();
  // The same function object gave null before, so it looks the manager up at each call.
  EXPECT_EQ(host(), manager);
}

}  // namespace
}  // namespace kemu
