/*
 * Turns the text of a directions answer into an OrsRouteParse. FirstRoute finds the route and its
 * summary, then Geometry fills the points from whichever shape it meets, checking the range of
 * each point as it is read. The status starts as Ilegible and becomes Ok only in the last step of
 * ParseOrsRoute, so the early returns report a failure together with its reason.
 */
#include "game/routes/ors_route_parse.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

namespace kemu {
namespace {

using nlohmann::json;

constexpr double kPrecisionOrs = 1e5;

bool ReadVarint(std::string_view s, std::size_t& i, std::int64_t& value) {
  std::uint64_t result = 0;
  int shift = 0;
  while (i < s.size()) {
    // Each character holds six bits offset by 63: the low five are data, lowest group first, and
    // 0x20 says that more follow.
    const int c = static_cast<unsigned char>(s[i++]) - 63;
    // The shift grows by 5, so the next one after 60 would be 65, which is undefined for a 64-bit
    // integer. A number therefore has at most thirteen characters.
    if (c < 0 || c > 63 || shift > 60) return false;
    result |= static_cast<std::uint64_t>(c & 0x1f) << shift;
    shift += 5;
    if (c < 0x20) {
      // The lowest bit is the sign. 'E' is 69 - 63 = 6, which gives 3; 'D' is 5, which gives ~2 =
      // -3.
      value = (result & 1) ? ~static_cast<std::int64_t>(result >> 1) : static_cast<std::int64_t>(result >> 1);
      return true;
    }
  }
  return false;  // cut off inside a number
}

double Number(const json& parent, const char* key) {
  if (!parent.is_object()) return 0;
  const auto it = parent.find(key);
  // A missing or non-numeric value counts as 0, so a route without a summary can still be Ok.
  return it != parent.end() && it->is_number() ? it->get<double>() : 0;
}

// [[lon, lat], ...]: points with fewer than two numbers are skipped; false
// for a point outside the globe's range.
bool CoordinateList(const json& list, GeoPolyline& points) {
  points.clear();
  for (const json& pair : list) {
    if (!pair.is_array() || pair.size() < 2 || !pair[0].is_number() || !pair[1].is_number()) continue;
    const GeoPoint p{.lat = pair[1].get<double>(), .lon = pair[0].get<double>()};  // longitude first in the answer
    if (!IsValidGeoPoint(p)) return false;
    points.push_back(p);
  }
  return true;
}

// The geometry value of a route: encoded text, a coordinate list, or an object
// holding "coordinates".
bool Geometry(const json& geometry, OrsRouteParse& out) {
  // A geometry of some other type, such as null, stays readable with no points. ParseOrsRoute then
  // reports it as SinGeometria, not as Ilegible.
  bool readable = true;
  if (geometry.is_string()) {
    readable = DecodePolyline(geometry.get_ref<const std::string&>(), kPrecisionOrs, out.points);
  } else if (geometry.is_array()) {
    readable = CoordinateList(geometry, out.points);
  } else if (geometry.is_object() && geometry.contains("coordinates") && geometry["coordinates"].is_array()) {
    readable = CoordinateList(geometry["coordinates"], out.points);
  }
  if (!readable) {
    out.points.clear();
    out.status = OrsRouteStatus::Ilegible;
    out.error = "the route's geometry is broken or leaves the globe (latitude -90..90, longitude -180..180)";
  }
  return readable;
}

// The first route: "routes" of the JSON answer or "features" of the GeoJSON one.
const json* FirstRoute(const json& doc, const json*& summary) {
  for (const char* key : {"routes", "features"}) {
    const auto it = doc.find(key);
    // An unusable "routes" entry does not end the search; "features" is still tried.
    if (it == doc.end() || !it->is_array() || it->empty() || !(*it)[0].is_object()) continue;
    const json& route = (*it)[0];
    // Pointing at the route itself first means the summary is never null once a route is found. A
    // summary inside "properties" wins over one directly in the route.
    summary = &route;
    if (auto s = route.find("summary"); s != route.end()) summary = &*s;
    if (auto p = route.find("properties"); p != route.end() && p->is_object() && p->contains("summary"))
      summary = &(*p)["summary"];
    return &route;
  }
  return nullptr;
}

}  // namespace

bool DecodePolyline(std::string_view s, double precision, GeoPolyline& out) {
  out.clear();
  // Each pair is a step from the previous point, and the sums stay integers so that rounding does
  // not build up. At 1e5, latitude steps of 3850000 and 10 give 38.5 and 38.5001.
  std::int64_t lat = 0, lon = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    std::int64_t dLat = 0, dLon = 0;
    if (!ReadVarint(s, i, dLat) || !ReadVarint(s, i, dLon)) return false;
    // A crafted answer can carry deltas that overflow the running sums.
    if (__builtin_add_overflow(lat, dLat, &lat) || __builtin_add_overflow(lon, dLon, &lon)) return false;
    const GeoPoint p{static_cast<double>(lat) / precision, static_cast<double>(lon) / precision};
    if (!IsValidGeoPoint(p)) return false;
    out.push_back(p);
  }
  return true;
}

bool IsValidGeoPoint(const GeoPoint& p) {
  return std::isfinite(p.lat) && std::isfinite(p.lon) && p.lat >= -90 && p.lat <= 90 && p.lon >= -180 && p.lon <= 180;
}

OrsRouteParse ParseOrsRoute(std::string_view text) {
  OrsRouteParse out;
  const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    out.error = "the answer is not a JSON object";
    return out;
  }
  const json* summary = nullptr;
  const json* route = FirstRoute(doc, summary);
  if (route == nullptr || !route->contains("geometry")) {
    out.status = OrsRouteStatus::SinGeometria;
    out.error = "the answer holds no route";
    return out;
  }
  if (!Geometry((*route)["geometry"], out)) return out;
  out.distanceMeters = Number(*summary, "distance");
  out.durationSeconds = Number(*summary, "duration");
  // Points and summary values stay filled in on this path, so callers must go by ok() and not by
  // whether there are points.
  if (out.points.size() < 2) {
    out.status = OrsRouteStatus::SinGeometria;
    out.error = "the route's geometry has " + std::to_string(out.points.size()) + " points";
    return out;
  }
  out.status = OrsRouteStatus::Ok;
  return out;
}

}  // namespace kemu
