// The building file kemu-buildings updates, the box template it writes, and
// the door a route's legs read back from a building file.

#include "tools/building_files.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/authored_json.h"

namespace kemu::buildings {
namespace {

using nlohmann::ordered_json;

BuildingGeometry Catedral() {
  BuildingGeometry g;
  g.center = {43.73034412, 7.42265961};
  g.widthMeters = 76.5711;
  g.depthMeters = 39.8649;
  g.bearingDegrees = 280.4213;
  g.door = OffsetAlongBearing(g.center, g.bearingDegrees, g.depthMeters / 2);
  return g;
}

// Lists the keys in file order. This works because ordered_json keeps insertion order, where the
// plain json type would sort them and hide a moved key.
std::vector<std::string> Keys(const ordered_json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Mixes the cases an update has to tell apart: keys to leave alone, a null and zeros to fill in
// where they stand, geometry keys that are absent, and a size whose only authored part is the
// height of 32. The accented name checks that UTF-8 comes through unescaped.
constexpr const char* kAuthored = R"({
  "buildingId": "catedral",
  "idEdificioBackend": 2,
  "displayName": "Catedral de Mónaco",
  "modelPrefab": null,
  "hostOffsetLocal": [15, 0, 60],
  "hostScale": 28.5,
  "latitudReal": 0,
  "anchoRealMetros": 0,
  "tamanoModeloLocalFijo": [0, 32, 0],
  "introTransitionDialogue": "KeMuDialogues/nubaro_hacia_catedral"
})";

TEST(BuildingFilesTest, UpdateSetsTheGeometryAndKeepsEverythingElseInItsPlace) {
  // The last argument is the height for a building whose file gives none. It differs from the
  // authored 32, so the checks below can tell which of the two was used.
  const BuildingFileUpdate update = UpdateBuildingFile(std::string_view(kAuthored), "catedral", Catedral(), 15);
  ASSERT_EQ(update.error, "");
  const ordered_json file = ordered_json::parse(update.text);
  // Keys that were already present, such as latitudReal, hold their position although their values
  // change.
  EXPECT_EQ(Keys(file), (std::vector<std::string>{"buildingId", "idEdificioBackend", "displayName", "modelPrefab",
                                                  "hostOffsetLocal", "hostScale", "latitudReal", "anchoRealMetros",
                                                  "tamanoModeloLocalFijo", "introTransitionDialogue",
                                                  // missing before: added at the end
                                                  "anclajeRealListo", "longitudReal", "rumboFachadaGrados",
                                                  "giroFachadaModeloGrados", "fondoRealMetros"}));
  EXPECT_EQ(file["displayName"], "Catedral de Mónaco");
  EXPECT_EQ(file["hostOffsetLocal"], ordered_json::parse("[15, 0, 60]"));
  EXPECT_EQ(file["hostScale"], 28.5);
  EXPECT_EQ(file["introTransitionDialogue"], "KeMuDialogues/nubaro_hacia_catedral");
  EXPECT_EQ(file["modelPrefab"], "KeMuModels/catedral");
  EXPECT_EQ(file["anclajeRealListo"], true);
  EXPECT_EQ(file["rumboFachadaGrados"], 280.4);
  EXPECT_EQ(file["giroFachadaModeloGrados"], 0);
  EXPECT_EQ(file["anchoRealMetros"], 76.57);
  EXPECT_EQ(file["fondoRealMetros"], 39.86);
  // The authored height stays; the footprint sets the rest.
  EXPECT_EQ(file["tamanoModeloLocalFijo"], ordered_json::parse("[76.57, 32, 39.86]"));
  // The box returned beside the text must agree with it, so it also carries the authored 32 and
  // not the 15 passed in.
  EXPECT_EQ(update.box.height, 32);
  // Coordinates keep seven decimals in the text, as the format asks.
  EXPECT_NE(update.text.find("\"latitudReal\": 43.7303441,"), std::string::npos) << update.text;
  // Checked in the text because a parsed double does not show how many decimals were written:
  // 7.42265961 is cut to 7.4226596.
  EXPECT_NE(update.text.find("\"longitudReal\": 7.4226596,"), std::string::npos) << update.text;
  EXPECT_NE(update.text.find("\"displayName\": \"Catedral de Mónaco\""), std::string::npos);
  EXPECT_NE(update.text.find("\"hostOffsetLocal\": [15, 0, 60],"), std::string::npos);

  // A second run over its own output changes nothing.
  const BuildingFileUpdate again = UpdateBuildingFile(std::string_view(update.text), "catedral", Catedral(), 15);
  // Compared as text, so key order, spacing and already rounded numbers all have to survive a
  // second pass.
  EXPECT_EQ(again.text, update.text);
}

TEST(BuildingFilesTest, ANewFileHoldsTheGeometryInDeclarationOrder) {
  // A nullopt stands for a file that does not exist yet, and the id passed in becomes its
  // buildingId.
  const BuildingFileUpdate update = UpdateBuildingFile(std::nullopt, "fuerte_antoine", Catedral(), 15);
  ASSERT_EQ(update.error, "");
  const ordered_json file = ordered_json::parse(update.text);
  EXPECT_EQ(Keys(file), (std::vector<std::string>{"buildingId", "modelPrefab", "anclajeRealListo", "latitudReal",
                                                  "longitudReal", "rumboFachadaGrados", "giroFachadaModeloGrados",
                                                  "anchoRealMetros", "fondoRealMetros", "tamanoModeloLocalFijo"}));
  EXPECT_EQ(file["buildingId"], "fuerte_antoine");
  // With no authored height to keep, the 15 passed in is used.
  EXPECT_EQ(file["tamanoModeloLocalFijo"], ordered_json::parse("[76.57, 15, 39.86]"));
}

TEST(BuildingFilesTest, AFileThatCannotBeUpdatedIsNamedAndLeftAlone) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"{\"buildingId\": \"catedral\",", "is not valid JSON"},
      {"[1, 2]", "is not a JSON object"},
      {"{\"buildingId\": \"museo\"}", "has a 'buildingId' other than \"catedral\""},
      {"{\"buildingId\": 7}", "has a 'buildingId' other than \"catedral\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const BuildingFileUpdate update = UpdateBuildingFile(std::string_view(c.text), "catedral", Catedral(), 15);
    EXPECT_EQ(update.error, c.error);
    // On an error the text is empty, so a caller must check the error before it writes anything.
    EXPECT_EQ(update.text, "");
  }
  // The writer walks a file recursively: deep nesting is refused, not a stack overflow.
  const std::string deep = "{\"a\": " + std::string(40, '[') + std::string(40, ']') + "}";
  // The 40 arrays sit inside one object, 41 levels in all. The text is valid JSON, so only the
  // depth limit can refuse it.
  EXPECT_EQ(UpdateBuildingFile(std::string_view(deep), "catedral", Catedral(), 15).error,
            "nests deeper than 32 levels");
  // An empty id means "the file's stem": the file is the building's.
  EXPECT_EQ(UpdateBuildingFile(std::string_view("{\"buildingId\": \"\"}"), "catedral", Catedral(), 15).error, "");
}

