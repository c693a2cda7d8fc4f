#include "game/map/map_geo_metrics.h"

#include <cmath>
#include <numbers>

#include "engine/mapview/tile_set_control.h"
#include "engine/scene/transform.h"

namespace kemu {
namespace {

double MetersPerDegLon(double lat) { return MapGeoMetrics::MetersPerDegLat * std::cos(lat * std::numbers::pi / 180.0); }

// The world vector between (lat, lon) and (lat + dLat, lon + dLon). The
// difference is taken in the mesh's local double precision first: two nearby
// world positions in floats would lose much of a metre far from the centre.
engine::Vector3 WorldOfLocalStep(const engine::TileSetControl& tiles, double lat, double lon, double dLon,
                                 double dLat) {
  const engine::LocalPoint a = tiles.GeoToLocal(lon, lat);
  const engine::LocalPoint b = tiles.GeoToLocal(lon + dLon, lat + dLat);
  const engine::Transform& t = tiles.transform();
  const engine::Vector3 d{static_cast<float>(b.x - a.x), static_cast<float>(b.y - a.y), static_cast<float>(b.z - a.z)};
  return t.TransformPoint(d) - t.TransformPoint(engine::Vector3{});
}

}  // namespace

MetrosEN MapGeoMetrics::OffsetMeters(double fromLat, double fromLon, double toLat, double toLon) {
  return {MetersPerDegLon(fromLat) * (toLon - fromLon), MetersPerDegLat * (toLat - fromLat)};
}

void MapGeoMetrics::MoveMeters(double& lat, double& lon, double eastMeters, double northMeters) {
  const double perDegLon = MetersPerDegLon(lat);
  lat += northMeters / MetersPerDegLat;
  if (std::fabs(perDegLon) > 1e-9) lon += eastMeters / perDegLon;
}

float MapGeoMetrics::UnitsPerMeterNorth(const engine::TileSetControl& tiles, double lat, double lon) {
  return WorldMeterNorth(tiles, lat, lon).magnitude();
}

engine::Vector3 MapGeoMetrics::WorldMeterEast(const engine::TileSetControl& tiles, double lat, double lon) {
  return WorldOfLocalStep(tiles, lat, lon, 1.0 / MetersPerDegLon(lat), 0);
}

engine::Vector3 MapGeoMetrics::WorldMeterNorth(const engine::TileSetControl& tiles, double lat, double lon) {
  return WorldOfLocalStep(tiles, lat, lon, 0, 1.0 / MetersPerDegLat);
}

}  // namespace kemu
