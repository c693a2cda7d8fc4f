// The street-network text (a baked asset, and any file given to kemu-route):
// a bad header or point costs the network or the point, never the process,
// and whatever is read must make a graph the route search can walk.

#include "fuzz/fuzz_support.h"
#include "game/routes/baked_street_network.h"

namespace {

// The snap distance the game and kemu-route use on the baked network.
constexpr float kSnapMeters = 120.0f;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kemu::StreetNetworkParse parse = kemu::ParseStreetNetwork(fuzzing::AsText(data, size));
  const bool badHeader = parse.status == kemu::StreetNetworkParseStatus::BadHeader;
  fuzzing::Require(badHeader != parse.error.empty(), "only a bad header is an error, and it says why");
  fuzzing::Require((parse.droppedTokens > 0) == (parse.firstDroppedLine > 1), "the first dropped point is located");
  for (const kemu::GeoPolyline& street : parse.network.polylines)
    fuzzing::Require(street.size() > 1, "a street read has at least two points");
  if (!parse.network.Available()) return 0;
  kemu::LocalStreetGraph graph = parse.network.BuildGraph();
  const kemu::GeoPoint from = parse.network.polylines.front().front();
  const kemu::GeoPoint to = parse.network.polylines.back().back();
  kemu::StreetPath path;
  graph.FindPath(graph.ToLocal(from), graph.ToLocal(to), kSnapMeters, path);
  return 0;
}
