// The content catalogue: addresses built into instances known by handle,
// released by handle, and errors that name the address.

#include "engine/content/content_catalog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/log.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace kemu::test {
namespace {

using engine::ContentCatalog;
using engine::ContentHandle;
using engine::ContentTable;
using engine::LoadAsset;
using engine::LogCapture;
using engine::LogLevel;

// Writes a small content tree to a temporary folder and registers two scenes, giving each test one
// address that works and others that fail in a known way. Among the templates, torre builds, rota
// has a size of the wrong type and perdida points at no file. Among the scenes, botellas is
// registered and sin_registro names a scene that is not.
class ContentCatalogTest : public ::testing::Test {
 protected:
  ContentCatalogTest() {
    WriteFile(temp / "Models/torre.json", R"({ "mesh": { "box": { "size": [2, 8, 2] } },
                                              "children": [ { "name": "Puerta" } ] })");
    WriteFile(temp / "Models/rota.json", R"({ "mesh": { "box": { "size": "big" } } })");
    WriteFile(temp / "Content/table.json", R"({ "templates": {
        "Ciudad/torre": "Models/torre", "Ciudad/rota": "Models/rota", "Ciudad/perdida": "Models/perdida" },
        "scenes": { "Juegos/botellas": "Botellas", "Juegos/sin_registro": "NoRegistrada" } })");
    auto& registry = world.engine().scenes().registry();
    registry.Register("Inicio", [](engine::Engine&, engine::Scene&) {});
    registry.Register("Botellas", [](engine::Engine& e, engine::Scene&) { e.CreateObject("botella"); });
  }

  // EXPECT is used because gtest's ASSERT macros need a function returning void. After a failure
  // the test goes on with whatever asset the load returned.
  std::shared_ptr<const ContentTable> Table() {
    const auto table = LoadAsset<ContentTable>(folder, "Content/table");
    EXPECT_TRUE(table.ok()) << table.error;
    return table.asset;
  }

  // Members are built in this order and destroyed in reverse: folder takes its path from temp, so
  // temp has to come first.
  TempFolder temp;
  engine::ResourceFolder folder{temp.path()};
  TestWorld world;
};

TEST_F(ContentCatalogTest, InstancesAreKnownByHandleUntilReleased) {
  ContentCatalog catalog(world.engine(), folder, Table());
  engine::GameObject* parent = world.engine().CreateObject("Edificios");
  const auto first = catalog.Instantiate("Ciudad/torre", &parent->transform());
  const auto second = catalog.Instantiate("Ciudad/torre", &parent->transform());
  ASSERT_TRUE(first.ok()) << first.error;
  ASSERT_TRUE(second.ok()) << second.error;
  EXPECT_NE(first.handle, second.handle);
  EXPECT_EQ(first.root->name(), "torre");
  EXPECT_EQ(first.root->transform().parent(), &parent->transform());
  EXPECT_EQ(first.root->transform().childCount(), 1);
  EXPECT_EQ(catalog.liveCount(), 2u);

  // A Ref turns false once its object is destroyed, so it can be tested after the step, when a raw
  // pointer would dangle. The live count, by contrast, drops at the release itself, before any
  // step.
  engine::Ref<engine::GameObject> firstRoot = first.root;
  EXPECT_TRUE(catalog.Release(first.handle));
  EXPECT_EQ(catalog.liveCount(), 1u);
  world.Step();
  EXPECT_FALSE(firstRoot) << "a release destroys the instance";
  {
    LogCapture capture;
    EXPECT_FALSE(catalog.Release(first.handle)) << "a handle is released once";
    // A default handle is refused like a spent one, which makes two warnings in this capture.
    EXPECT_FALSE(catalog.Release(ContentHandle{}));
    EXPECT_EQ(capture.count(LogLevel::Warning, "[Content] Handle"), 2);
  }
  EXPECT_TRUE(catalog.Release(second.handle));
  EXPECT_EQ(catalog.liveCount(), 0u);

  // One destroyed by other means no longer counts, and its handle still releases.
  const auto third = catalog.Instantiate("Ciudad/torre", &parent->transform());
  // Destroying the parent takes the tower with it behind the catalogue's back. The instance leaves
  // the live count, but its handle stays valid for one release, so an owner can release without
  // first asking whether the object survived.
  world.engine().Destroy(parent);
  world.Step();
  EXPECT_EQ(catalog.liveCount(), 0u);
  EXPECT_TRUE(catalog.Release(third.handle));
}

