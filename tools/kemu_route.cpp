// kemu-route: walking routes over a street-network file, computed with the
// game's own street graph exactly as the game builds it for its baked network.
//
//   kemu-route [--snap METERS] FILE
//       stdin:  fromLat,fromLon,toLat,toLon        one route per line
//       stdout: length_m,points                    "," when there is no route
//   kemu-route --legs [--snap METERS] [--baked-utc TIME] FILE
//       stdin:  routeId,fromBuildingId,toBuildingId,fromLat,fromLon,toLat,toLon
//       stdout: the baked route legs JSON asset (only when every leg has a route)
//
// A bad input line is reported on stderr with its number and text (cut short,
// control and non-UTF-8 bytes escaped); the other lines go on. A line longer
// than kMaxLineBytes stops the reading: the input is not what this tool reads.
// Exit status: 0 when every line was answered with a route (or with "," in CSV
// mode), 1 when a line was bad or a leg had no route, 2 for usage errors and
// unreadable or unusable files.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/text_excerpt.h"
#include "game/routes/baked_route_legs.h"
#include "game/routes/baked_street_network.h"
#include "game/routes/invariant_decimal.h"
#include "game/routes/local_street_graph.h"
#include "game/routes/route_geometry.h"
#include "tools/street_network_file.h"

namespace {

using engine::TextExcerpt;
using kemu::GeoPoint;

// The game snaps both ends of a baked-network route within this distance.
constexpr float kNetworkSnapMeters = 120.0f;
// A query is seven short fields.
constexpr std::size_t kMaxLineBytes = 4096;

struct Options {
  std::string file;                       // street-network file; required
  bool legs = false;                      // emit baked legs JSON instead of CSV
  float snapMeters = kNetworkSnapMeters;  // snap limit of both ends, metres; 120
  std::string bakedUtc;                   // bake time written into legs; now when empty
};

struct Route {
  bool found = false;
  float lengthMeters = 0;
  std::vector<GeoPoint> points;
};

void PrintUsage() {
  std::cerr << "usage: kemu-route [--legs] [--snap METERS] [--baked-utc TIME] STREET_NETWORK_FILE\n"
               "  reads fromLat,fromLon,toLat,toLon lines on standard input and prints\n"
               "  length_m,points per line (\",\" when there is no route); with --legs reads\n"
               "  routeId,fromBuildingId,toBuildingId,fromLat,fromLon,toLat,toLon lines and\n"
               "  prints the baked route legs JSON.\n";
}

void ReportArgument(std::string_view problem, std::string_view value) {
  std::cerr << "kemu-route: " << problem << " \"" << TextExcerpt(value) << "\"\n";
}

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool takesValue = arg == "--snap" || arg == "--baked-utc";
    if (takesValue && i + 1 >= argc) {
      std::cerr << "kemu-route: " << arg << " needs a value\n";
      return std::nullopt;
    }
    double value = 0;
    if (arg == "--legs") {
      options.legs = true;
    } else if (arg == "--snap") {
      const std::string_view text = argv[++i];
      if (!kemu::TryParseInvariantDouble(text, value) || !(value > 0) || value > 1e6) {
        ReportArgument("--snap needs a distance in metres, above 0 and at most 1000000, not", text);
        return std::nullopt;
      }
      options.snapMeters = static_cast<float>(value);
    } else if (arg == "--baked-utc") {
      options.bakedUtc = argv[++i];
      if (!engine::IsValidUtf8(options.bakedUtc)) {
        ReportArgument("--baked-utc is not UTF-8 text:", options.bakedUtc);
        return std::nullopt;
      }
    } else if (arg.starts_with("-")) {
      ReportArgument("unknown option", arg);
      return std::nullopt;
    } else if (!options.file.empty()) {
      ReportArgument("unexpected argument after the street-network file:", arg);
      return std::nullopt;
    } else {
      options.file = arg;
    }
  }
  if (options.file.empty()) {
    std::cerr << "kemu-route: no street-network file given\n";
    return std::nullopt;
  }
  return options;
}

std::optional<kemu::LocalStreetGraph> LoadGraph(const std::string& file) {
  const std::optional<kemu::BakedStreetNetworkData> network = kemu::tools::LoadStreetNetworkFile(file, "kemu-route");
  if (!network) return std::nullopt;
  return network->BuildGraph();
}

std::vector<std::string_view> SplitCommas(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t begin = 0;
  for (size_t comma; (comma = line.find(',', begin)) != std::string_view::npos; begin = comma + 1) {
    fields.push_back(kemu::TrimAscii(line.substr(begin, comma - begin)));
  }
  fields.push_back(kemu::TrimAscii(line.substr(begin)));
  return fields;
}

// Reads latitude, longitude pairs from fields[first..first + 3].
bool ParseEnds(const std::vector<std::string_view>& fields, size_t first, GeoPoint& from, GeoPoint& to) {
  double v[4] = {};
  for (size_t i = 0; i < 4; ++i) {
    if (!kemu::TryParseInvariantDouble(fields[first + i], v[i])) return false;
  }
  if (std::fabs(v[0]) > 90 || std::fabs(v[2]) > 90 || std::fabs(v[1]) > 180 || std::fabs(v[3]) > 180) {
    return false;
  }
  from = {v[0], v[1]};
  to = {v[2], v[3]};
  return true;
}

Route FindRoute(kemu::LocalStreetGraph& graph, GeoPoint from, GeoPoint to, float snapMeters, kemu::StreetPath& path) {
  Route route;
  route.found = graph.FindPath(graph.ToLocal(from), graph.ToLocal(to), snapMeters, path);
  if (!route.found) return route;
  route.lengthMeters = path.lengthMeters;
  for (const engine::Vector2& p : path.points) route.points.push_back(graph.ToGeo(p));
  return route;
}

