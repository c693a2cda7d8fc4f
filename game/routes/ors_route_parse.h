#pragma once
// Reading the routing service's directions answer: the first route's
// geometry (an encoded polyline at 1e5, or a coordinate list), its summary
// distance and duration. Also reads the GeoJSON shape of the same answer.

#include <string>
#include <string_view>

#include "game/routes/routing_service_geo_point.h"

namespace kemu {

enum class OrsRouteStatus {
  Ok,            // a geometry with more than one point
  SinGeometria,  // readable, but no route with a usable geometry
  Ilegible,      // not JSON, or a broken polyline
};

struct OrsRouteParse {
  OrsRouteStatus status = OrsRouteStatus::Ilegible;
  GeoPolyline points;          // walking order; longitude as x
  double distanceMeters = 0;   // first route's summary; 0 when absent
  double durationSeconds = 0;  // first route's summary; 0 when absent
  std::string error;           // why it is not Ok

  bool ok() const { return status == OrsRouteStatus::Ok; }
};

// Decodes an encoded polyline (latitude, longitude pairs of zig-zag varints)
// with `precision` units per degree. False, with what was decoded so far, for
// a character outside the alphabet, a cut-off number or a sum beyond 64 bits.
bool DecodePolyline(std::string_view encoded, double precision, GeoPolyline& out);

OrsRouteParse ParseOrsRoute(std::string_view text);

}  // namespace kemu