TEST(BuildingFilesTest, TemplateIsTheBoxWithItsEntranceOnTheFacade) {
  // The box is centred at half its height, 32 / 2 = 16, so its base rests at y = 0. The entrance
  // stands on the ground at half the depth, 39.86 / 2 = 19.93, which puts it on the +z face.
  const ordered_json model = ordered_json::parse(BuildingTemplateText("catedral", {76.57, 32, 39.86}));
  EXPECT_EQ(model["name"], "catedral");
  const ordered_json box = ordered_json::parse(R"({"center": [0, 16, 0], "size": [76.57, 32, 39.86]})");
  EXPECT_EQ(model["mesh"]["box"], box);
  EXPECT_EQ(model["mesh"]["skinned"], false);
  EXPECT_EQ(model["mesh"]["materials"].size(), 1u);
  EXPECT_EQ(model["collider"]["box"], box);
  EXPECT_EQ(model["collider"]["isTrigger"], false);
  ASSERT_EQ(model["children"].size(), 1u);
  EXPECT_EQ(model["children"][0],
            ordered_json::parse(R"({"name": "Entrada", "tag": "Entrada", "position": [0, 0, 19.93]})"));
}

TEST(BuildingFilesTest, DoorReadBackFromTheFileIsTheDoorMeasured) {
  const BuildingGeometry g = Catedral();
  const BuildingFileUpdate update = UpdateBuildingFile(std::string_view(kAuthored), "catedral", g, 15);
  // The bearing is off by 0.0213 degrees, which over 19.93 m moves the door about 7 mm, and the
  // rounded depth adds about 2 mm. The 5 cm limit below leaves room for both but would catch a
  // wrong side or a full depth.
  const BuildingDoorRead read = ReadBuildingDoor(update.text, "catedral");
  ASSERT_TRUE(read.door) << read.error;
  EXPECT_EQ(read.door->resolvedId, "catedral");
  // Only the rounding of the bearing and depth as written lies between them.
  EXPECT_LT(HaversineMeters(read.door->door, g.door), 0.05);

  // This file has no buildingId, so the id passed in is the one resolved.
  const BuildingDoorRead unnamed =
      ReadBuildingDoor(R"({"anclajeRealListo": true, "latitudReal": 43.73, "longitudReal": 7.42,
                           "rumboFachadaGrados": 90, "fondoRealMetros": 20})",
                       "museo");
  ASSERT_TRUE(unnamed.door) << unnamed.error;
  EXPECT_EQ(unnamed.door->resolvedId, "museo");
  // Half the depth east of the centre, in the game's flat metres.
  const PlanePoint door = LocalMetricFrame({43.73, 7.42}).ToPlane(unnamed.door->door);
  // Bearing 90 points east and half of 20 m is 10 m, so the whole offset falls on x.
  EXPECT_NEAR(door.x, 10, 1e-6);
  EXPECT_NEAR(door.y, 0, 1e-6);
}

