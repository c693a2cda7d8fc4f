// The old-town route as it ships: what kemu-buildings wrote and what the team
// authored around it fit together. Every reference resolves, every dialogue
// has its translations, every host its blinking face, and the baked legs
// start and end at the doors the building files place.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/store/asset_reader.h"
#include "engine/store/regular_file.h"
#include "game/core/dialogue_translation_so.h"
#include "game/core/ui_string_table_so.h"
#include "game/dialogue/character_dialogue_so.h"
#include "game/dialogue/host_character_rig.h"
#include "game/routes/baked_route_legs.h"
#include "tools/building_files.h"
#include "tools/building_geometry.h"

namespace kemu::buildings {
namespace {

using nlohmann::json;

// The trailing slash is needed: resource paths are appended to this as they are.
const std::string kResources = std::string(KEMU_SOURCE_DIR) + "/resources/";
// The order is the visit order. Tests below use the index to pair each building with its backend
// data and with the leg that leads on to the next one.
const char* const kBuildings[] = {"palacio_principe", "catedral", "museo_oceanografico", "fuerte_antoine"};

// Reads at most 1 MiB (1 << 20 bytes). A failed read marks the test as failed but does not end it;
// the caller goes on with an empty text.
std::string ReadResource(const std::string& path) {
  const engine::RegularFileRead read = engine::ReadRegularFile(kResources + path, 1 << 20);
  if (!read.ok()) ADD_FAILURE() << read.message;
  return read.text.value_or("");
}

// Parsing with exceptions off turns bad text into a discarded value, so the failure can name the
// resource. Resource paths carry no extension, which is why it is added here.
json ReadJson(const std::string& resourcePath) {
  json value = json::parse(ReadResource(resourcePath + ".json"), nullptr, false);
  if (value.is_discarded()) ADD_FAILURE() << resourcePath << " is not JSON";
  return value;
}

bool IsImage(const std::string& resourcePath) {
  return std::filesystem::is_regular_file(kResources + resourcePath + ".png");
}

// Whether `key` is written with exactly seven decimals, as the format asks.
bool WrittenWithSevenDecimals(const std::string& text, const std::string& key) {
  // The search expects one blank after the colon, the way AuthoredJsonText writes fields.
  const std::size_t at = text.find("\"" + key + "\": ");
  if (at == std::string::npos) return false;
  const std::size_t point = text.find('.', at);
  const std::size_t end = text.find_first_not_of("0123456789", point + 1);
  // With "43.7312345," and the point at position p, the digits fill p + 1 to p + 7 and the comma
  // stands at p + 8. The comma is required too, so the field cannot be the last of its object. The
  // point is checked first because the sums mean nothing without one.
  return point != std::string::npos && end == point + 8 && text[end] == ',';
}

// The resources as the game reads them: typed assets, parsed once.
engine::ResourceFolder& Shipped() {
  static engine::ResourceFolder folder(kResources);
  return folder;
}

json Building(const char* id) { return ReadJson(std::string("KeMuRoutes/Edificios/") + id); }

TEST(ShippedRouteDataTest, RouteListsItsFourBuildingsInVisitOrder) {
  const json route = ReadJson("KeMuRoutes/ruta_monaco_ville");
  EXPECT_EQ(route["routeId"], "ruta_monaco_ville");
  ASSERT_EQ(route["buildings"].size(), std::size(kBuildings));
  for (std::size_t i = 0; i < std::size(kBuildings); ++i) {
    // The route refers to its buildings by resource path, while each building file gives the bare
    // id; both have to agree with the same entry of the list.
    EXPECT_EQ(route["buildings"][i], std::string("KeMuRoutes/Edificios/") + kBuildings[i]);
    EXPECT_EQ(Building(kBuildings[i])["buildingId"], kBuildings[i]);
  }
  EXPECT_EQ(route["closingDialogue"], "KeMuDialogues/nubaro_fin_ruta");
}

TEST(ShippedRouteDataTest, EveryBuildingStandsOnTheRockAndItsBoxFitsItsFootprint) {
  // Paired by index with kBuildings. The first three are known to the backend by a positive id and
  // need no name; the fort has no such id, so its name has to lead to it.
  const std::pair<int, const char*> backend[] = {{1, ""}, {2, ""}, {3, ""}, {-1, "Fort Antoine"}};
  for (std::size_t i = 0; i < std::size(kBuildings); ++i) {
    const std::string id = kBuildings[i];
    SCOPED_TRACE(id);
    // The raw text is kept beside the parsed value because the number of decimals written is lost
    // once a coordinate has become a double.
    const std::string text = ReadResource("KeMuRoutes/Edificios/" + id + ".json");
    const json b = json::parse(text);
    EXPECT_EQ(b["idEdificioBackend"], backend[i].first);
    EXPECT_EQ(b["nombreEnBackend"], backend[i].second);
    EXPECT_EQ(b["anclajeRealListo"], true);
    // The box of the baked street network: Monaco-Ville.
    EXPECT_GT(b["latitudReal"].get<double>(), 43.7290);
    EXPECT_LT(b["latitudReal"].get<double>(), 43.7335);
    EXPECT_GT(b["longitudReal"].get<double>(), 7.4170);
    EXPECT_LT(b["longitudReal"].get<double>(), 7.4290);
    EXPECT_TRUE(WrittenWithSevenDecimals(text, "latitudReal"));
    EXPECT_TRUE(WrittenWithSevenDecimals(text, "longitudReal"));
    EXPECT_GE(b["rumboFachadaGrados"].get<double>(), 0);
    // 360 itself is excluded: north is written as 0, as RoundedBearing does.
    EXPECT_LT(b["rumboFachadaGrados"].get<double>(), 360);
    EXPECT_EQ(b["giroFachadaModeloGrados"], 0);
    const double width = b["anchoRealMetros"], depth = b["fondoRealMetros"];
    EXPECT_GT(width, 10);
    EXPECT_GT(depth, 10);
    // This bounds the area, not each side: 200 by 100 m passes with 20000 of the 22500 square
    // metres allowed.
    EXPECT_LT(width * depth, 150 * 150);
    const json& size = b["tamanoModeloLocalFijo"];
    // The size is width, height, depth. Exact comparison works because the building file takes
    // both the single lengths and this vector from one rounded box.
    EXPECT_EQ(size[0], width);
    EXPECT_GT(size[1].get<double>(), 0);
    EXPECT_EQ(size[2], depth);

    EXPECT_EQ(b["modelPrefab"], "KeMuModels/" + id);
    const json model = ReadJson("KeMuModels/" + id);
    EXPECT_EQ(model["mesh"]["box"]["size"], size);
    // A centre at half the height puts the bottom of the box on the ground, at y = 0.
    EXPECT_EQ(model["mesh"]["box"]["center"], json::array({0, size[1].get<double>() / 2, 0}));
    ASSERT_EQ(model["children"].size(), 1u);
    EXPECT_EQ(model["children"][0]["tag"], "Entrada");
    // The door is in the middle of the front face, half the depth along z: a depth of 58.9 puts it
    // at 29.45. ReadBuildingDoor goes the same distance from the centre along the bearing, so
    // model and map agree.
    EXPECT_EQ(model["children"][0]["position"], json::array({0, 0, depth / 2}));
  }
}

// The dialogue parses as the game reads it, its portrait exists, and the
// English and German translation gives every line.
void ExpectDialogueShips(const std::string& path) {
  // A failed ASSERT leaves only this helper, not the test that called it, so the trace is what
  // tells which dialogue a failure belongs to.
  SCOPED_TRACE(path);
  // Checked before the prefix is cut off, as the rest of the path names both the dialogue's own id
  // and its translation.
  ASSERT_TRUE(path.starts_with("KeMuDialogues/"));
  const std::string stem = path.substr(std::string("KeMuDialogues/").size());
  const engine::AssetResult<CharacterDialogueSO> loaded = engine::LoadAsset<CharacterDialogueSO>(Shipped(), path);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  const auto& dialogue = loaded.asset;
  EXPECT_EQ(dialogue->id, stem);
  EXPECT_TRUE(IsImage(dialogue->characterSpritePath)) << dialogue->characterSpritePath;
  const engine::AssetResult<DialogueTranslationSO> translated =
      engine::LoadAsset<DialogueTranslationSO>(Shipped(), "KeMuLocalization/Dialogues/" + stem);
  ASSERT_TRUE(translated.ok()) << translated.error;
  const auto& translation = translated.asset;
  EXPECT_EQ(translation->sourceDialogue, stem);
  // Equal counts are asserted first; the loop then only has to reject blank texts.
  ASSERT_EQ(translation->lines.size(), dialogue->lines.size());
  for (const DialogueTranslationSO::TranslatedLine& line : translation->lines) {
    EXPECT_FALSE(IsBlank(line.textEN));
    EXPECT_FALSE(IsBlank(line.textDE));
  }
}

TEST(ShippedRouteDataTest, EveryDialogueOfTheRouteHasItsPortraitAndTranslations) {
  for (const char* id : kBuildings) {
    const json b = Building(id);
    ExpectDialogueShips(b["dialogue"]);
    // The transition is named after the building it leads to, as in nubaro_hacia_catedral.
    EXPECT_EQ(b["introTransitionDialogue"], std::string("KeMuDialogues/nubaro_hacia_") + id);
    ExpectDialogueShips(b["introTransitionDialogue"]);
  }
  // No building file refers to the closing dialogue. The route does, and the route test above
  // holds it to this same path.
  ExpectDialogueShips("KeMuDialogues/nubaro_fin_ruta");
}

// The lowest and highest point of every box mesh under `node`, leaving out
// what a host carries (a flag on a staff): the figure's own height.
void MeshHeights(const json& node, double& bottom, double& top) {
  // Returning here skips the children too, so whatever hangs below a carried object is left out
  // with it.
  if (node.value("tag", "") == HostCharacterRig::EtiquetaSinMedir) return;
  if (node.contains("mesh")) {
    const json& box = node["mesh"]["box"];
    // A box centred at 0.85 with a size of 1.7 reaches from 0 to 1.7. Only the box's own numbers
    // count: node positions are not added, so boxes of nested nodes have to be given in the
    // figure's coordinates.
    bottom = std::min(bottom, box["center"][1].get<double>() - box["size"][1].get<double>() / 2);
    top = std::max(top, box["center"][1].get<double>() + box["size"][1].get<double>() / 2);
  }
  for (const json& child : node.value("children", json::array())) MeshHeights(child, bottom, top);
}

TEST(ShippedRouteDataTest, EveryHostStandsOnItsFeetAndBlinks) {
  for (const char* id : kBuildings) {
    const std::string prefab = Building(id)["hostCharacterPrefab"];
    SCOPED_TRACE(prefab);
    const json host = ReadJson(prefab);
    // Arrays compare in order, so IsTalking has to come before Emotion; the order of fields within
    // each parameter does not matter.
    EXPECT_EQ(host["animator"]["parameters"], json::parse(R"([{"name": "IsTalking", "type": "bool"},
                                                             {"name": "Emotion", "type": "int"}])"));
    bool skinnedBody = false, blinkingFace = false;
    for (const json& child : host["children"]) {
      skinnedBody = skinnedBody || child["mesh"].value("skinned", false);
      if (child["name"] != "Cara" && child["name"] != "Cabeza") continue;
      const std::string face = child["mesh"]["materials"][0]["textures"]["_MainTex"];
      // Blinking takes two images: the face texture in use, with "ojos" in its path, and a
      // closed-eyes one named after the prefab.
      blinkingFace = face.find("ojos") != std::string::npos && IsImage(face) && IsImage(prefab + "_ojos_cerrados");
    }
    EXPECT_TRUE(skinnedBody);
    EXPECT_TRUE(blinkingFace);
    // Starting from the infinities lets the first box set both ends, and a host without any box
    // fails both checks below.
    double bottom = INFINITY, top = -INFINITY;
    MeshHeights(host, bottom, top);
    EXPECT_DOUBLE_EQ(bottom, 0);
    EXPECT_NEAR(top, 1.7, 0.1);
  }
}

TEST(ShippedRouteDataTest, InterfaceNamesTheRouteAndItsBuildingsInThreeLanguages) {
  const engine::AssetResult<UIStringTableSO> loaded =
      engine::LoadAsset<UIStringTableSO>(Shipped(), "KeMuLocalization/UI/rutas");
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  const auto& table = loaded.asset;
  std::vector<std::string> keys = {"ruta.ruta_monaco_ville"};
  // Building names are looked up under keys such as edificio.catedral.
  for (const char* id : kBuildings) keys.push_back(std::string("edificio.") + id);
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    const auto row = std::find_if(table->entries.begin(), table->entries.end(),
                                  [&](const UIStringTableSO::Entry& e) { return e.key == key; });
    // Has to stop the test here, since the row is dereferenced next.
    ASSERT_NE(row, table->entries.end());
    EXPECT_FALSE(IsBlank(row->es));
    EXPECT_FALSE(IsBlank(row->en));
    EXPECT_FALSE(IsBlank(row->de));
  }
}

TEST(ShippedRouteDataTest, BakedLegsRunFromDoorToDoor) {
  const BakedRouteLegsParse parse = ParseBakedRouteLegs(ReadResource("KeMuRoutes/BakedRouteLegs.json"));
  ASSERT_TRUE(parse.ok) << parse.error;
  // Legs lie between neighbours, so four buildings have three legs.
  ASSERT_EQ(parse.asset.legs.size(), std::size(kBuildings) - 1);
  for (std::size_t i = 0; i + 1 < std::size(kBuildings); ++i) {
    const BakedRouteLegs::Leg& leg = parse.asset.legs[i];
    SCOPED_TRACE(leg.fromBuildingId + " -> " + leg.toBuildingId);
    EXPECT_EQ(leg.routeId, "ruta_monaco_ville");
    EXPECT_EQ(leg.fromBuildingId, kBuildings[i]);
    EXPECT_EQ(leg.toBuildingId, kBuildings[i + 1]);
    // ReadBuildingDoor takes text, so the parsed file is turned back into it. The second argument
    // is the id it falls back on when the file gives none.
    const BuildingDoorRead from = ReadBuildingDoor(Building(kBuildings[i]).dump(), kBuildings[i]);
    const BuildingDoorRead to = ReadBuildingDoor(Building(kBuildings[i + 1]).dump(), kBuildings[i + 1]);
    ASSERT_TRUE(from.door && to.door);
    // Seven decimals of a degree lie between the door and the leg's end.
    EXPECT_LT(HaversineMeters({leg.fromLat, leg.fromLon}, from.door->door), 0.05);
    // One step of the seventh decimal is about 1.1 cm of latitude, so 5 cm leaves room for
    // rounding at both points but not for a door that has moved.
    EXPECT_LT(HaversineMeters({leg.toLat, leg.toLon}, to.door->door), 0.05);
  }
}

}  // namespace
}  // namespace kemu::buildings