TEST_F(ContentCatalogTest, FailuresNameTheAddressAndMakeNothing) {
  ContentCatalog catalog(world.engine(), folder, Table());
  struct Case {
    const char* address;
    const char* error;
  };
  const Case cases[] = {
      {"Ciudad/castillo", "No content at address 'Ciudad/castillo'"},
      {"Ciudad/perdida", "Content 'Ciudad/perdida': no object template at 'Models/perdida'"},
      {"Ciudad/rota", "Content 'Ciudad/rota': its template does not load: Models/rota.json: field \"mesh.box.size\""},
  };
  // Counted before the failures and compared after them, so a half-built object left by the broken
  // template would show.
  const std::size_t objects = world.engine().objectCount();
  for (const Case& c : cases) {
    LogCapture capture;
    const auto made = catalog.Instantiate(c.address);
    EXPECT_FALSE(made.ok());
    EXPECT_FALSE(made.handle);
    EXPECT_NE(made.error.find(c.error), std::string::npos) << made.error;
    // The caller and the log get the same message, with the log adding its "[Content] " prefix.
    // One line per failure is expected, not one from each layer the error passes through.
    EXPECT_EQ(capture.count(LogLevel::Error, std::string("[Content] ") + c.error), 1) << c.address;
  }
  EXPECT_EQ(world.engine().objectCount(), objects);
  EXPECT_EQ(catalog.liveCount(), 0u);
}

TEST_F(ContentCatalogTest, TablesWithEmptyEntriesAreRefused) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {R"({ "templates": { "Ciudad/torre": "" } })", "field \"templates.Ciudad/torre\": expected the path"},
      {R"({ "templates": { "Ciudad/torre": 3 } })", "field \"templates.Ciudad/torre\": expected a text"},
      {R"({ "templates": { "": "Models/torre" } })", "field \"templates\": an address is empty"},
      {R"({ "templates": [] })", "field \"templates\": expected an object"},
      {R"({ "scenes": { "Juegos/botellas": "" } })", "field \"scenes.Juegos/botellas\": expected the name"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a file of its own, bad0 to bad4, so no load can be answered with another
    // case's content.
    const std::string stem = "Content/bad" + std::to_string(n++);
    WriteFile(temp / (stem + ".json"), c.json);
    const auto table = LoadAsset<ContentTable>(folder, stem);
    EXPECT_FALSE(table.ok()) << c.json;
    // The message has to name the exact field, including the address inside it, so whoever edits
    // the table can find the entry.
    EXPECT_NE(table.error.find(c.error), std::string::npos) << table.error;
  }
}

