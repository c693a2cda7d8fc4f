/*
 * Converts between geographic points and positions on a flat mesh by way of map pixels. A point
 * becomes normalized Web Mercator coordinates, is scaled by the world's width at the zoom and is
 * then measured from the centre pixel, which the constructor works out once. Pixel y grows
 * southward and local z northward, hence the sign changes.
 */
#include "engine/mapview/tile_set_projection.h"

#include <algorithm>

namespace engine {

// The lower bounds keep the units per pixel above zero, as the inverse conversions divide by them.
TileSetProjection::TileSetProjection(GeoPoint center, double zoom, double texturePxX, double texturePxY,
                                     double sizeUnitsX, double sizeUnitsY)
    : center_(center),
      zoom_(zoom),
      texX_(std::max(1.0, texturePxX)),
      texY_(std::max(1.0, texturePxY)),
      sizeX_(std::max(1e-9, sizeUnitsX)),
      sizeY_(std::max(1e-9, sizeUnitsY)) {
  const TilePoint n = WebMercator::GeoToNormalized(center_);
  const double world = WebMercator::WorldSizePx(zoom_);
  centerPx_ = {n.x * world, n.y * world};
}

LocalPoint TileSetProjection::GeoToLocal(GeoPoint geo, double height) const {
  const TilePoint n = WebMercator::GeoToNormalized(geo);
  const double world = WebMercator::WorldSizePx(zoom_);
  double dx = n.x * world - centerPx_.x;
  // Take the short way round the antimeridian.
  if (dx > world / 2) dx -= world;
  // At zoom 1 the world is 512 px wide: from a centre at pixel 500, a point at pixel 10 gives
  // -490, which becomes 22, just to the east.
  if (dx < -world / 2) dx += world;
  const double dy = n.y * world - centerPx_.y;
  return {dx * unitsPerPixelX(), height, -dy * unitsPerPixelY()};
}

GeoPoint TileSetProjection::LocalToGeo(LocalPoint local) const {
  const double world = WebMercator::WorldSizePx(zoom_);
  const double px = centerPx_.x + local.x / unitsPerPixelX();
  const double py = centerPx_.y - local.z / unitsPerPixelY();
  GeoPoint g = WebMercator::NormalizedToGeo({px / world, py / world});
  // A mesh that reaches over the antimeridian gives pixels outside the world, so the longitude is
  // brought back into range.
  g.lon = WebMercator::WrapLongitude(g.lon);
  return g;
}

TilePoint TileSetProjection::LocalToTile(LocalPoint local, double tileZoom) const {
  const double world = WebMercator::WorldSizePx(zoom_);
  const double px = centerPx_.x + local.x / unitsPerPixelX();
  const double py = centerPx_.y - local.z / unitsPerPixelY();
  const double tiles = WebMercator::WorldSizePx(tileZoom) / WebMercator::kTileSizePx;
  // Not wrapped: west of the antimeridian x can be negative, and past the eastern edge it can
  // exceed the tile count.
  return {px / world * tiles, py / world * tiles};
}

double TileSetProjection::UnitsPerMeter(double lat) const {
  return unitsPerPixelY() / WebMercator::MetersPerPixel(lat, zoom_);
}

}  // namespace engine
