/*
 * Converts point lists and polyline groups to JSON text and back, and moves that text through the
 * preference store. Both parsers take the same path: ItemsOf finds the array, ReadPoint checks
 * each entry, and the points are collected in a local list that reaches the result only after the
 * last entry passed. A failure therefore leaves a status and an error, with no partial data.
 * RouteCacheKeyFor builds keys from coordinates rounded by InvariantFixed.
 */
#include "game/routes/route_caches.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/store/preference_store.h"

namespace kemu {
namespace {

using Json = nlohmann::ordered_json;

bool FinitePoint(const GeoPoint& p) { return std::isfinite(p.lat) && std::isfinite(p.lon); }

Json PointRecord(const GeoPoint& p) { return Json{{"lat", p.lat}, {"lon", p.lon}}; }

// Reads lat/lon of one item; "" or what is wrong with it.
std::string ReadPoint(const Json& item, GeoPoint& out) {
  if (!item.is_object()) return "no es un objeto";
  const auto lat = item.find("lat");
  const auto lon = item.find("lon");
  if (lat == item.end() || lon == item.end()) return "le falta lat o lon";
  // The type is checked before get<double>(), which would throw on a string.
  if (!lat->is_number() || !lon->is_number()) return "lat o lon no es un numero";
  out.lat = lat->get<double>();
  out.lon = lon->get<double>();
  if (!FinitePoint(out) || std::fabs(out.lat) > 90 || std::fabs(out.lon) > 180) return "coordenadas fuera de rango";
  return "";
}

// The "items" array of a stored record; sets `status`/`error` when there is none.
const Json* ItemsOf(const Json& doc, CacheReadStatus& status, std::string& error) {
  // With exceptions off, the parser returns a discarded value for malformed text, which is caught
  // here.
  if (doc.is_discarded() || !doc.is_object()) {
    status = CacheReadStatus::Corrupt;
    error = "el valor guardado no es un registro JSON";
    return nullptr;
  }
  const auto items = doc.find("items");
  if (items == doc.end() || items->is_null()) {
    status = CacheReadStatus::NoItems;
    return nullptr;
  }
  if (!items->is_array()) {
    status = CacheReadStatus::Corrupt;
    error = "\"items\" no es una lista";
    return nullptr;
  }
  // Points into `doc`, so the caller must keep the document alive while it reads the items.
  return &*items;
}

std::string ItemError(std::size_t index, const std::string& why) {
  return "items[" + std::to_string(index) + "] " + why;
}

}  // namespace

std::string PointListToJson(std::span<const GeoPoint> points, std::string& error) {
  Json items = Json::array();
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The JSON library writes NaN and infinity as null, which ReadPoint would later reject,
    // spoiling the whole record.
    if (!FinitePoint(points[i])) {
      error = ItemError(i, "no es un punto finito");
      return "";
    }
    items.push_back(PointRecord(points[i]));
  }
  return Json{{"items", std::move(items)}}.dump();
}

std::string PolylineGroupToJson(const std::vector<GeoPolyline>& polylines, std::string& error) {
  Json items = Json::array();
  for (std::size_t k = 0; k < polylines.size(); ++k) {
    for (const GeoPoint& p : polylines[k]) {
      if (!FinitePoint(p)) {
        // The index runs over all polylines, matching the stored array: with polylines of 3 and 2
        // points, a bad last point is items[4].
        error = ItemError(items.size(), "no es un punto finito");
        return "";
      }
      Json record = PointRecord(p);
      // An empty polyline writes no entry and so does not come back: groups 0 and 2 around an
      // empty 1 are read as two polylines.
      record["g"] = static_cast<int>(k);
      items.push_back(std::move(record));
    }
  }
  return Json{{"items", std::move(items)}}.dump();
}

