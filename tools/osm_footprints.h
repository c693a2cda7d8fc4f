#pragma once
// Footprints of buildings read from an OpenStreetMap file (.osm.pbf or .osm
// XML) with libosmium: the nodes of a closed way, or the rings a multipolygon
// relation's outer ways close between them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/routes/geo_point.h"
#include "tools/building_request.h"

namespace kemu::buildings {

struct Footprint {
  std::vector<GeoPolyline> rings;  // each closed ring's nodes, the first repeated last; empty on failure
  std::string error;               // what is missing or broken, naming the object; empty on success
};

struct OsmFootprints {
  std::string fileError;              // the file cannot be read; then there are no footprints
  std::vector<Footprint> footprints;  // one per request, in request order
};

// Reads the file three times (relations, ways, nodes), keeping only what
// the requests need. The file must be a regular file of at most
// kMaxOsmFileBytes, named *.pbf or *.osm.
OsmFootprints ReadOsmFootprints(const std::string& path, std::span<const BuildingRequest> requests);

inline constexpr std::uint64_t kMaxOsmFileBytes = 512ull << 20;

}  // namespace kemu::buildings
