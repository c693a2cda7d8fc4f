// kemu-buildings: the placement of the route's landmark buildings, measured
// on their OpenStreetMap footprints.
//
//   kemu-buildings [--height METRES] OSM_FILE STREET_NETWORK_FILE RESOURCES_DIR
//       stdin:  buildingId,way|relation,osm-id          one building per line
//       writes: RESOURCES_DIR/KeMuRoutes/Edificios/<id>.json (geometry fields
//               only; the rest of an existing file is kept as it is) and
//               RESOURCES_DIR/KeMuModels/<id>.json (the box template, whole)
//       stdout: buildingId,doorLat,doorLon              one line per building written
//       stderr: per building its centre, size, bearing and door, and every problem
//   kemu-buildings --route-legs RESOURCES_DIR ROUTE_PATH
//       stdout: routeId,fromBuildingId,toBuildingId,fromLat,fromLon,toLat,toLon
//               from door to door for each pair of consecutive buildings of the
//               route, the input of kemu-route --legs
//
// Per footprint: the least-area rectangle around it; its door side is the one
// whose midpoint is nearest a street segment of the network, the door that
// midpoint. Only streets a walker can be routed along count: those of the
// network's largest connected part that do not pass through the footprint
// (a road tunnel under a building is not the street in front of it). --height is the box height of a building whose
// file gives none (15 m by default). Exit status: 0 when every building (or leg) was done, 1 when one was not (a bad
// line, an object missing or without a closed footprint, a file that cannot be updated), 2 for usage errors and
// unreadable input files.

#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/text_excerpt.h"
#include "engine/store/regular_file.h"
#include "engine/store/resources.h"
#include "game/routes/invariant_decimal.h"
#include "tools/building_files.h"
#include "tools/building_geometry.h"
#include "tools/building_request.h"
#include "tools/osm_footprints.h"
#include "tools/replace_file.h"
#include "tools/routable_streets.h"
#include "tools/street_network_file.h"

namespace {

namespace fs = std::filesystem;
using namespace kemu::buildings;

constexpr std::string_view kTool = "kemu-buildings";
constexpr std::size_t kMaxInputBytes = 1 << 20;
constexpr std::uint64_t kMaxBuildingFileBytes = 1 << 20;
constexpr double kDefaultHeightMeters = 15;

struct Options {
  bool routeLegs = false;
  double heightMeters = kDefaultHeightMeters;
  std::vector<std::string> files;  // OSM, network, resources; or resources, route path
};

void PrintUsage() {
  std::cerr << "usage: kemu-buildings [--height METRES] OSM_FILE STREET_NETWORK_FILE RESOURCES_DIR\n"
               "         reads buildingId,way|relation,osm-id lines on standard input, updates each\n"
               "         building's file and box template and prints buildingId,doorLat,doorLon\n"
               "       kemu-buildings --route-legs RESOURCES_DIR ROUTE_PATH\n"
               "         prints the door-to-door legs of a route for kemu-route --legs\n";
}

void Report(std::string_view message) { std::cerr << kTool << ": " << message << "\n"; }

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--route-legs") {
      options.routeLegs = true;
    } else if (arg == "--height") {
      if (i + 1 >= argc) {
        Report("--height needs a value");
        return std::nullopt;
      }
      const std::string_view text = argv[++i];
      if (!kemu::TryParseInvariantDouble(text, options.heightMeters) || !(options.heightMeters > 0) ||
          options.heightMeters > 1000) {
        Report("--height needs metres, above 0 and at most 1000, not \"" + engine::TextExcerpt(text) + "\"");
        return std::nullopt;
      }
    } else if (arg.starts_with("-")) {
      Report("unknown option \"" + engine::TextExcerpt(arg) + "\"");
      return std::nullopt;
    } else {
      options.files.emplace_back(arg);
    }
  }
  const std::size_t wanted = options.routeLegs ? 2 : 3;
  if (options.files.size() != wanted) {
    Report("expected " + std::to_string(wanted) + " arguments, got " + std::to_string(options.files.size()));
    return std::nullopt;
  }
  return options;
}

