#pragma once
// Reading the routing service's directions answer: the first route's
// geometry (an encoded polyline at 1e5, or a coordinate list), its summary
// distance and duration. Also reads the GeoJSON shape of the same answer.

#include <string>
#include <string_view>

#include "game/routes/geo_point.h"

namespace kemu {

enum class OrsRouteStatus {
  Ok,            // a geometry with more than one point
  SinGeometria,  // readable, but no route with a usable geometry
  Ilegible,      // not JSON, a broken polyline, or a point off the globe
};

struct OrsRouteParse {
  OrsRouteStatus status = OrsRouteStatus::Ilegible;
  GeoPolyline points;          // walking order
  double distanceMeters = 0;   // first route's summary; 0 when absent
  double durationSeconds = 0;  // first route's summary; 0 when absent
  std::string error;           // why it is not Ok

  bool ok() const { return status == OrsRouteStatus::Ok; }
};

// Decodes an encoded polyline (latitude, longitude pairs of zig-zag varints)
// with `precision` units per degree. False, with what was decoded so far, for
// a character outside the alphabet, a cut-off number, a sum that overflows or
// a point off the globe.
bool DecodePolyline(std::string_view encoded, double precision, GeoPolyline& out);

// Latitude within -90..90 and longitude within -180..180.
bool IsValidGeoPoint(const GeoPoint& point);

OrsRouteParse ParseOrsRoute(std::string_view text);

}  // namespace kemu
