// The routing service's directions answer, in both shapes it comes in (JSON
// routes and GeoJSON features), and the named street stretches read from it.

#include "fuzz/fuzz_support.h"
#include "game/routes/named_street_polylines.h"
#include "game/routes/ors_route_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzzing::AsText(data, size);
  const kemu::OrsRouteParse route = kemu::ParseOrsRoute(text);
  fuzzing::Require(route.ok() == route.error.empty(), "a route answer is read or says why not");
  if (!route.ok()) return 0;
  fuzzing::Require(route.points.size() > 1, "a route read has more than one point");
  for (const kemu::GeoPolyline& street : kemu::ExtractNamedStreetPolylines(text, route.points))
    fuzzing::Require(street.size() > 1 && street.size() <= route.points.size(),
                     "a named street is a stretch of the route");
  return 0;
}
