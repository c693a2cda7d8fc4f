// The scene loader over a content catalogue fixture: scenes by address and
// built in, the handles it keeps, and single loads that fail.

#include "game/core/addressable_scene_loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/log.h"
#include "engine/content/content_table.h"
#include "tests/game/core/core_test_world.h"

namespace kemu {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using Loader = AddressableSceneLoader;

// Runs the loader's routines; persistent, so single loads do not stop them.
struct Anfitrion : engine::Component {};

// Each test gets its own folder, world and catalogue. Members are built in the order they are
// declared, so temp must stay above folder, which takes its path.
struct AddressableSceneLoaderTest : ::testing::Test {
  test::TempFolder temp;
  engine::ResourceFolder folder{temp.path()};
  test::CoreWorld w;
  std::shared_ptr<engine::ContentCatalog> catalog;
  Anfitrion* host = nullptr;

  // The table file has to be on disk before LoadAsset reads it, and the catalogue needs the engine
  // as well as the table, so it comes last and is then handed to the loader.
  AddressableSceneLoaderTest() {
    // "Botellas" comes as content; "Rota" is content whose scene is not built;
    // "Mapa" is built into the game.
    test::WriteFile(temp / "tabla.json", R"({ "scenes": { "Botellas": "Botellas", "Rota": "NoRegistrada" } })");
    w.AddScene("Botellas", 0.0, [](engine::Engine& e, engine::Scene&) { e.CreateObject("botella"); });
    // The half second of loading gives the single load test a moment at which the old scene and
    // the pending one can be told apart.
    w.AddScene("Mapa", 0.5);
    w.Boot();
    const auto table = engine::LoadAsset<engine::ContentTable>(folder, "tabla");
    EXPECT_TRUE(table.ok()) << table.error;
    catalog = std::make_shared<engine::ContentCatalog>(w.engine(), folder, table.asset);
    Loader::UsarCatalogo(catalog);
    engine::GameObject* o = w.engine().CreateObject("anfitrion");
    w.engine().DontDestroyOnLoad(o);
    host = o->AddComponent<Anfitrion>();
  }

  // A failed ASSERT_TRUE here returns from Run only, so the calling test goes on with its own
  // checks after a routine that never ended.
  void Run(engine::Routine routine) {
    auto running = host->StartRoutine(std::move(routine));
    ASSERT_TRUE(w.world().StepUntil([&] { return !running.IsRunning(); }, 120));
  }
  // A name the map lacks gives a default handle, which tests as false. The checks for built-in
  // scenes rely on that, and find leaves the map unchanged where operator[] would add an entry.
  engine::ContentHandle HandleOf(const std::string& name) {
    const auto it = Loader::activeHandles().find(name);
    return it == Loader::activeHandles().end() ? engine::ContentHandle{} : it->second;
  }
  // Counts instead of answering yes or no, because two copies of a scene can be loaded under one
  // name. The comparison adds 1 for a match and 0 otherwise.
  std::size_t Loaded(const std::string& name) {
    std::size_t n = 0;
    for (const engine::Scene* s : w.engine().scenes().loadedScenes()) n += s->name() == name;
    return n;
  }
};

TEST_F(AddressableSceneLoaderTest, ContentScenesAreHeldByHandleAndBuiltInOnesAreNot) {
  Run(Loader::LoadAdditive("Botellas"));
  Run(Loader::LoadAdditive("Mapa"));
  EXPECT_EQ(Loaded("Botellas"), 1u);
  EXPECT_EQ(Loaded("Mapa"), 1u);
  ASSERT_TRUE(HandleOf("Botellas"));
  EXPECT_EQ(catalog->SceneOf(HandleOf("Botellas"))->name(), "Botellas");
  EXPECT_FALSE(HandleOf("Mapa")) << "a built-in scene has no handle";

  Run(Loader::UnloadAdditive("Botellas"));
  Run(Loader::UnloadAdditive("Mapa"));
  // The counts are unsigned, so a sum of zero means that both are zero.
  EXPECT_EQ(Loaded("Botellas") + Loaded("Mapa"), 0u);
  EXPECT_TRUE(Loader::activeHandles().empty());
  EXPECT_EQ(catalog->heldCount(), 0u) << "the unload released the handle";

  LogCapture capture;
  Run(Loader::UnloadAdditive("Ninguna"));
  EXPECT_EQ(capture.count(LogLevel::Warning, ""), 0) << "neither held nor loaded: nothing happens";
}

TEST_F(AddressableSceneLoaderTest, ASecondAdditiveLoadOfANameKeepsOnlyTheSecondHandle) {
  // Started but not awaited. Run starts the second load before it steps the world, so the first
  // has had no frame of its own when the second begins.
  host->StartRoutine(Loader::LoadAdditive("Botellas"));
  Run(Loader::LoadAdditive("Botellas"));
  EXPECT_EQ(Loaded("Botellas"), 2u) << "two copies load";
  // The catalogue counts both handles, while the map is keyed by name and has room for one.
  EXPECT_EQ(catalog->heldCount(), 2u);
  const engine::Scene* kept = catalog->SceneOf(HandleOf("Botellas"));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept, w.engine().scenes().loadedScenes().back()) << "the map holds the copy that loaded last";
}