void ReportLine(int number, std::string_view line, std::string_view problem) {
  std::cerr << "kemu-route: line " << number << ": \"" << TextExcerpt(line) << "\" " << problem << "\n";
}

enum class LineRead { Line, End, TooLong };

// std::getline with a cap: the input may be anything, /dev/zero included.
LineRead ReadLine(std::streambuf& in, std::string& line) {
  line.clear();
  for (int c; (c = in.sbumpc()) != std::char_traits<char>::eof();) {
    if (c == '\n') return LineRead::Line;
    if (line.size() == kMaxLineBytes) return LineRead::TooLong;
    line.push_back(static_cast<char>(c));
  }
  return line.empty() ? LineRead::End : LineRead::Line;
}

struct Query {
  int number = 0;                        // 1-based input line
  std::string_view line;                 // trimmed text
  std::vector<std::string_view> fields;  // comma-separated, trimmed
  GeoPoint from;
  GeoPoint to;
};

// Runs one route per input line. A line that is not `fieldCount` fields with
// the two ends from field `firstEnd` on is reported and handed over without a
// route. `handle(query, route)` returns false when the line failed; the
// result is 1 when any line failed, else 0.
template <typename Handle>
int ForEachQuery(kemu::LocalStreetGraph& graph, const Options& options, size_t fieldCount, size_t firstEnd,
                 std::string_view expected, Handle&& handle) {
  kemu::StreetPath path;
  int status = 0;
  std::string raw;
  for (int number = 1;; ++number) {
    const LineRead read = ReadLine(*std::cin.rdbuf(), raw);
    if (read == LineRead::End) break;
    if (read == LineRead::TooLong) {
      ReportLine(number, raw, "is longer than " + std::to_string(kMaxLineBytes) + " bytes; stopped reading");
      return 1;
    }
    Query query;
    query.number = number;
    query.line = kemu::TrimAscii(raw);
    query.fields = SplitCommas(query.line);
    if (query.fields.size() != fieldCount || !ParseEnds(query.fields, firstEnd, query.from, query.to)) {
      ReportLine(number, query.line, "is not " + std::string(expected));
      handle(query, nullptr);
      status = 1;
      continue;
    }
    const Route route = FindRoute(graph, query.from, query.to, options.snapMeters, path);
    if (!handle(query, &route)) status = 1;
  }
  return status;
}

int RunCsv(kemu::LocalStreetGraph& graph, const Options& options) {
  return ForEachQuery(graph, options, 4, 0, "fromLat,fromLon,toLat,toLon in decimal degrees",
                      [](const Query&, const Route* route) {
                        if (route == nullptr || !route->found) {
                          std::cout << ",\n";
                          return true;
                        }
                        char out[64];
                        std::snprintf(out, sizeof out, "%.2f,%zu\n", route->lengthMeters, route->points.size());
                        std::cout << out;
                        return true;
                      });
}

std::string UtcNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

double Round7(double degrees) { return std::round(degrees * 1e7) / 1e7; }

kemu::BakedRouteLegs::Leg MakeLeg(const std::vector<std::string_view>& fields, GeoPoint from, GeoPoint to,
                                  const Route& route, const std::string& bakedUtc) {
  kemu::BakedRouteLegs::Leg leg;
  leg.routeId = fields[0];
  leg.fromBuildingId = fields[1];
  leg.toBuildingId = fields[2];
  leg.fromLat = from.lat;
  leg.fromLon = from.lon;
  leg.toLat = to.lat;
  leg.toLon = to.lon;
  for (const GeoPoint& p : route.points) leg.points.push_back({Round7(p.lat), Round7(p.lon)});
  leg.lengthMeters = std::round(kemu::PolylineLengthMeters(leg.points) * 100.0f) / 100.0f;
  leg.bakedUtc = bakedUtc;
  leg.source = "kemu-route";
  return leg;
}

constexpr const char* kIdNames[] = {"routeId", "fromBuildingId", "toBuildingId"};

int RunLegs(kemu::LocalStreetGraph& graph, const Options& options) {
  const std::string bakedUtc = options.bakedUtc.empty() ? UtcNow() : options.bakedUtc;
  kemu::BakedRouteLegs asset;
  const int status = ForEachQuery(
      graph, options, 7, 3, "routeId,fromBuildingId,toBuildingId,fromLat,fromLon,toLat,toLon",
      [&](const Query& query, const Route* route) {
        if (route == nullptr) return false;
        for (size_t i = 0; i < 3; ++i) {
          if (engine::IsValidUtf8(query.fields[i])) continue;
          ReportLine(query.number, query.line, "has a " + std::string(kIdNames[i]) + " that is not UTF-8 text");
          return false;
        }
        if (!route->found) {
          ReportLine(query.number, query.line, "has no route");
          return false;
        }
        asset.legs.push_back(MakeLeg(query.fields, query.from, query.to, *route, bakedUtc));
        return true;
      });
  if (status == 0) std::cout << kemu::BakedRouteLegsToJson(asset);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseArguments(argc, argv);
  if (!options) {
    PrintUsage();
    return 2;
  }
  try {
    std::optional<kemu::LocalStreetGraph> graph = LoadGraph(options->file);
    if (!graph) return 2;
    return options->legs ? RunLegs(*graph, *options) : RunCsv(*graph, *options);
  } catch (const std::exception& e) {
    // Out of memory, mostly; still one line and an exit status, not an abort.
    std::cerr << "kemu-route: stopped: " << TextExcerpt(e.what()) << "\n";
    return 2;
  }
}
