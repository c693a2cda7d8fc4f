// Encoded polylines arrive inside routing-service answers; decoding one must
// stop cleanly at a foreign character or a cut-off number.

#include <cmath>

#include "fuzz/fuzz_support.h"
#include "game/routes/ors_route_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kemu::GeoPolyline points;
  for (const double precision : {1e5, 1e6}) {
    kemu::DecodePolyline(fuzzing::AsText(data, size), precision, points);
    for (const kemu::GeoPoint& p : points)
      fuzzing::Require(std::isfinite(p.lat) && std::isfinite(p.lon), "decoded points are finite");
  }
  return 0;
}
