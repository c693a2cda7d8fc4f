#pragma once
// The route guide's street and route caches in the preference store
// (device-wide, not per player), as JSON records mapped by field name:
//
//   point list       {"items":[{"lat":43.73,"lon":7.42},...]}
//   polyline group   {"items":[{"lat":43.73,"lon":7.42,"g":0},...]}   one entry per point,
//                    the points of polyline k in order with "g" = k
//
// Stored values outlive app versions and can be damaged, so reading never
// trusts them: text that is not such a record, or any point that is not a
// finite latitude/longitude in range, makes the whole value Corrupt (a route
// with one wild point would draw a line across the city). Writes refuse
// non-finite points for the same reason. Every write is saved at once.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/routes/route_geometry.h"

namespace kemu {

struct RouteCacheKeys {
  static constexpr const char* CachedStreetPrefsKey = "RGM_CachedStreetGeoPoints_v1";
  static constexpr const char* CachedNamedStreetsPrefsKey = "RGM_CachedNamedStreetPolylines_v1";
  static constexpr const char* CachedAreaStreetsPrefsKey = "RGM_CachedAreaStreetPolylines_v1";
  static constexpr const char* RouteCachePrefsPrefix = "RGM_RouteToTarget_v1_";
};

enum class CacheReadStatus {
  Missing,  // no value under the key
  NoItems,  // a record without "items" (or with null): nothing to load, not an error
  Loaded,   // the value read
  Corrupt,  // `error` says what is wrong; the value is ignored
};

struct PointListRead {
  CacheReadStatus status = CacheReadStatus::Missing;
  GeoPolyline points;  // Loaded only
  std::string error;   // Corrupt only
};

struct PolylineGroupRead {
  CacheReadStatus status = CacheReadStatus::Missing;
  std::vector<GeoPolyline> polylines;  // Loaded only; grouped by "g" in order of first occurrence
  std::string error;                   // Corrupt only
};

// The value written for a list, or "" (with `error` set) when a point is not finite.
std::string PointListToJson(std::span<const GeoPoint> points, std::string& error);
std::string PolylineGroupToJson(const std::vector<GeoPolyline>& polylines, std::string& error);

// Pure parses of a stored value; never throw.
PointListRead ParsePointList(std::string_view json);
PolylineGroupRead ParsePolylineGroup(std::string_view json);

// `value` with exactly `decimals` decimals in the invariant culture (decimal
// point, leading minus, correctly rounded). A value that rounds to zero is
// written without a minus, so -0.000001 and 0.000001 give the same text.
// "" for a value that is not finite.
std::string InvariantFixed(double value, int decimals);

// Prefix + latitude + "_" + longitude, each with five decimals; targets that
// round to the same five decimals share one key. "" for a non-finite coordinate.
std::string RouteCacheKeyFor(double lat, double lon);

// Preference-store glue. Reads report what they found; WriteCachePref stores
// and saves `json` and returns "" or why it failed.
PointListRead ReadPointListPref(std::string_view key);
PolylineGroupRead ReadPolylineGroupPref(std::string_view key);
std::string WriteCachePref(std::string_view key, const std::string& json);

}  // namespace kemu
