// What kemu-buildings reads besides the OpenStreetMap file (libosmium's
// readers are fuzzed upstream): its input lines, and building files, both the
// ones it updates and the ones a route's legs read doors from. A line is a
// request or a reason; an update keeps every field it does not own, reads
// back as written, and writes the same text when run again.

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_support.h"
#include "tools/building_files.h"
#include "tools/building_request.h"

namespace {

using namespace kemu::buildings;
using nlohmann::ordered_json;

// Hands the same input to three readers: piece by piece as request lines, whole as a building file
// to update, and whole as a file to read a door from. The update check compares the JSON before
// and after, leaving out the fields in this list, then feeds the result back in for a second
// update and a door read.
const char* const kOwnedFields[] = {
    "buildingId",      "modelPrefab",          "anclajeRealListo",        "latitudReal",
    "longitudReal",    "rumboFachadaGrados",   "giroFachadaModeloGrados", "anchoRealMetros",
    "fondoRealMetros", "tamanoModeloLocalFijo"};

bool Owned(const std::string& key) {
  for (const char* owned : kOwnedFields) {
    if (key == owned) return true;
  }
  return false;
}

void CheckRequestLines(std::string_view text) {
  // With `<=` an empty input still gives one empty line, and so does the end of a text that closes
  // with a line break: "a\n" is parsed as "a" and then "". The last step sets begin to size + 1,
  // which ends the loop.
  for (std::size_t begin = 0; begin <= text.size();) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    const BuildingRequestParse parse = ParseBuildingRequest(text.substr(begin, end - begin));
    fuzzing::Require(parse.request.has_value() != !parse.error.empty(), "a line is a request or a reason");
    if (parse.request) {
      fuzzing::Require(IsSafeBuildingId(parse.request->buildingId), "a request's id is safe as a file stem");
      fuzzing::Require(parse.request->osmId > 0, "a request's object id is above 0");
    }
    begin = end + 1;
  }
}

BuildingGeometry SomeGeometry() {
  BuildingGeometry g;
  g.center = {43.7303441, 7.4226596};
  g.widthMeters = 76.5711;
  g.depthMeters = 39.8649;
  // Close enough to a full turn that rounding to one decimal gives 360.0, the case for which
  // CheckUpdate expects 0.
  g.bearingDegrees = 359.97;
  // Half the depth from the centre along the bearing, here about 19.93 m.
  g.door = OffsetAlongBearing(g.center, g.bearingDegrees, g.depthMeters / 2);
  return g;
}

void CheckUpdate(std::string_view text) {
  const BuildingFileUpdate update = UpdateBuildingFile(text, "fuzz", SomeGeometry(), 15);
  fuzzing::Require(update.text.empty() != update.error.empty(), "an update is a text or a reason");
  if (update.text.empty()) return;
  // Parsed in the throwing form: an update that gave a text for input that is not JSON would end
  // the run here with an exception.
  const ordered_json before = ordered_json::parse(text);
  const ordered_json after = ordered_json::parse(update.text, nullptr, false);
  fuzzing::Require(after.is_object(), "an updated file is a JSON object");
  for (auto it = before.begin(); it != before.end(); ++it) {
    if (Owned(it.key())) continue;
    fuzzing::Require(after.contains(it.key()) && after.at(it.key()) == it.value(), "fields it does not own are kept");
  }
  fuzzing::Require(after.at("rumboFachadaGrados") == 0.0, "a bearing that rounds to 360 is written as 0");
  fuzzing::Require(std::isfinite(update.box.height) && update.box.height > 0, "the box has a height");
  // The first result goes back in with the same geometry, so a value that drifts between updates
  // shows up as a different text.
  const BuildingFileUpdate again = UpdateBuildingFile(update.text, "fuzz", SomeGeometry(), 15);
  fuzzing::Require(again.text == update.text, "a second update writes the same text");
  const BuildingDoorRead door = ReadBuildingDoor(update.text, "fuzz");
  fuzzing::Require(door.door.has_value(), "an updated file has a door");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzzing::AsText(data, size);
  CheckRequestLines(text);
  CheckUpdate(text);
  const BuildingDoorRead door = ReadBuildingDoor(text, "fuzz");
  fuzzing::Require(door.door.has_value() != !door.error.empty(), "a file has a door or a reason");
  if (door.door) {
    fuzzing::Require(std::isfinite(door.door->door.lat) && std::isfinite(door.door->door.lon), "a door is a place");
  }
  return 0;
}