TEST(BuildingFilesTest, AFileWithoutARealLocationHasNoDoor) {
  // Several texts lack more than one thing, and the error names the first one found. The third has
  // a latitude in quotes and no longitude at all, yet only the latitude is reported. Coordinates
  // without the anclajeRealListo flag do not count as a location.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"nonsense", "is not a JSON object"},
      {R"({"latitudReal": 43.73, "longitudReal": 7.42})", "has no real location ('anclajeRealListo' is not true)"},
      {R"({"anclajeRealListo": true, "latitudReal": "43.73"})", "its 'latitudReal' is missing or not a number"},
      {R"({"anclajeRealListo": true, "latitudReal": 43.73, "longitudReal": 7.42, "rumboFachadaGrados": 0})",
       "its 'fondoRealMetros' is missing or not a number"},
      {R"({"anclajeRealListo": true, "latitudReal": 43.7, "longitudReal": 7.4, "rumboFachadaGrados": 0,
           "fondoRealMetros": -3})",
       "its 'fondoRealMetros' is not a depth of 0 to 10000 m"},
      {R"({"anclajeRealListo": true, "latitudReal": 0, "longitudReal": 0, "rumboFachadaGrados": 0,
           "fondoRealMetros": 9})",
       "has no real location (latitudReal, longitudReal out of range or both 0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const BuildingDoorRead read = ReadBuildingDoor(c.text, "x");
    EXPECT_FALSE(read.door);
    EXPECT_EQ(read.error, c.error);
  }
}

TEST(AuthoredJsonTest, TextReadsBackAsTheSameValue) {
  const ordered_json value = ordered_json::parse(R"({"z": 1, "a": {"list": [1, 2.5, "tres", null, true],
      "nested": [{"x": []}, {}], "ñ": "línea\nnueva \"y\" \\ fin"}, "big": 1e300, "whole": 3.0})");
  const std::string text = AuthoredJsonText(value, {});
  // The 3.0 is written as 3 and parses back as an integer. The values still match because the JSON
  // library compares numbers across its integer and floating types.
  EXPECT_EQ(ordered_json::parse(text), value);
  EXPECT_EQ(Keys(ordered_json::parse(text)), (std::vector<std::string>{"z", "a", "big", "whole"}));
  // An array of plain values stays on one line.
  EXPECT_NE(text.find("\"list\": [1, 2.5, \"tres\", null, true]"), std::string::npos) << text;
  // The newline straight after the 3 shows that the last member has no trailing comma and that a
  // whole number loses its fraction.
  EXPECT_NE(text.find("\"whole\": 3\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace kemu::buildings
