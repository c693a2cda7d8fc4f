#pragma once
// Web Mercator (EPSG:3857) as tile servers use it, in double precision.
//
// Tile coordinates at zoom z: the world is 2^z tiles a side, x grows east
// from longitude -180, y grows south from latitude +85.0511 (the edge where
// the projection is cut square). Fractional zooms scale continuously, so a
// point's tile coordinates at z are its normalised coordinates times 2^z.
// Map pixels: one tile is kTileSizePx map pixels whatever resolution the
// provider's images have.

#include <cstdint>

namespace engine {

// Longitude as x, latitude as y, degrees.
struct GeoPoint {
  double lon = 0;
  double lat = 0;
  bool operator==(const GeoPoint&) const = default;
};

// Fractional tile coordinates (x east, y south).
struct TilePoint {
  double x = 0;
  double y = 0;
};

class WebMercator {
 public:
  static constexpr double kMaxLatitude = 85.05112877980659;
  static constexpr double kEarthRadiusMeters = 6378137.0;  // the projection's sphere
  static constexpr int kTileSizePx = 256;

  static double ClampLatitude(double lat);
  // Longitude wrapped into [-180, 180).
  static double WrapLongitude(double lon);

  // Normalised coordinates in [0, 1] (x east, y south).
  static TilePoint GeoToNormalized(GeoPoint geo);
  static GeoPoint NormalizedToGeo(TilePoint n);

  static TilePoint GeoToTile(GeoPoint geo, double zoom);
  static GeoPoint TileToGeo(TilePoint tile, double zoom);

  // Map pixels (kTileSizePx per tile) of the whole world at `zoom`.
  static double WorldSizePx(double zoom);
  // Ground metres that one map pixel covers at `lat`.
  static double MetersPerPixel(double lat, double zoom);

  // Tiles a side at an integer zoom.
  static std::int64_t TileCount(int zoom) { return std::int64_t{1} << zoom; }
};

}  // namespace engine
