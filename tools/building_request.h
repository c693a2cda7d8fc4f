#pragma once
// One line of kemu-buildings' input: which OpenStreetMap object is the
// footprint of which building, e.g. "palacio_principe,way,38545604".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kemu::buildings {

enum class OsmObjectKind { Way, Relation };

struct BuildingRequest {
  std::string buildingId;  // also the stem of the files written for it
  OsmObjectKind kind = OsmObjectKind::Way;
  std::int64_t osmId = 0;  // above 0
};

struct BuildingRequestParse {
  std::optional<BuildingRequest> request;  // empty for a bad line
  std::string error;                       // what is wrong with it, when empty
};

// The id names files, so it is kept to what is safe as a file stem on every
// system: 1 to 64 ASCII letters, digits, '_' and '-'.
bool IsSafeBuildingId(std::string_view id);

// "buildingId,way|relation,id", blanks around the fields allowed.
BuildingRequestParse ParseBuildingRequest(std::string_view line);

// "way 38545604", "relation 5398476": how messages name an object.
std::string OsmObjectName(OsmObjectKind kind, std::int64_t id);

}  // namespace kemu::buildings