TEST_F(AddressableSceneLoaderTest, ASingleLoadReleasesTheReplacedContentSceneOnceTheNewOneLoaded) {
  Run(Loader::LoadSingle("Botellas"));
  const engine::ContentHandle botellas = HandleOf("Botellas");
  ASSERT_TRUE(botellas);
  EXPECT_EQ(w.activeScene(), "Botellas");

  auto running = host->StartRoutine(Loader::LoadSingle("Mapa"));
  // Half of the 0.5 s that "Mapa" takes, so the replacement is surely still pending when the old
  // handle is checked.
  w.world().StepFor(0.25);
  EXPECT_TRUE(running.IsRunning());
  EXPECT_TRUE(catalog->Holds(botellas)) << "held while the new scene loads";
  ASSERT_TRUE(w.world().StepUntil([&] { return !running.IsRunning(); }, 120));
  EXPECT_EQ(w.activeScene(), "Mapa");
  EXPECT_FALSE(catalog->Holds(botellas));
  EXPECT_TRUE(Loader::activeHandles().empty());

  // Reloading a content scene over itself keeps the new handle only.
  Run(Loader::LoadSingle("Botellas"));
  const engine::ContentHandle first = HandleOf("Botellas");
  Run(Loader::LoadSingle("Botellas"));
  // The name is the same before and after, so only comparing handles shows that the entry was
  // replaced. The count of 1 then shows that the first was released.
  EXPECT_NE(HandleOf("Botellas"), first);
  EXPECT_FALSE(catalog->Holds(first));
  EXPECT_EQ(catalog->heldCount(), 1u);
}

TEST_F(AddressableSceneLoaderTest, AFailedSingleLoadKeepsTheHandleOfTheSceneOnScreen) {
  struct Case {
    const char* name;
    const char* error;
  };
  // The two names fail on different paths. "Rota" is in the content table, so the loader reports
  // the address itself; "NoExiste" is in neither the table nor the registry, and the error is the
  // one for a scene missing from the build.
  const Case cases[] = {
      {"Rota", "[AddressableSceneLoader] Fallo al cargar (direccionable, single): Rota"},
      {"NoExiste", "couldn't be loaded because it has not been added to the build"},
  };
  Run(Loader::LoadSingle("Botellas"));
  const engine::ContentHandle botellas = HandleOf("Botellas");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so that the count of 1 covers this load's errors alone.
    LogCapture capture;
    Run(Loader::LoadSingle(c.name));
    EXPECT_EQ(capture.count(LogLevel::Error, c.error), 1);
    EXPECT_EQ(w.activeScene(), "Botellas");
    EXPECT_EQ(HandleOf("Botellas"), botellas);
    EXPECT_TRUE(catalog->Holds(botellas));
    // Holding the handle is not enough: the scene behind it must still be loaded too.
    EXPECT_NE(catalog->SceneOf(botellas), nullptr);
  }
  // The kept handle still unloads its scene.
  Run(Loader::UnloadAdditive("Botellas"));
  EXPECT_EQ(Loaded("Botellas"), 0u);
  EXPECT_EQ(catalog->heldCount(), 0u);
}

TEST_F(AddressableSceneLoaderTest, AFailedAdditiveLoadStoresNoHandle) {
  LogCapture capture;
  Run(Loader::LoadAdditive("Rota"));
  EXPECT_EQ(capture.count(LogLevel::Error, "[AddressableSceneLoader] Fallo al cargar (direccionable, aditiva): Rota"),
            1);
  EXPECT_TRUE(Loader::activeHandles().empty());
  // An empty map alone would not show a handle left behind in the catalogue.
  EXPECT_EQ(catalog->heldCount(), 0u);
}

}  // namespace
}  // namespace kemu
