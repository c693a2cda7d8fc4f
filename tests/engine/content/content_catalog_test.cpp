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

class ContentCatalogTest : public ::testing::Test {
 protected:
  ContentCatalogTest() {
    WriteFile(temp / "Models/torre.json", R"({ "mesh": { "box": { "size": [2, 8, 2] } },
                                              "children": [ { "name": "Puerta" } ] })");
    WriteFile(temp / "Models/rota.json", R"({ "mesh": { "box": { "size": "big" } } })");
    WriteFile(temp / "Content/table.json", R"({ "templates": {
        "Ciudad/torre": "Models/torre", "Ciudad/rota": "Models/rota", "Ciudad/perdida": "Models/perdida" } })");
  }

  std::shared_ptr<const ContentTable> Table() {
    const auto table = LoadAsset<ContentTable>(folder, "Content/table");
    EXPECT_TRUE(table.ok()) << table.error;
    return table.asset;
  }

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

  engine::Ref<engine::GameObject> firstRoot = first.root;
  EXPECT_TRUE(catalog.Release(first.handle));
  EXPECT_EQ(catalog.liveCount(), 1u);
  world.Step();
  EXPECT_FALSE(firstRoot) << "a release destroys the instance";
  {
    LogCapture capture;
    EXPECT_FALSE(catalog.Release(first.handle)) << "a handle is released once";
    EXPECT_FALSE(catalog.Release(ContentHandle{}));
    EXPECT_EQ(capture.count(LogLevel::Warning, "[Content] Handle"), 2);
  }
  EXPECT_TRUE(catalog.Release(second.handle));
  EXPECT_EQ(catalog.liveCount(), 0u);

  // One destroyed by other means no longer counts, and its handle still releases.
  const auto third = catalog.Instantiate("Ciudad/torre", &parent->transform());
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
  const std::size_t objects = world.engine().objectCount();
  for (const Case& c : cases) {
    LogCapture capture;
    const auto made = catalog.Instantiate(c.address);
    EXPECT_FALSE(made.ok());
    EXPECT_FALSE(made.handle);
    EXPECT_NE(made.error.find(c.error), std::string::npos) << made.error;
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
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string stem = "Content/bad" + std::to_string(n++);
    WriteFile(temp / (stem + ".json"), c.json);
    const auto table = LoadAsset<ContentTable>(folder, stem);
    EXPECT_FALSE(table.ok()) << c.json;
    EXPECT_NE(table.error.find(c.error), std::string::npos) << table.error;
  }
}

TEST_F(ContentCatalogTest, EveryShippedAddressBuilds) {
  engine::ResourceFolder& shipped = world.engine().resources();
  const auto table = LoadAsset<ContentTable>(shipped, "KeMuContent/catalogo");
  ASSERT_TRUE(table.ok()) << table.error;
  EXPECT_TRUE(table.asset->templates.contains("KeMuModels/catedral"));
  ContentCatalog catalog(world.engine(), shipped, table.asset);
  for (const auto& [address, path] : table.asset->templates) {
    const auto made = catalog.Instantiate(address);
    EXPECT_TRUE(made.ok()) << made.error;
  }
  EXPECT_EQ(catalog.liveCount(), table.asset->templates.size());
}

}  // namespace
}  // namespace kemu::test
