#pragma once
// Baked route legs: an authored JSON asset with one street polyline per pair
// of consecutive buildings of a route, baked ahead of time so that a route can
// be shown without asking the routing service.
//
//   {"legs":[{"routeId":"...","fromBuildingId":"...","toBuildingId":"...",
//             "fromLat":0,"fromLon":0,"toLat":0,"toLon":0,"lengthMeters":0,
//             "bakedUtc":"...","source":"...","points":[{"lat":0,"lon":0},...]}]}
//
// Fields map by name and missing ones keep their defaults. The game reads
// `points`, `fromBuildingId` and `toBuildingId`; the rest describes the bake.
// Baked data is machine-written and large, so a bad value costs only itself
// (a warning counts them); a text that is no JSON object is an error. As a
// typed asset it is read once per resources folder and shared.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/routes/route_geometry.h"

namespace engine {
class AssetReader;
}

namespace kemu {

struct BakedRouteLegs {
  struct Leg {
    std::string routeId;         // resolved id of the route the leg belongs to; ""
    std::string fromBuildingId;  // building at the start; ""
    std::string toBuildingId;    // building at the end; ""
    double fromLat = 0;          // point requested at the start when baked, degrees; 0
    double fromLon = 0;
    double toLat = 0;  // point requested at the end when baked, degrees; 0
    double toLon = 0;
    float lengthMeters = 0;  // polyline length, metres; 0
    std::string bakedUtc;    // ISO UTC time of baking; ""
    std::string source;      // what produced the polyline; ""
    GeoPolyline points;      // street polyline in walking order, from -> to; empty
  };

  std::vector<Leg> legs;  // empty by default

  static constexpr std::string_view ResourcesPath = "KeMuRoutes/BakedRouteLegs";

  // The asset of the engine's resources folder (read once there and shared);
  // null when there is none or it is broken (logged).
  static std::shared_ptr<const BakedRouteLegs> Load();

  // One polyline per leg with more than one point, in leg order.
  std::vector<GeoPolyline> ToGeoPolylines() const;
};

struct BakedRouteLegsParse {
  bool ok = false;           // the text is a JSON object; `legs` holds what it had
  std::string error;         // why not, when !ok
  BakedRouteLegs asset;      // legs read
  int skipped = 0;           // legs, points and fields ignored for a wrong shape or value
  std::string firstSkipped;  // where the first of them was, e.g. "legs[2].points[5]"
};

// Pure parse; never throws, logs nothing. A point without numeric, finite,
// in-range lat and lon is dropped; a field of the wrong type keeps its default.
BakedRouteLegsParse ParseBakedRouteLegs(std::string_view json);
BakedRouteLegsParse ParseBakedRouteLegsJson(const nlohmann::json& root);

// The typed-asset reader: the parse above, its skipped values warned.
void ReadAsset(engine::AssetReader& reader, BakedRouteLegs& asset);

// The asset as JSON text, fields in declaration order; never throws (bytes
// that are not UTF-8 become U+FFFD).
std::string BakedRouteLegsToJson(const BakedRouteLegs& asset);

}  // namespace kemu
