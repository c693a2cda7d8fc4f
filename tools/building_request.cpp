/*
 * Reads one comma-separated input line into a building id, an object kind and an object number.
 * ParseBuildingRequest splits and trims the fields, then checks them from left to right and stops
 * at the first bad one, so the error names a single problem.
 */
#include "tools/building_request.h"

#include <charconv>
#include <vector>

#include "engine/base/text_excerpt.h"
#include "game/routes/invariant_decimal.h"

namespace kemu::buildings {
namespace {

constexpr std::size_t kMaxIdLength = 64;

// Plain ranges keep the answer independent of the locale, and bytes outside ASCII fail them
// whether char is signed or not.
bool IsIdChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The problem is a phrase without a subject, to follow whatever name the caller gives the line.
BuildingRequestParse Bad(std::string problem) { return {std::nullopt, std::move(problem)}; }

}  // namespace

bool IsSafeBuildingId(std::string_view id) {
  if (id.empty() || id.size() > kMaxIdLength) return false;
  for (const char c : id) {
    if (!IsIdChar(c)) return false;
  }
  return true;
}

BuildingRequestParse ParseBuildingRequest(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t begin = 0;;) {
    const std::size_t comma = line.find(',', begin);
    // Empty fields are kept, so "a,,5" has three fields and fails on its type, while an empty line
    // has one and fails the count.
    fields.push_back(TrimAscii(line.substr(begin, comma == std::string_view::npos ? comma : comma - begin)));
    if (comma == std::string_view::npos) break;
    begin = comma + 1;
  }
  if (fields.size() != 3) return Bad("is not buildingId,way|relation,osm-id");
  if (!IsSafeBuildingId(fields[0])) {
    return Bad("has the building id " + engine::QuotedExcerpt(fields[0]) +
               "; an id is 1 to 64 ASCII letters, digits, '_' or '-'");
  }
  BuildingRequest request;
  request.buildingId = fields[0];
  if (fields[1] == "way") {
    request.kind = OsmObjectKind::Way;
  } else if (fields[1] == "relation") {
    request.kind = OsmObjectKind::Relation;
  } else {
    return Bad("has the object type " + engine::QuotedExcerpt(fields[1]) + "; it is way or relation");
  }
  const std::string_view id = fields[2];
  const auto [end, status] = std::from_chars(id.data(), id.data() + id.size(), request.osmId);
  // Parsing stops at the first character that is no digit, so "12x" is caught by `end` falling
  // short; a number too large for 64 bits is caught by `status`.
  if (id.empty() || status != std::errc() || end != id.data() + id.size() || request.osmId <= 0) {
    return Bad("has the object id " + engine::QuotedExcerpt(id) + "; it is a whole number above 0");
  }
  return {request, ""};
}

std::string OsmObjectName(OsmObjectKind kind, std::int64_t id) {
  return (kind == OsmObjectKind::Way ? "way " : "relation ") + std::to_string(id);
}

}  // namespace kemu::buildings
