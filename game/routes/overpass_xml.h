#pragma once
// Reading the Overpass answer (OSM XML, the default output): nodes with their
// positions, ways with their node references, resolved into one polyline of
// positions per way in way order.
//
// The text comes from the network, so the reader is strict about what it
// accepts: no document type declaration and hence no entity definitions (the
// "billion laughs" expansion cannot start), a size cap checked before
// parsing, and references to missing nodes skipped rather than trusted.
// References are resolved after the whole document is read, so the order of
// nodes and ways does not matter.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "game/routes/geo_point.h"

namespace kemu {

struct OverpassParseOptions {
  std::size_t maxBytes = 16ul * 1024 * 1024;  // largest answer read, bytes; default 16 MiB (a 1 km square is ~0.4 MB)
};

enum class OverpassParseStatus {
  Ok,        // read; `polylines` holds every way with at least 2 resolved nodes
  Empty,     // well-formed, but without ways or without nodes
  Invalid,   // not well-formed XML, or a DTD / entity declaration
  TooLarge,  // longer than the cap; not parsed
};

const char* ToString(OverpassParseStatus status);

struct OverpassParseResult {
  OverpassParseStatus status = OverpassParseStatus::Invalid;
  std::string error;                   // what was wrong, with the line; empty when Ok
  int wayCount = 0;                    // <way> elements read
  int nodeCount = 0;                   // <node> elements with a valid position
  int skippedWays = 0;                 // ways with fewer than 2 resolved nodes
  std::vector<GeoPolyline> polylines;  // one per usable way, in document order

  bool ok() const { return status == OverpassParseStatus::Ok; }
};

OverpassParseResult ParseOverpassXml(std::string_view text, const OverpassParseOptions& options = {});

}  // namespace kemu
