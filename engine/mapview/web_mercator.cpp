/*
 * Maps degrees to tile positions and back through a unit square: GeoToTile scales that square by
 * 2^zoom, and TileToGeo divides by the same factor before undoing the projection. Latitude is
 * clamped on the way in, while longitude is taken as given, so callers wanting one world copy wrap
 * it first.
 */
#include "engine/mapview/web_mercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

double WebMercator::ClampLatitude(double lat) { return std::clamp(lat, -kMaxLatitude, kMaxLatitude); }

double WebMercator::WrapLongitude(double lon) {
  // fmod keeps the sign of its first argument, hence the correction below: -190 gives -10, then
  // 350, and returns 170.
  double w = std::fmod(lon + 180.0, 360.0);
  if (w < 0) w += 360.0;
  return w - 180.0;
}

TilePoint WebMercator::GeoToNormalized(GeoPoint geo) {
  const double lat = ClampLatitude(geo.lat) * std::numbers::pi / 180.0;
  const double x = (geo.lon + 180.0) / 360.0;
  // The equator gives tan(pi/4) = 1, so y = 0.5; the clamp keeps the poles from running towards
  // infinity.
  const double y = 0.5 - std::log(std::tan(std::numbers::pi / 4.0 + lat / 2.0)) / (2.0 * std::numbers::pi);
  return {x, y};
}

GeoPoint WebMercator::NormalizedToGeo(TilePoint n) {
  const double lon = n.x * 360.0 - 180.0;
  const double lat = (2.0 * std::atan(std::exp((0.5 - n.y) * 2.0 * std::numbers::pi)) - std::numbers::pi / 2.0) *
                     180.0 / std::numbers::pi;
  return {lon, lat};
}

TilePoint WebMercator::GeoToTile(GeoPoint geo, double zoom) {
  const TilePoint n = GeoToNormalized(geo);
  const double scale = std::exp2(zoom);
  return {n.x * scale, n.y * scale};
}

GeoPoint WebMercator::TileToGeo(TilePoint tile, double zoom) {
  const double scale = std::exp2(zoom);
  return NormalizedToGeo({tile.x / scale, tile.y / scale});
}

double WebMercator::WorldSizePx(double zoom) { return kTileSizePx * std::exp2(zoom); }

double WebMercator::MetersPerPixel(double lat, double zoom) {
  return 2.0 * std::numbers::pi * kEarthRadiusMeters * std::cos(ClampLatitude(lat) * std::numbers::pi / 180.0) /
         WorldSizePx(zoom);
}

}  // namespace engine
