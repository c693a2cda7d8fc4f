/*
 * Turns the text of a baked street network into a bounding box with polylines and keeps one shared
 * result per resource path. BakedStreetNetwork::Get looks in the cache first; otherwise it reads
 * the text through BakedAssetText, parses it, logs the outcome and stores it. ParseStreetNetwork
 * checks the header before any street, because a bad box rejects the whole text while a bad point
 * further down costs only itself. The network's own methods then test coverage and build the
 * street graph from the box and polylines.
 */
#include "game/routes/baked_street_network.h"

#include <cmath>
#include <map>

#include "engine/base/log.h"
#include "engine/base/text_excerpt.h"
#include "game/routes/baked_asset_text.h"
#include "game/routes/invariant_decimal.h"

namespace kemu {
namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr size_t kQuotedTextLimit = 60;
// In the order of the header's values, so that kBoxNames[i] names tokens[i + 1].
constexpr const char* kBoxNames[] = {"south", "west", "north", "east"};

std::string Quoted(std::string_view text) { return "\"" + engine::TextExcerpt(text, kQuotedTextLimit) + "\""; }

// Splits at every occurrence of `separator`, keeping empty pieces.
template <typename Fn>
void ForEachPiece(std::string_view text, char separator, Fn&& fn) {
  size_t begin = 0;
  for (;;) {
    const size_t end = text.find(separator, begin);
    // The last piece runs to the end of the text, so `fn` is called once more than there are
    // separators: "a  b" split at blanks gives "a", "" and "b", and an empty text gives one empty
    // piece.
    fn(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    if (end == std::string_view::npos) return;
    begin = end + 1;
  }
}

std::string_view StripUtf8Bom(std::string_view text) {
  // Left in place, the mark would stick to the first token and "v1" would not match.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

// Fills the box from the header line; returns the problem, empty when none.
std::string ParseHeader(std::string_view header, BakedStreetNetworkData& network) {
  std::vector<std::string_view> tokens;
  ForEachPiece(header, ' ', [&](std::string_view t) { tokens.push_back(t); });
  // Two blanks in a row produce an empty token that takes the place of a number and shifts the
  // rest. Tokens after the fifth are ignored.
  if (tokens.size() < 5 || tokens[0] != "v1") {
    return "the first line must be \"v1 south west north east\" with single blanks, but reads " + Quoted(header);
  }
  double box[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (!TryParseInvariantDouble(tokens[i + 1], box[i])) {
      return std::string("header value ") + kBoxNames[i] + " " + Quoted(tokens[i + 1]) +
             " is not a decimal number (use a decimal point and single blanks)";
    }
  }
  const bool inRange =
      std::fabs(box[0]) <= 90 && std::fabs(box[2]) <= 90 && std::fabs(box[1]) <= 180 && std::fabs(box[3]) <= 180;
  // Testing for "in range" and negating it also turns away NaN. Equal edges are accepted, so a box
  // may have no height or width.
  if (!inRange || box[0] > box[2] || box[1] > box[3]) {
    return "header box " + Quoted(header) + " is not south <= north and west <= east in degrees";
  }
  // Filled only after every check has passed, so a rejected header leaves the box untouched.
  network.south = box[0];
  network.west = box[1];
  network.north = box[2];
  network.east = box[3];
  return {};
}

// Everything after the first comma is taken as the longitude. `point` is written only on success.
bool TryParsePoint(std::string_view token, GeoPoint& point) {
  const size_t comma = token.find(',');
  if (comma == std::string_view::npos || comma == 0) return false;
  double lat = 0;
  double lon = 0;
  if (!TryParseInvariantDouble(token.substr(0, comma), lat) || !TryParseInvariantDouble(token.substr(comma + 1), lon)) {
    return false;
  }
  if (std::fabs(lat) > 90 || std::fabs(lon) > 180) return false;
  point = {lat, lon};
  return true;
}

// Reads one street. Bad tokens are counted and left out, and the good points on either side are
// joined: "43.73,7.41 x 43.74,7.42" gives a line of two points and one dropped token.
void ParsePolylineLine(std::string_view line, int lineNumber, StreetNetworkParse& result) {
  GeoPolyline polyline;
  int tokenCount = 0;
  auto takeToken = [&](std::string_view token) {
    ++tokenCount;
    if (token.empty()) return;
    GeoPoint point;
    if (TryParsePoint(token, point)) {
      polyline.push_back(point);
      return;
    }
    if (result.droppedTokens++ == 0) {
      result.firstDroppedLine = lineNumber;
      result.firstDroppedToken = std::string(token);
    }
  };
  // Blanks separate tokens; a tab does too, so that it never glues two points.
  ForEachPiece(line, ' ', [&](std::string_view piece) { ForEachPiece(piece, '\t', takeToken); });
  if (tokenCount < 2) return;
  // A single point makes no street, so the line adds nothing, though its dropped tokens stay
  // counted.
  if (polyline.size() > 1) result.network.polylines.push_back(std::move(polyline));
}

void LogLoad(const StreetNetworkParse& parse) {
  switch (parse.status) {
    case StreetNetworkParseStatus::NoText:
      return;
    case StreetNetworkParseStatus::BadHeader:
      engine::Log::Warning("[BakedStreetNetwork] No se pudo leer la red horneada: " + parse.error);
      return;
    case StreetNetworkParseStatus::Loaded:
      break;
  }
  engine::Log::Info("[BakedStreetNetwork] Red de calles horneada cargada: " +
                    std::to_string(parse.network.polylines.size()) + " calles.");
  if (parse.droppedTokens > 0) {
    engine::Log::Warning("[BakedStreetNetwork] Se descartaron " + std::to_string(parse.droppedTokens) +
                         " puntos mal escritos; el primero en la linea " + std::to_string(parse.firstDroppedLine) +
                         ": " + Quoted(parse.firstDroppedToken) + " (se espera latitud,longitud con punto decimal).");
  }
}

// The transparent comparison lets Get search with a string_view without first building a string.
std::map<std::string, std::shared_ptr<const BakedStreetNetworkData>, std::less<>>& Cache() {
  static std::map<std::string, std::shared_ptr<const BakedStreetNetworkData>, std::less<>> cache;
  return cache;
}

}  // namespace

// The centre is written even when the result is false; BuildGraph relies on that and ignores the
// result.
bool BakedStreetNetworkData::TryGetCenter(double& lat, double& lon) const {
  lat = (south + north) * 0.5;
  lon = (west + east) * 0.5;
  return Available();
}

bool BakedStreetNetworkData::Covers(double lat, double lon, float marginMeters) const {
  if (!Available()) return false;
  const double dLat = marginMeters / kMetersPerDegree;
  // A degree of longitude shrinks with the cosine of the latitude, so the same metres span more
  // degrees: at 60 degrees the cosine is 0.5 and the margin is twice that of latitude. A positive
  // margin narrows the box, a negative one widens it.
  const double dLon = marginMeters / (kMetersPerDegree * std::cos(lat * kDegToRad));
  return lat >= south + dLat && lat <= north - dLat && lon >= west + dLon && lon <= east - dLon;
}

LocalStreetGraph BakedStreetNetworkData::BuildGraph() const {
  double lat = 0;
  double lon = 0;
  TryGetCenter(lat, lon);
  // The box centre serves as the graph's origin, so the box has to be set before this is called.
  LocalStreetGraph graph(lat, lon, kNetworkGraphMergeToleranceMeters);
  for (const GeoPolyline& polyline : polylines) graph.AddPolyline(polyline, 0);
  return graph;
}

StreetNetworkParse ParseStreetNetwork(std::string_view text) {
  StreetNetworkParse result;
  text = StripUtf8Bom(text);
  const size_t firstBreak = text.find('\n');
  // A header with no line break after it counts as no text, and the result goes back with its
  // starting values.
  if (text.empty() || firstBreak == std::string_view::npos) return result;
  BakedStreetNetworkData network;
  result.error = ParseHeader(TrimAscii(text.substr(0, firstBreak)), network);
  if (!result.error.empty()) {
    result.status = StreetNetworkParseStatus::BadHeader;
    return result;
  }
  result.status = StreetNetworkParseStatus::Loaded;
  // Moved in before the lines are read, because ParsePolylineLine appends to result.network.
  result.network = std::move(network);
  int lineNumber = 1;
  ForEachPiece(text.substr(firstBreak + 1), '\n', [&](std::string_view line) {
    ++lineNumber;
    line = TrimAscii(line);
    if (!line.empty()) ParsePolylineLine(line, lineNumber, result);
  });
  return result;
}

// Never returns null: a missing or rejected asset gives a network without streets. That result is
// cached too, so the asset is read and logged once per path until Reset.
std::shared_ptr<const BakedStreetNetworkData> BakedStreetNetwork::Get(std::string_view resourcePath) {
  auto& cache = Cache();
  if (const auto it = cache.find(resourcePath); it != cache.end()) return it->second;
  StreetNetworkParse parse;
  if (const std::optional<std::string> text = BakedAssetText::Read(resourcePath)) {
    parse = ParseStreetNetwork(*text);
  }
  LogLoad(parse);
  auto network = std::make_shared<const BakedStreetNetworkData>(std::move(parse.network));
  cache.emplace(std::string(resourcePath), network);
  return network;
}

// Drops only the cache's own references; a caller still holding a network keeps it, and the next
// Get reads the asset again.
void BakedStreetNetwork::Reset() { Cache().clear(); }

}  // namespace kemu