std::string Degrees(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7f", value);
  return text;
}

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Standard input as trimmed lines, at most kMaxInputBytes of it.
std::optional<std::vector<std::string>> ReadInputLines() {
  std::string text;
  std::streambuf& in = *std::cin.rdbuf();
  for (int c; (c = in.sbumpc()) != std::char_traits<char>::eof();) {
    if (text.size() == kMaxInputBytes) {
      Report("standard input is longer than " + std::to_string(kMaxInputBytes) + " bytes; nothing was done");
      return std::nullopt;
    }
    text.push_back(static_cast<char>(c));
  }
  std::vector<std::string> lines;
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    lines.emplace_back(kemu::TrimAscii(std::string_view(text).substr(begin, end - begin)));
    begin = end + 1;
  }
  return lines;
}

// The requests of the good lines; each bad one is reported.
std::vector<BuildingRequest> ParseRequests(const std::vector<std::string>& lines, bool& failed) {
  std::vector<BuildingRequest> requests;
  std::set<std::string, std::less<>> ids;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const std::string where = "line " + std::to_string(i + 1) + ": \"" + engine::TextExcerpt(lines[i]) + "\" ";
    BuildingRequestParse parse = ParseBuildingRequest(lines[i]);
    if (parse.request && !ids.insert(parse.request->buildingId).second) {
      parse = {std::nullopt, "names a building already given"};
    }
    if (!parse.request) {
      Report(where + parse.error);
      failed = true;
      continue;
    }
    requests.push_back(*parse.request);
  }
  return requests;
}

// The building file's current text; none for a file that does not exist yet.
// False (after a report) when it exists but cannot be read.
bool ReadExisting(const fs::path& path, std::optional<std::string>& text) {
  const engine::RegularFileRead read = engine::ReadRegularFile(path.string(), kMaxBuildingFileBytes);
  if (read.ok()) text = *read.text;
  if (read.ok() || read.error == ENOENT) return true;
  Report("cannot read building file: " + read.message);
  return false;
}

bool WriteBuilding(const fs::path& resources, const BuildingRequest& request, const BuildingGeometry& geometry,
                   double defaultHeight) {
  const fs::path buildingFile = resources / "KeMuRoutes" / "Edificios" / (request.buildingId + ".json");
  const fs::path modelFile = resources / (ModelResourcePath(request.buildingId) + ".json");
  std::optional<std::string> existing;
  if (!ReadExisting(buildingFile, existing)) return false;
  const BuildingFileUpdate update = UpdateBuildingFile(existing, request.buildingId, geometry, defaultHeight);
  if (!update.error.empty()) {
    Report(engine::QuotedName(buildingFile.string()) + " " + update.error + "; it is left as it was");
    return false;
  }
  for (const auto& [path, text] : {std::pair{modelFile, BuildingTemplateText(request.buildingId, update.box)},
                                   std::pair{buildingFile, update.text}}) {
    const std::string error = kemu::tools::ReplaceFile(path, text);
    if (!error.empty()) {
      Report(error);
      return false;
    }
  }
  return true;
}

void DescribeBuilding(const BuildingRequest& request, const BuildingGeometry& g) {
  Report(request.buildingId + " (" + OsmObjectName(request.kind, request.osmId) + "): centre " + Degrees(g.center.lat) +
         "," + Degrees(g.center.lon) + "; facade " + Fixed(g.widthMeters, 2) + " m, depth " + Fixed(g.depthMeters, 2) +
         " m, facing " + Fixed(g.bearingDegrees, 1) + " deg; door " + Degrees(g.door.lat) + "," + Degrees(g.door.lon) +
         ", " + Fixed(g.doorStreetMeters, 1) + " m from a street");
}

// Measures one building and writes its files; false after a report.
bool DoBuilding(const Options& options, const BuildingRequest& request, const Footprint& footprint,
                const std::vector<kemu::GeoPolyline>& streets) {
  if (!footprint.error.empty()) {
    Report(request.buildingId + ": " + footprint.error);
    return false;
  }
  const BuildingGeometryResult result = ComputeBuildingGeometry(footprint.rings, streets);
  if (!result.geometry) {
    Report(request.buildingId + ": " + OsmObjectName(request.kind, request.osmId) + ": " + result.error);
    return false;
  }
  DescribeBuilding(request, *result.geometry);
  if (!WriteBuilding(options.files[2], request, *result.geometry, options.heightMeters)) return false;
  std::cout << request.buildingId << "," << Degrees(result.geometry->door.lat) << ","
            << Degrees(result.geometry->door.lon) << "\n";
  return true;
}

