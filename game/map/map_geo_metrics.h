#pragma once
// Flat local metres around a geographic point (111320 m per degree of
// latitude, 111320·cos(latitude) per degree of longitude) and the world scale
// of the tile-set mesh at a point, shared by the avatar and the buildings.

#include "engine/base/math.h"

namespace engine {
class TileSetControl;
}

namespace kemu {

struct MetrosEN {
  double east = 0;   // metres
  double north = 0;  // metres
};

class MapGeoMetrics {
 public:
  static constexpr double MetersPerDegLat = 111320.0;

  // Metres east and north from (fromLat, fromLon) to (toLat, toLon), with the
  // cosine of the starting latitude.
  static MetrosEN OffsetMeters(double fromLat, double fromLon, double toLat, double toLon);
  // Moves (lat, lon) by the given metres (cosine of the latitude before the move).
  static void MoveMeters(double& lat, double& lon, double eastMeters, double northMeters);

  // World units between (lat, lon) and the point one metre north of it.
  static float UnitsPerMeterNorth(const engine::TileSetControl& tiles, double lat, double lon);
  // World vectors of one metre east and one metre north at (lat, lon).
  static engine::Vector3 WorldMeterEast(const engine::TileSetControl& tiles, double lat, double lon);
  static engine::Vector3 WorldMeterNorth(const engine::TileSetControl& tiles, double lat, double lon);
};

}  // namespace kemu