// Follows scene handles through their states: held while loading, live once loaded, then either
// unloaded by handle or replaced by a single load. Held and live are separate counts, and only a
// release ends the first.
TEST_F(ContentCatalogTest, ScenesLoadByAddressAndGoWithTheirHandle) {
  ContentCatalog catalog(world.engine(), folder, Table());
  world.engine().Boot("Inicio");
  EXPECT_TRUE(catalog.ContainsScene("Juegos/botellas"));
  EXPECT_FALSE(catalog.Contains("Juegos/botellas")) << "scenes and templates are apart";

  const auto first = catalog.LoadScene("Juegos/botellas", engine::LoadSceneMode::Additive);
  const auto second = catalog.LoadScene("Juegos/botellas", engine::LoadSceneMode::Additive);
  // LoadScene only starts the work; the scenes appear as the world steps. The handle exists
  // already, so a caller can store it before the load ends.
  EXPECT_FALSE(first->isDone());
  EXPECT_TRUE(catalog.Holds(first->handle())) << "held from the start of the load";
  {
    LogCapture capture;
    EXPECT_EQ(catalog.UnloadScene(first->handle()), nullptr) << "a load under way is not released";
  }
  world.StepFrames(2);
  // Stops here on failure, since the lines below use the scenes these loads made.
  ASSERT_TRUE(first->ok() && second->ok());
  EXPECT_EQ(catalog.liveCount(), 2u) << "two copies, two handles";
  engine::Scene* firstScene = catalog.SceneOf(first->handle());
  ASSERT_NE(firstScene, nullptr);
  EXPECT_NE(firstScene, catalog.SceneOf(second->handle()));
  EXPECT_EQ(firstScene->name(), "Botellas");

  const auto unload = catalog.UnloadScene(first->handle());
  ASSERT_NE(unload, nullptr);
  world.Step();
  EXPECT_TRUE(unload->isDone());
  EXPECT_FALSE(catalog.Holds(first->handle()));
  EXPECT_NE(catalog.SceneOf(second->handle()), nullptr) << "the other copy stays";
  // Inicio and the second copy are left; the first copy is gone.
  EXPECT_EQ(world.engine().scenes().loadedScenes().size(), 2u);

  // Replaced by a single load, a scene stops being live; its handle stays
  // held until released, and the release is done at once.
  const auto single = catalog.LoadScene("Juegos/botellas", engine::LoadSceneMode::Single);
  world.Step();
  ASSERT_TRUE(single->ok());
  EXPECT_EQ(catalog.SceneOf(second->handle()), nullptr);
  // Held are the replaced second copy and the new single one; only the new one is live.
  EXPECT_EQ(catalog.heldCount(), 2u);
  EXPECT_EQ(catalog.liveCount(), 1u);
  const auto release = catalog.UnloadScene(second->handle());
  ASSERT_NE(release, nullptr);
  // No step is needed this time: the scene is already gone, so the release has nothing to wait
  // for.
  EXPECT_TRUE(release->isDone());
  EXPECT_EQ(catalog.heldCount(), 1u);
  {
    LogCapture capture;
    EXPECT_EQ(catalog.UnloadScene(second->handle()), nullptr);
    EXPECT_EQ(capture.count(LogLevel::Warning, "[Content] Handle"), 1);
  }
}

// The three addresses fail for different reasons: unknown, known only as a template, and mapped to
// a scene name the registry lacks. All are caught before anything is queued.
TEST_F(ContentCatalogTest, SceneLoadsThatCannotStartFailAtOnceWithoutAHandle) {
  ContentCatalog catalog(world.engine(), folder, Table());
  world.engine().Boot("Inicio");
  struct Case {
    const char* address;
    const char* error;
  };
  const Case cases[] = {
      {"Juegos/ninguno", "No scene at address 'Juegos/ninguno'"},
      {"Ciudad/torre", "No scene at address 'Ciudad/torre'"},
      {"Juegos/sin_registro", "Scene 'Juegos/sin_registro': no scene 'NoRegistrada' is registered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    LogCapture capture;
    const auto load = catalog.LoadScene(c.address, engine::LoadSceneMode::Single);
    // Checked without a step: the returned load is already finished, so a caller polling isDone
    // does not wait on a load that never began.
    EXPECT_TRUE(load->isDone());
    EXPECT_FALSE(load->ok());
    EXPECT_FALSE(load->handle());
    EXPECT_NE(load->error().find(c.error), std::string::npos) << load->error();
    EXPECT_EQ(capture.count(LogLevel::Error, std::string("[Content] ") + c.error), 1);
  }
  // Gives a wrongly queued load the chance to run. In Single mode it would replace Inicio, which
  // the last check would catch.
  world.Step();
  EXPECT_EQ(catalog.heldCount(), 0u);
  EXPECT_EQ(world.engine().scenes().activeScene()->name(), "Inicio") << "nothing was replaced";
}

// Builds from the engine's own resources instead of the fixture's temporary tree, so a shipped
// template that is missing or malformed fails here with its address in the message.
TEST_F(ContentCatalogTest, EveryShippedAddressBuilds) {
  engine::ResourceFolder& shipped = world.engine().resources();
  const auto table = LoadAsset<ContentTable>(shipped, "KeMuContent/catalogo");
  ASSERT_TRUE(table.ok()) << table.error;
  // A known address guards against an empty table, with which the loop below would pass without
  // building anything.
  EXPECT_TRUE(table.asset->templates.contains("KeMuModels/catedral"));
  ContentCatalog catalog(world.engine(), shipped, table.asset);
  for (const auto& [address, path] : table.asset->templates) {
    const auto made = catalog.Instantiate(address);
    EXPECT_TRUE(made.ok()) << made.error;
  }
  // Nothing is released in the loop, so each address must still have its one live instance.
  EXPECT_EQ(catalog.liveCount(), table.asset->templates.size());
}

}  // namespace
}  // namespace kemu::test