int RunBuildings(const Options& options) {
  bool failed = false;
  const std::optional<std::vector<std::string>> lines = ReadInputLines();
  if (!lines) return 2;
  const std::vector<BuildingRequest> requests = ParseRequests(*lines, failed);
  const std::optional<kemu::BakedStreetNetworkData> network =
      kemu::tools::LoadStreetNetworkFile(options.files[1], kTool);
  if (!network) return 2;
  const std::vector<kemu::GeoPolyline> streets = kemu::tools::RoutableStreetSegments(*network);
  const OsmFootprints footprints = ReadOsmFootprints(options.files[0], requests);
  if (!footprints.fileError.empty()) {
    Report(footprints.fileError);
    return 2;
  }
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (!DoBuilding(options, requests[i], footprints.footprints[i], streets)) failed = true;
  }
  return failed ? 1 : 0;
}

// An id written into a comma-separated line must not break it.
bool FitsOnALine(std::string_view id) {
  return !id.empty() && id.find_first_of(",\r\n") == std::string_view::npos && engine::IsValidUtf8(id);
}

// The doors of the route's buildings in visit order; an empty slot is
// skipped, as the game skips it, so the leg joins its neighbours. False after
// reporting every building that gives no door.
bool RouteDoors(engine::ResourceFolder& folder, const std::string& name, const nlohmann::json& buildings,
                std::vector<BuildingDoor>& doors) {
  bool ok = true;
  for (const nlohmann::json& entry : buildings) {
    if (entry.is_null()) continue;
    const std::string path = entry.is_string() ? entry.get<std::string>() : entry.dump();
    const engine::TextAssetPtr building = entry.is_string() ? folder.LoadText(path) : nullptr;
    BuildingDoorRead read = building ? ReadBuildingDoor(building->text, building->name)
                                     : BuildingDoorRead{std::nullopt, "is not a building file under the resources"};
    if (read.door && !FitsOnALine(read.door->resolvedId))
      read = {std::nullopt, "has an id with a comma or a line break"};
    if (!read.door) {
      Report(name + ": building " + engine::QuotedExcerpt(path) + " " + read.error);
      ok = false;
      continue;
    }
    doors.push_back(*read.door);
  }
  return ok;
}

int RunRouteLegs(const Options& options) {
  engine::ResourceFolder folder(options.files[0]);
  const engine::TextAssetPtr route = folder.LoadText(options.files[1]);
  if (route == nullptr) {
    Report("no route " + engine::QuotedName(options.files[1]) + " under " + engine::QuotedName(options.files[0]));
    return 2;
  }
  const nlohmann::json file = nlohmann::json::parse(route->text, nullptr, false);
  const std::string name = engine::QuotedName(route->path);
  const auto idField = file.is_object() ? file.find("routeId") : file.end();
  const std::string routeId = idField != file.end() && idField->is_string() && !idField->get<std::string>().empty()
                                  ? idField->get<std::string>()
                                  : route->name;
  if (!file.is_object() || !FitsOnALine(routeId) || !file.contains("buildings") || !file.at("buildings").is_array()) {
    Report(name + " is not a route: a JSON object with a 'buildings' list and a routeId without commas or line breaks");
    return 2;
  }
  std::vector<BuildingDoor> doors;
  if (!RouteDoors(folder, name, file.at("buildings"), doors)) return 1;
  for (std::size_t i = 1; i < doors.size(); ++i) {
    std::cout << routeId << "," << doors[i - 1].resolvedId << "," << doors[i].resolvedId << ","
              << Degrees(doors[i - 1].door.lat) << "," << Degrees(doors[i - 1].door.lon) << ","
              << Degrees(doors[i].door.lat) << "," << Degrees(doors[i].door.lon) << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseArguments(argc, argv);
  if (!options) {
    PrintUsage();
    return 2;
  }
  try {
    return options->routeLegs ? RunRouteLegs(*options) : RunBuildings(*options);
  } catch (const std::exception& e) {
    Report("stopped: " + engine::TextExcerpt(e.what()));
    return 2;
  }
}
