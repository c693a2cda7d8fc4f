/*
 * Merges a computed geometry into the JSON text of a building file, makes a simple box model for a
 * building, and reads the door position back from a building file. An update keeps the fields it
 * does not set, in their order, and returns the rounded box it wrote, so a template made from that
 * box has the same size as the file says. The door is not stored in the building file: it follows
 * from centre, bearing and depth. Texts come in and go out without touching the disk, and failures
 * come back as a problem text instead of an exception.
 */
#include "tools/building_files.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "tools/authored_json.h"

namespace kemu::buildings {
namespace {

using nlohmann::ordered_json;

const AuthoredJsonLayout& Layout() {
  static const AuthoredJsonLayout layout{{"latitudReal", "longitudReal"}, 7};
  return layout;
}

// Divided by the number of steps per unit, so that 76.57 comes out as the
// double nearest 76.57 and is written so.
double RoundTo(double value, double stepsPerUnit) { return std::round(value * stepsPerUnit) / stepsPerUnit; }

// Lengths to the centimetre and the bearing to a tenth of a degree: finer
// than any footprint is drawn, and what a person can read.
BoxSize RoundedBox(const BuildingGeometry& geometry, double height) {
  // Only width and depth are rounded; the height is passed on as it was authored or given by
  // default.
  return {RoundTo(geometry.widthMeters, 100), height, RoundTo(geometry.depthMeters, 100)};
}

double RoundedBearing(double degrees) {
  const double rounded = RoundTo(degrees, 10);
  // Rounding can reach the full circle: 359.96 becomes 360.0, which has to be written as 0 to stay
  // below 360.
  return rounded >= 360.0 ? 0.0 : rounded;
}

// The model size's y when the file gives a positive one.
std::optional<double> AuthoredHeight(const ordered_json& file) {
  const auto it = file.find("tamanoModeloLocalFijo");
  // The checks run from left to right, so the middle element is touched only once the field is
  // known to be an array of three.
  if (it == file.end() || !it->is_array() || it->size() != 3 || !(*it)[1].is_number()) return std::nullopt;
  const double height = (*it)[1].get<double>();
  return height > 0 && std::isfinite(height) ? std::optional<double>(height) : std::nullopt;
}

ordered_json Vector3(double x, double y, double z) { return ordered_json::array({x, y, z}); }

ordered_json Box(const BoxSize& box) {
  // A box 12 m high has its centre at 6, so that it stands on y = 0.
  return {{"center", Vector3(0, box.height / 2, 0)}, {"size", Vector3(box.width, box.height, box.depth)}};
}

// The largest depth a building file may give: a door is never farther than
// half of it from the centre.
constexpr double kMaxDepthMeters = 10000;

// Files nest a few levels; the writer walks them recursively.
constexpr int kMaxNesting = 32;

// The file as an object, or `problem` set. Deep nesting is refused rather
// than overflowing the stack of the writer.
ordered_json ParseAuthored(std::string_view text, std::string& problem) {
  int deepest = 0;
  const ordered_json::parser_callback_t watch = [&](int depth, ordered_json::parse_event_t, ordered_json&) {
    // The callback only measures. Returning true keeps every value; false would drop it from the
    // result.
    deepest = std::max(deepest, depth);
    return true;
  };
  ordered_json file = ordered_json::parse(text, watch, false);
  if (file.is_discarded()) {
    problem = "is not valid JSON";
  } else if (!file.is_object()) {
    problem = "is not a JSON object";
  } else if (deepest > kMaxNesting) {
    problem = "nests deeper than " + std::to_string(kMaxNesting) + " levels";
  }
  return file;
}

BuildingDoorRead NoDoor(std::string problem) { return {std::nullopt, std::move(problem)}; }

// On failure `value` stays untouched and `error` names the key. ReadBuildingDoor chains the calls
// with ||, so the first bad field is the one reported.
bool ReadNumber(const nlohmann::json& file, const char* key, double& value, std::string& error) {
  const auto it = file.find(key);
  if (it == file.end() || !it->is_number() || !std::isfinite(it->get<double>())) {
    error = std::string("its '") + key + "' is missing or not a number";
    return false;
  }
  value = it->get<double>();
  return true;
}

}  // namespace

std::string ModelResourcePath(std::string_view buildingId) { return "KeMuModels/" + std::string(buildingId); }

BuildingFileUpdate UpdateBuildingFile(std::optional<std::string_view> existing, std::string_view buildingId,
                                      const BuildingGeometry& geometry, double defaultHeight) {
  ordered_json file = ordered_json::object();
  if (existing) {
    std::string problem;
    file = ParseAuthored(*existing, problem);
    // A refused file gives an empty text, so the problem has to be checked before the text is
    // used.
    if (!problem.empty()) return {"", {}, problem};
  }
  // A missing id is filled in. An empty one is accepted and left empty, which ReadBuildingDoor
  // treats like a missing one. A different id is refused, so that one building's geometry never
  // lands in another's file.
  const auto id = file.find("buildingId");
  if (id == file.end()) {
    file["buildingId"] = buildingId;
  } else if (!id->is_string() || (!id->get<std::string>().empty() && id->get<std::string>() != buildingId)) {
    return {"", {}, "has a 'buildingId' other than " + ordered_json(buildingId).dump()};
  }
  // The authored height has to be read before the size is overwritten below, or a height set by
  // hand would be lost.
  const BoxSize box = RoundedBox(geometry, AuthoredHeight(file).value_or(defaultHeight));
  file["modelPrefab"] = ModelResourcePath(buildingId);
  file["anclajeRealListo"] = true;
  file["latitudReal"] = geometry.center.lat;
  file["longitudReal"] = geometry.center.lon;
  file["rumboFachadaGrados"] = RoundedBearing(geometry.bearingDegrees);
  file["giroFachadaModeloGrados"] = 0;
  file["anchoRealMetros"] = box.width;
  file["fondoRealMetros"] = box.depth;
  file["tamanoModeloLocalFijo"] = Vector3(box.width, box.height, box.depth);
  return {AuthoredJsonText(file, Layout()), box, ""};
}

// Mesh and collider share one box, and the door sits on its +z face, which is therefore the front.
std::string BuildingTemplateText(std::string_view buildingId, const BoxSize& box) {
  const ordered_json stone = {{"name", "Piedra"}, {"shader", "Standard"}, {"color", {0.93, 0.89, 0.8, 1}}};
  ordered_json model = {
      {"name", buildingId},
      {"mesh", {{"box", Box(box)}, {"skinned", false}, {"materials", ordered_json::array({stone})}}},
      {"collider", {{"box", Box(box)}, {"isTrigger", false}}},
      {"children",
       ordered_json::array({{{"name", "Entrada"}, {"tag", "Entrada"}, {"position", Vector3(0, 0, box.depth / 2)}}})}};
  return AuthoredJsonText(model, Layout());
}

BuildingDoorRead ReadBuildingDoor(std::string_view text, std::string_view stem) {
  const nlohmann::json file = nlohmann::json::parse(text, nullptr, false);
  if (file.is_discarded() || !file.is_object()) return NoDoor("is not a JSON object");
  BuildingDoor door;
  const auto id = file.find("buildingId");
  // The file's own id wins; the stem stands in when the id is missing, empty or not a string.
  door.resolvedId = id != file.end() && id->is_string() && !id->get<std::string>().empty() ? id->get<std::string>()
                                                                                           : std::string(stem);
  const auto ready = file.find("anclajeRealListo");
  if (ready == file.end() || !ready->is_boolean() || !ready->get<bool>()) {
    return NoDoor("has no real location ('anclajeRealListo' is not true)");
  }
  double lat = 0, lon = 0, bearing = 0, depth = 0;
  std::string error;
  if (!ReadNumber(file, "latitudReal", lat, error) || !ReadNumber(file, "longitudReal", lon, error) ||
      !ReadNumber(file, "rumboFachadaGrados", bearing, error) || !ReadNumber(file, "fondoRealMetros", depth, error)) {
    return NoDoor(error);
  }
  // A point at exactly 0, 0 counts as never filled in. A zero in just one of the two is a valid
  // coordinate.
  if (std::fabs(lat) > 90 || std::fabs(lon) > 180 || (lat == 0 && lon == 0)) {
    return NoDoor("has no real location (latitudReal, longitudReal out of range or both 0)");
  }
  if (depth < 0 || depth > kMaxDepthMeters) return NoDoor("its 'fondoRealMetros' is not a depth of 0 to 10000 m");
  // With a depth of 58.9 the door lies 29.45 m from the centre in the direction the front faces; a
  // depth of 0 leaves it at the centre.
  door.door = OffsetAlongBearing({lat, lon}, bearing, depth / 2);
  return {door, ""};
}

}  // namespace kemu::buildings