PointListRead ParsePointList(std::string_view json) {
  PointListRead r;
  const Json doc = Json::parse(json, nullptr, false);
  const Json* items = ItemsOf(doc, r.status, r.error);
  if (!items) return r;
  GeoPolyline points;
  points.reserve(items->size());
  for (std::size_t i = 0; i < items->size(); ++i) {
    GeoPoint p;
    if (std::string why = ReadPoint((*items)[i], p); !why.empty()) {
      r.status = CacheReadStatus::Corrupt;
      r.error = ItemError(i, why);
      return r;
    }
    points.push_back(p);
  }
  r.status = CacheReadStatus::Loaded;
  r.points = std::move(points);
  return r;
}

PolylineGroupRead ParsePolylineGroup(std::string_view json) {
  PolylineGroupRead r;
  const Json doc = Json::parse(json, nullptr, false);
  const Json* items = ItemsOf(doc, r.status, r.error);
  if (!items) return r;
  std::vector<GeoPolyline> groups;
  std::vector<long long> groupIds;  // "g" of each group, in order of first occurrence
  for (std::size_t i = 0; i < items->size(); ++i) {
    const Json& item = (*items)[i];
    GeoPoint p;
    std::string why = ReadPoint(item, p);
    // The order matters: `contains` must come before item["g"], since reading an absent key of a
    // const object is not allowed. A value such as 2.0 is refused because it is not stored as an
    // integer.
    if (why.empty() && !(item.contains("g") && item["g"].is_number_integer())) why = "le falta un \"g\" entero";
    if (!why.empty()) {
      r.status = CacheReadStatus::Corrupt;
      r.error = ItemError(i, why);
      return r;
    }
    const long long g = item["g"].get<long long>();
    // Finds the group by comparing ids, never using "g" as an index, so a huge or negative id
    // costs nothing extra. Ids 5, 2, 5 give two groups: the first and third points, then the
    // second.
    std::size_t slot = 0;
    while (slot < groupIds.size() && groupIds[slot] != g) ++slot;
    if (slot == groupIds.size()) {
      groupIds.push_back(g);
      groups.emplace_back();
    }
    groups[slot].push_back(p);
  }
  r.status = CacheReadStatus::Loaded;
  r.polylines = std::move(groups);
  return r;
}

std::string InvariantFixed(double value, int decimals) {
  if (!std::isfinite(value)) return "";
  char buffer[64];
  // to_chars ignores the locale, so the decimal separator is a point everywhere. A number too long
  // for the buffer, such as 1e70, ends as "".
  const auto res = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return "";
  std::string text(buffer, res.ptr);
  // Only a text made up of minus, zeros and point loses its sign: "-0.00000" becomes "0.00000",
  // while "-0.00001" keeps it.
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

// For example, 43.7384 and 7.4246 give the prefix followed by "43.73840_7.42460".
std::string RouteCacheKeyFor(double lat, double lon) {
  const std::string la = InvariantFixed(lat, 5);
  const std::string lo = InvariantFixed(lon, 5);
  if (la.empty() || lo.empty()) return "";
  return std::string(RouteCacheKeys::RouteCachePrefsPrefix) + la + "_" + lo;
}

PointListRead ReadPointListPref(std::string_view key) {
  // A default result has status Missing, which keeps an absent key apart from a damaged value.
  if (!engine::Prefs::HasKey(key)) return {};
  return ParsePointList(engine::Prefs::GetString(key));
}

PolylineGroupRead ReadPolylineGroupPref(std::string_view key) {
  if (!engine::Prefs::HasKey(key)) return {};
  return ParsePolylineGroup(engine::Prefs::GetString(key));
}

std::string WriteCachePref(std::string_view key, const std::string& json) {
  if (engine::Prefs::Current() == nullptr) return "no hay almacen de preferencias";
  engine::Prefs::SetString(key, json);
  // Runs after SetString, so an error here means the value was handed to the store but the save
  // failed.
  if (!engine::Prefs::Save()) return "no se pudo guardar el almacen de preferencias";
  return "";
}

}  // namespace kemu
