// A building's and a route's identity and names as other code keys them:
// resolved ids, lower-cased name keys, localized names with their fallbacks,
// the real-location test and the host scale of each placement, and how their
// files read (defaults, references, coordinates, ranges).

#include "game/routes/building_definition.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "engine/store/asset_reader.h"
#include "engine/store/resources.h"
#include "game/core/localization_settings.h"
#include "game/routes/route_definition.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

TEST(BuildingDefinitionTest, IdsFallBackToTheAssetNameAndKeysAreLowerCaseOnEveryDevice) {
  struct Case {
    const char* buildingId;
    const char* assetName;
    const char* resolved;
    const char* key;
  };
  const Case cases[] = {
      {"", "Iglesia_Vieja", "Iglesia_Vieja", "edificio.iglesia_vieja"},
      {"B03", "any", "B03", "edificio.b03"},
      {"b03", "any", "b03", "edificio.b03"},
      {"ÉGLISE", "any", "ÉGLISE", "edificio.église"},
      {"İSTANBUL_Iİ", "any", "İSTANBUL_Iİ", "edificio.istanbul_ii"},  // never a dotless ı
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buildingId);
    BuildingDefinition b;
    b.buildingId = c.buildingId;
    b.assetName = c.assetName;
    EXPECT_EQ(b.ResolvedId(), c.resolved);
    EXPECT_EQ(b.NameKey(), c.key);
    RouteDefinition r;
    r.routeId = c.buildingId;
    r.assetName = c.assetName;
    // A route's key has the same tail under another prefix, so the expected text is the building's
    // key with its first nine characters skipped.
    EXPECT_EQ(r.NameKey(), std::string("ruta.") + (c.key + std::string("edificio.").size()));
  }
}

TEST(BuildingDefinitionTest, LocalizedNamesComeFromTheUiTableElseTheAuthoredName) {
  test::TestWorld w;
  BuildingDefinition shipped;
  shipped.buildingId = "CATEDRAL";  // the table's key is lower case
  shipped.displayName = "authored";
  EXPECT_EQ(shipped.LocalizedName(), "Catedral de Mónaco");
  LocalizationSettings::SetLanguage(DialogueLanguage::German);
  // The same object answers in the new language, so the name is looked up on each call and not
  // kept.
  EXPECT_EQ(shipped.LocalizedName(), "Kathedrale von Monaco");

  BuildingDefinition unknown;
  unknown.buildingId = "sin_traduccion";
  // Without a table entry the authored name is used, and here that is still the default one.
  EXPECT_EQ(unknown.LocalizedName(), "Edificio sin nombre");
  unknown.displayName = "Torre";
  EXPECT_EQ(unknown.LocalizedName(), "Torre");
  RouteDefinition route;
  route.routeId = "sin_traduccion";
  EXPECT_EQ(route.LocalizedName(), "Ruta sin nombre");
  route.routeId = "ruta_monaco_ville";
  // German is still selected from above, so the route's name comes from that column.
  EXPECT_EQ(route.LocalizedName(), "Monaco-Ville, der Felsen");
}

TEST(BuildingDefinitionTest, RealLocationNeedsTheFlagAndOneCoordinateAndAnchoredHostsTakeTheirOwnScale) {
  struct Case {
    bool listo;
    double lat, lon;
    bool real;
  };
  // Zero stands for a coordinate that was not filled in. One value other than zero is enough, but
  // without the flag even a full pair does not count.
  for (const Case& c : {Case{true, 0, 0, false}, Case{true, 43.73, 0, true}, Case{true, 0, 7.42, true},
                        Case{false, 43.73, 7.42, false}}) {
    BuildingDefinition b;
    b.anclajeRealListo = c.listo;
    b.latitudReal = c.lat;
    b.longitudReal = c.lon;
    EXPECT_EQ(b.TieneUbicacionReal(), c.real) << c.listo << " " << c.lat << " " << c.lon;
  }
  BuildingDefinition b;
  b.hostScale = 8;
  // Zero or less means that no anchored scale was set, so an anchored host falls back to the
  // general scale of 8.
  for (float anclado : {0.0f, -1.0f}) {
    b.hostScaleAnclado = anclado;
    EXPECT_EQ(b.HostScaleFor(true), 8);
  }
  b.hostScaleAnclado = 12;
  EXPECT_EQ(b.HostScaleFor(true), 12);
  // The anchored scale of 12 must not leak into hosts that are not anchored.
  EXPECT_EQ(b.HostScaleFor(false), 8);
}

struct BuildingFileTest : ::testing::Test {
  test::TempFolder res;
  // Captures from the start of each test, so the warnings logged during Read() can be checked
  // afterwards.
  engine::LogCapture log;

