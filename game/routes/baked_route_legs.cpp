/*
 * Carries route legs between JSON and BakedRouteLegs in both directions. ParseBakedRouteLegs turns
 * text into a JSON tree and leaves the rest to ParseBakedRouteLegsJson, which ReadAsset calls
 * directly with the tree its reader holds. One BakedRouteLegsParse is handed down through ReadLeg
 * and ReadField, so problems at every depth are counted in one place. BakedRouteLegsToJson writes
 * the field names that ReadLeg looks up, so a name changed in one must change in the other.
 */
#include "game/routes/baked_route_legs.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/store/asset_reader.h"

namespace kemu {
namespace {

using nlohmann::json;

// The count is tested before it grows, so only the first call stores its place.
void NoteSkipped(BakedRouteLegsParse& parse, const std::string& where) {
  if (parse.skipped++ == 0) parse.firstSkipped = where;
}

// Copies one field into `out` when its type and range fit. A missing field is not counted as
// skipped; one that is present but unusable is, and `out` keeps its default either way. For
// example, a lengthMeters of 1e39 is above the largest float (about 3.4e38), so the length stays
// 0.
template <typename T>
void ReadField(const json& object, const char* name, T& out, const std::string& where, BakedRouteLegsParse& parse) {
  const auto it = object.find(name);
  if (it == object.end()) return;
  if constexpr (std::is_same_v<T, std::string>) {
    if (it->is_string()) return void(out = it->template get<std::string>());
  } else {
    // A number beyond the field's type would become infinity (or worse).
    if (it->is_number() && std::isfinite(it->template get<double>()) &&
        std::fabs(it->template get<double>()) <= std::numeric_limits<T>::max()) {
      return void(out = static_cast<T>(it->template get<double>()));
    }
  }
  NoteSkipped(parse, where + "." + name);
}

// `point` may already be overwritten when this returns false, so the caller must use it only on
// true.
bool TryReadPoint(const json& value, GeoPoint& point) {
  if (!value.is_object()) return false;
  const auto lat = value.find("lat");
  const auto lon = value.find("lon");
  if (lat == value.end() || lon == value.end() || !lat->is_number() || !lon->is_number()) {
    return false;
  }
  point = {lat->get<double>(), lon->get<double>()};
  // A NaN in a tree built by hand fails these comparisons too, as any comparison with NaN is
  // false.
  return std::fabs(point.lat) <= 90 && std::fabs(point.lon) <= 180;
}

BakedRouteLegs::Leg ReadLeg(const json& value, const std::string& where, BakedRouteLegsParse& parse) {
  BakedRouteLegs::Leg leg;
  ReadField(value, "routeId", leg.routeId, where, parse);
  ReadField(value, "fromBuildingId", leg.fromBuildingId, where, parse);
  ReadField(value, "toBuildingId", leg.toBuildingId, where, parse);
  ReadField(value, "fromLat", leg.fromLat, where, parse);
  ReadField(value, "fromLon", leg.fromLon, where, parse);
  ReadField(value, "toLat", leg.toLat, where, parse);
  ReadField(value, "toLon", leg.toLon, where, parse);
  ReadField(value, "lengthMeters", leg.lengthMeters, where, parse);
  ReadField(value, "bakedUtc", leg.bakedUtc, where, parse);
  ReadField(value, "source", leg.source, where, parse);
  const auto points = value.find("points");
  if (points == value.end()) return leg;
  if (!points->is_array()) {
    NoteSkipped(parse, where + ".points");
    return leg;
  }
  for (size_t i = 0; i < points->size(); ++i) {
    GeoPoint point;
    if (TryReadPoint((*points)[i], point)) {
      leg.points.push_back(point);
    } else {
      // The points around a dropped one become neighbours: if points[2] of five is bad, the leg
      // keeps four and runs straight from points[1] to points[3].
      NoteSkipped(parse, where + ".points[" + std::to_string(i) + "]");
    }
  }
  return leg;
}

// The double whose shortest text is the float's shortest text, so 523.41f is
// written as 523.41 and not as 523.4099731445312.
double ShortestDouble(float value) {
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  // Starts as the plain widened value, which stays in place should the text not be read back.
  double result = value;
  std::from_chars(buffer, written.ptr, result);
  return result;
}

}  // namespace

BakedRouteLegsParse ParseBakedRouteLegs(std::string_view text) {
  json root;
  try {
    // The parser throws on malformed text; catching it here turns that into an error with `ok`
    // still false.
    root = json::parse(text);
  } catch (const json::exception& e) {
    BakedRouteLegsParse parse;
    parse.error = std::string("not valid JSON: ") + e.what();
    return parse;
  }
  return ParseBakedRouteLegsJson(root);
}

BakedRouteLegsParse ParseBakedRouteLegsJson(const json& root) {
  BakedRouteLegsParse parse;
  if (!root.is_object()) {
    parse.error = "the top level must be an object with a \"legs\" list";
    return parse;
  }
  // Set before "legs" is looked at: an object without the list is a valid, empty asset, and a list
  // of the wrong type is only counted as skipped.
  parse.ok = true;
  const auto legs = root.find("legs");
  if (legs == root.end()) return parse;
  if (!legs->is_array()) {
    NoteSkipped(parse, "legs");
    return parse;
  }
  for (size_t i = 0; i < legs->size(); ++i) {
    const std::string where = "legs[" + std::to_string(i) + "]";
    if ((*legs)[i].is_object()) {
      parse.asset.legs.push_back(ReadLeg((*legs)[i], where, parse));
    } else {
      // A skipped leg leaves no gap. If legs[1] is not an object, legs[2] of the text becomes
      // asset.legs[1], while the recorded places keep the text's own indices.
      NoteSkipped(parse, where);
    }
  }
  return parse;
}

std::string BakedRouteLegsToJson(const BakedRouteLegs& asset) {
  // The ordered variant keeps fields as inserted, where plain json would sort them by name.
  nlohmann::ordered_json legs = nlohmann::ordered_json::array();
  for (const BakedRouteLegs::Leg& leg : asset.legs) {
    // Created as an array so that a leg without points is written as [] and not null, which
    // ReadLeg would count as skipped.
    nlohmann::ordered_json points = nlohmann::ordered_json::array();
    for (const GeoPoint& p : leg.points) points.push_back({{"lat", p.lat}, {"lon", p.lon}});
    legs.push_back({{"routeId", leg.routeId},
                    {"fromBuildingId", leg.fromBuildingId},
                    {"toBuildingId", leg.toBuildingId},
                    {"fromLat", leg.fromLat},
                    {"fromLon", leg.fromLon},
                    {"toLat", leg.toLat},
                    {"toLon", leg.toLon},
                    {"lengthMeters", ShortestDouble(leg.lengthMeters)},
                    {"bakedUtc", leg.bakedUtc},
                    {"source", leg.source},
                    {"points", std::move(points)}});
  }
  nlohmann::ordered_json root;
  root["legs"] = std::move(legs);
  // Text that is not UTF-8 (an id from a hand-made input) comes out with
  // replacement characters instead of an exception in the middle of a bake.
  return root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// A leg with fewer than two points draws no line and is left out, so positions here need not match
// `legs`: legs of 5, 1 and 3 points give two polylines, the second from legs[2].
std::vector<GeoPolyline> BakedRouteLegs::ToGeoPolylines() const {
  std::vector<GeoPolyline> lines;
  for (const Leg& leg : legs) {
    if (leg.points.size() < 2) continue;
    lines.push_back(leg.points);
  }
  return lines;
}

// `asset` is assigned only after a successful parse; on failure it is left as it came.
void ReadAsset(engine::AssetReader& reader, BakedRouteLegs& asset) {
  BakedRouteLegsParse parse = ParseBakedRouteLegsJson(reader.value());
  if (!parse.ok) {
    reader.Fail("", parse.error);
    return;
  }
  if (parse.skipped > 0) {
    engine::Log::Warning("[BakedRouteLegs] Se ignoraron " + std::to_string(parse.skipped) +
                         " valores mal escritos en '" + reader.file().path + "'; el primero en " + parse.firstSkipped +
                         ".");
  }
  asset = std::move(parse.asset);
}

std::shared_ptr<const BakedRouteLegs> BakedRouteLegs::Load() {
  return engine::LoadAsset<BakedRouteLegs>(ResourcesPath).asset;
}

}  // namespace kemu
