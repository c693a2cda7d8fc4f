// Loading routes with their buildings: what a route file holds, the cases the
// catalog refuses because progress keys or scene objects would mix up, and
// the shipped sample route as the game reads it.

#include "game/routes/route_catalog.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "engine/base/log.h"
#include "engine/store/asset_reader.h"
#include "engine/store/resources.h"
#include "game/core/dialogue_translation_so.h"
#include "tests/support/temp_folder.h"

namespace kemu {
namespace {

using Files = std::map<std::string, std::string>;  // resource path without ".json" -> text

struct RouteCatalogTest : ::testing::Test {
  test::TempFolder res;
  engine::LogCapture log;
  std::optional<engine::ResourceFolder> folder;

  // Files stay in the folder between calls of one test, so a case in a loop has to write each file
  // it relies on; the new ResourceFolder then reads the rewritten texts.
  RouteCatalog Load(const Files& files, const std::vector<std::string>& routes) {
    for (const auto& [path, text] : files) test::WriteFile(res.path() + "/" + path + ".json", text);
    folder.emplace(res.path());
    return RouteCatalog::Load(*folder, routes);
  }
};

// An empty id gives a file without buildingId, for which the file name serves as the id. The id
// goes into the JSON unescaped, so it must hold no quotes or backslashes.
std::string Building(const std::string& id) { return id.empty() ? "{}" : R"({"buildingId": ")" + id + "\"}"; }

// A null entry stays as a null pointer and counts, which keeps later positions fixed: E/b remains
// buildings[2] of 3. Without a routeId the id is the last part of the path, "ruta" from "R/ruta".
TEST_F(RouteCatalogTest, ARouteKeepsItsEmptyEntriesAndItsDefaults) {
  const RouteCatalog catalog = Load({{"R/ruta", R"({"buildings": ["E/a", null, "E/b"]})"},
                                     {"E/a", Building("a")},
                                     {"E/b", Building("b")}},
                                    {"R/ruta"});
  ASSERT_TRUE(catalog.ok()) << catalog.error;
  ASSERT_EQ(catalog.routes.size(), 1u);
  const RouteDefinition& route = *catalog.routes[0];
  EXPECT_EQ(route.ResolvedId(), "ruta");
  EXPECT_EQ(route.routeName, "Ruta sin nombre");
  EXPECT_EQ(route.closingDialogue, nullptr);
  EXPECT_EQ(route.BuildingCount(), 3);
  EXPECT_EQ(route.buildings[1], nullptr);
  EXPECT_EQ(route.buildings[2]->ResolvedId(), "b");
  EXPECT_EQ(RouteDefinition().BuildingCount(), 0);
}

// A visit key is the route id, an underscore and the building id, so different pairs can meet:
// "a_b" with "c" and "a" with "b_c" both give "a_b_c". The anchored key puts "__anclada" after the
// route id, so building "b" of route "a" has "a__anclada_b", the same text as the plain key of a
// building called "_anclada_b". For the same reason a route id may not end in that suffix.
TEST_F(RouteCatalogTest, RefusesIdentitiesThatMixUpProgressOrSceneObjects) {
  struct Case {
    const char* what;
    Files files;
    std::vector<std::string> routes;
    const char* names;  // the start of the error
  };
  const Case cases[] = {
      {"two routes, one id",
       {{"R/uno", R"({"routeId": "centro"})"}, {"R/dos", R"({"routeId": "centro"})"}},
       {"R/uno", "R/dos"},
       "R/dos.json: route id \"centro\" is already the id of R/uno.json"},
      {"one route twice", {{"R/uno", "{}"}}, {"R/uno", "R/uno"}, "R/uno.json: the route is listed twice"},
      {"two building files, one id",
       {{"R/uno", R"({"buildings": ["E/a", "E/a2"]})"}, {"E/a", Building("a")}, {"E/a2", Building("a")}},
       {"R/uno"},
       "E/a2.json: building id \"a\" is already the id of E/a.json"},
      {"visit keys joined with _",
       {{"R/a_b", R"({"buildings": ["E/c"]})"},
        {"R/a", R"({"buildings": ["E/b_c"]})"},
        {"E/c", Building("c")},
        {"E/b_c", Building("b_c")}},
       {"R/a_b", "R/a"},
       "R/a.json: buildings[0]: the visit key \"a_b_c\" is already that of R/a_b.json: buildings[0]"},
      {"the anchored key of one is the test key of another",
       {{"R/a", R"({"buildings": ["E/x", "E/y"]})"}, {"E/x", Building("_anclada_b")}, {"E/y", Building("b")}},
       {"R/a"},
       "R/a.json: buildings[1]: the visit key \"a__anclada_b\" is already that of R/a.json: buildings[0]"},
      {"a building twice in one route",
       {{"R/a", R"({"buildings": ["E/x", "E/x"]})"}, {"E/x", Building("x")}},
       {"R/a"},
       "R/a.json: buildings[1]: the visit key \"a_x\" is already that of R/a.json: buildings[0]"},
      {"route id with |", {{"R/a", R"({"routeId": "norte|sur"})"}}, {"R/a"}, "R/a.json: route id \"norte|sur\" holds"},
      {"route id with the anchored suffix",
       {{"R/a", R"({"routeId": "centro__anclada"})"}},
       {"R/a"},
       "R/a.json: route id \"centro__anclada\" ends in \"__anclada\""},
      {"a building named like a scene object",
       {{"R/a", R"({"buildings": ["E/x"]})"}, {"E/x", Building("RouteBuildings")}},
       {"R/a"},
       "E/x.json: building id \"RouteBuildings\" is the name of an object of the map scene"},
      {"a building file named like a scene object",
       {{"R/a", R"({"buildings": ["E/Player"]})"}, {"E/Player", "{}"}},
       {"R/a"},
       "E/Player.json: building id \"Player\""},
      {"a broken building", {{"R/a", R"({"buildings": ["E/x"]})"}, {"E/x", "[1"}}, {"R/a"}, "R/a.json: field"},
      {"no route file", {}, {"R/nada"}, "R/nada: no route file at this path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One capture per case, so the count of one below covers this case's error alone.
    engine::LogCapture caseLog;
    const RouteCatalog catalog = Load(c.files, c.routes);
    EXPECT_FALSE(catalog.ok());
    // One clash empties the whole catalog, including routes read before it.
    EXPECT_TRUE(catalog.routes.empty());
    // rfind limited to position 0 tests for a prefix, so the rest of the message may change
    // freely.
    EXPECT_EQ(catalog.error.rfind(c.names, 0), 0u) << catalog.error;
    EXPECT_EQ(caseLog.count(engine::LogLevel::Error, std::string("[RouteCatalog] ") + c.names), 1);
  }
}

// Sharing a building between routes is fine because the route id is part of the key: "uno_a" and
// "dos_a" differ.
TEST_F(RouteCatalogTest, OneBuildingInTwoRoutesAndCaseOnlyDifferencesAreAccepted) {
  const RouteCatalog catalog = Load({{"R/uno", R"({"buildings": ["E/a", "E/B03"]})"},
                                     {"R/dos", R"({"buildings": ["E/a"]})"},
                                     {"E/a", Building("a")},
                                     {"E/B03", Building("")},
                                     {"E/b03", Building("b03")}},
                                    {"R/uno", "R/dos"});
  ASSERT_TRUE(catalog.ok()) << catalog.error;
  EXPECT_EQ(catalog.routes[0]->buildings[0], catalog.routes[1]->buildings[0]) << "one shared object";
  // A missing buildingId is only logged; the catalog still loads.
  EXPECT_TRUE(log.contains("E/B03.json: field \"buildingId\": missing"));
}

// Reads the real resources under the source folder, so it also fails when shipped data stops
// fitting together, not only when code changes.
TEST(ShippedRouteTest, TheSampleRouteLoadsWithSharedIdentitiesAndTranslatedDialogues) {
  engine::ResourceFolder shipped(std::string(KEMU_SOURCE_DIR) + "/resources");
  const RouteCatalog catalog = RouteCatalog::Load(shipped, {"KeMuRoutes/ruta_monaco_ville"});
  ASSERT_TRUE(catalog.ok()) << catalog.error;
  const RouteDefinition& route = *catalog.routes[0];
  ASSERT_EQ(route.BuildingCount(), 4);
  const auto direct = engine::LoadAsset<BuildingDefinition>(shipped, "KeMuRoutes/Edificios/catedral");
  ASSERT_TRUE(direct.ok());
  // Compares pointers: the route and a direct load have to hand out one object, else comparing
  // buildings or dialogues by reference would fail between the two ways in.
  EXPECT_EQ(route.buildings[1], direct.asset) << "a building via the route and directly is one object";
  const auto dialogue = engine::LoadAsset<CharacterDialogueSO>(shipped, "KeMuDialogues/catedral_anfitriona");
  EXPECT_EQ(direct.asset->dialogue, dialogue.asset) << "a dialogue via a building and directly is one object";
  ASSERT_NE(route.closingDialogue, nullptr);
  for (const BuildingDefinitionRef& b : route.buildings) {
    ASSERT_NE(b, nullptr);
    SCOPED_TRACE(b->ResolvedId());
    EXPECT_TRUE(b->TieneUbicacionReal());
    ASSERT_NE(b->modelPrefab, nullptr);
    ASSERT_NE(b->hostCharacterPrefab, nullptr);
    for (const CharacterDialogueRef& d : {b->dialogue, b->introTransitionDialogue}) {
      ASSERT_NE(d, nullptr);
      // The translation is found with the dialogue's id as file name, and its sourceDialogue has
      // to name the same id, which catches a file copied under a new name but not edited.
      const auto translation = engine::LoadAsset<DialogueTranslationSO>(shipped, "KeMuLocalization/Dialogues/" + d->id);
      ASSERT_TRUE(translation.ok()) << translation.error;
      EXPECT_EQ(translation.asset->sourceDialogue, d->id);
    }
  }
}

}  // namespace
}  // namespace kemu