  // Writes the file first and then makes a new folder object over it, so a test can rewrite the
  // same stem and read it again. The stem becomes the asset's name.
  engine::AssetResult<BuildingDefinition> Read(const std::string& stem, const std::string& json) {
    test::WriteFile(res.path() + "/KeMuRoutes/Edificios/" + stem + ".json", json);
    folder.emplace(res.path());
    return engine::LoadAsset<BuildingDefinition>(*folder, "KeMuRoutes/Edificios/" + stem);
  }
  // A member, so that the folder outlives the call to Read(), and declared after res so that it is
  // destroyed before the directory.
  std::optional<engine::ResourceFolder> folder;
};

TEST_F(BuildingFileTest, AnEmptyFileKeepsEveryDefault) {
  const auto read = Read("vacio", "{}");
  ASSERT_TRUE(read.ok()) << read.error;
  const BuildingDefinition& b = *read.asset;
  // With no id in the file, the name taken from the file serves as the id. This is logged but does
  // not fail the read.
  EXPECT_EQ(b.ResolvedId(), "vacio");
  EXPECT_EQ(b.assetPath, "KeMuRoutes/Edificios/vacio.json");
  EXPECT_EQ(b.idEdificioBackend, -1);
  EXPECT_EQ(b.displayName, "Edificio sin nombre");
  EXPECT_EQ(b.modelPrefab, nullptr);
  EXPECT_EQ(b.dialogue, nullptr);
  EXPECT_EQ(b.offsetMetersNorth, 90);
  EXPECT_EQ(b.arrivalDistanceOverride, -1);
  EXPECT_EQ(b.hostOffsetLocal, engine::Vector3(15, 0, 60));
  EXPECT_EQ(b.hostScale, 28);
  EXPECT_EQ(b.hostExtraClearance, 2.5f);
  EXPECT_FALSE(b.anclajeRealListo);
  EXPECT_EQ(b.ajusteEscalaReal, 1);
  EXPECT_EQ(b.tamanoModeloLocalFijo, engine::Vector3());
  EXPECT_EQ(b.hostScaleAnclado, -1);
  EXPECT_EQ(b.anfitrionEscalaLocalAnclado, -1);
  EXPECT_EQ(b.distanciaInteraccionMetros, -1);
  EXPECT_EQ(b.camaraDialogoInclinacion, -1);
  EXPECT_TRUE(log.contains("KeMuRoutes/Edificios/vacio.json: field \"buildingId\": missing; the building's visits "
                           "are kept under its file name \"vacio\""));
}

TEST_F(BuildingFileTest, CoordinatesKeepDoublePrecision) {
  const auto read = Read("torre", R"({"buildingId": "torre", "latitudReal": 43.7303123, "longitudReal": 7.4224567})");
  ASSERT_TRUE(read.ok()) << read.error;
  // Compared exactly, since passing through a float would show: near 43 its steps are about
  // 0.000004 degrees, roughly 0.4 m on the ground.
  EXPECT_EQ(read.asset->latitudReal, 43.7303123);
  EXPECT_EQ(read.asset->longitudReal, 7.4224567);
  EXPECT_FALSE(log.contains("buildingId"));
}

// Unlike the baked legs, where a bad value is skipped, one bad field here refuses the whole
// building. That covers numbers out of range, a word for a number, a fraction for an integer id
// and a reference to a dialogue that does not exist.
TEST_F(BuildingFileTest, ValuesOutsideTheirRangeOrOfAnotherTypeAreRefusedNamingTheField) {
  struct Case {
    const char* json;
    const char* field;
  };
  const Case cases[] = {
      {R"({"rumboFachadaGrados": 400})", "rumboFachadaGrados"},
      {R"({"camaraDialogoGiro": -91})", "camaraDialogoGiro"},
      {R"({"camaraDialogoInclinacion": 81})", "camaraDialogoInclinacion"},
      {R"({"camaraDialogoAlejamiento": 5})", "camaraDialogoAlejamiento"},
      {R"({"latitudReal": 95})", "latitudReal"},
      {R"({"longitudReal": -181})", "longitudReal"},
      {R"({"hostScale": "grande"})", "hostScale"},
      {R"({"idEdificioBackend": 2.5})", "idEdificioBackend"},
      {R"({"dialogue": "KeMuDialogues/no_existe"})", "dialogue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const auto read = Read("malo", c.json);
    EXPECT_FALSE(read.ok());
    // The message must begin the report with the file's path and the field's name, so an author
    // knows what to correct.
    EXPECT_NE(read.error.find("KeMuRoutes/Edificios/malo.json: field \"" + std::string(c.field) + "\""),
              std::string::npos)
        << read.error;
  }
}

}  // namespace
}  // namespace kemu
