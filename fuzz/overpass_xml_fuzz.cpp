// Overpass answers (OSM XML) come from the network: the reader must refuse what
// is not well-formed or declares entities, and resolve only the nodes it read.

#include "fuzz/fuzz_support.h"
#include "game/routes/overpass_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kemu::OverpassParseResult result = kemu::ParseOverpassXml(fuzzing::AsText(data, size));
  fuzzing::Require(result.ok() == result.error.empty(), "an Overpass answer is read or says why not");
  fuzzing::Require(result.polylines.size() + static_cast<std::size_t>(result.skippedWays) <=
                       static_cast<std::size_t>(result.wayCount),
                   "every polyline comes from a way read");
  for (const kemu::GeoPolyline& way : result.polylines)
    fuzzing::Require(way.size() > 1, "a way kept has at least two resolved nodes");
  return 0;
}
