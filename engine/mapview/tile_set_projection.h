#pragma once
// Where geographic points fall on the tile-set mesh, in the mesh's local
// space, in double precision.
//
// The mesh is a square in its object's local x/z plane, centred on the
// object's origin, with +x east and +z north; the map centre lies at the
// origin. Resize(texture px, size units) fixes the world scale: the mesh
// shows `texturePx` map pixels across `sizeUnits` units, so one map pixel is
// sizeUnits / texturePx units at every zoom, and a fractional zoom z shows the
// world 256 * 2^z map pixels wide.

#include "engine/mapview/web_mercator.h"

namespace engine {

struct LocalPoint {
  double x = 0;  // east, units
  double y = 0;  // up, units
  double z = 0;  // north, units
};

class TileSetProjection {
 public:
  TileSetProjection() = default;
  TileSetProjection(GeoPoint center, double zoom, double texturePxX, double texturePxY, double sizeUnitsX,
                    double sizeUnitsY);

  GeoPoint center() const { return center_; }
  double zoom() const { return zoom_; }
  double unitsPerPixelX() const { return sizeX_ / texX_; }
  double unitsPerPixelY() const { return sizeY_ / texY_; }

  LocalPoint GeoToLocal(GeoPoint geo, double height = 0) const;
  GeoPoint LocalToGeo(LocalPoint local) const;
  // Fractional tile coordinates at `tileZoom` of a local point.
  TilePoint LocalToTile(LocalPoint local, double tileZoom) const;
  // Units per ground metre north-south at `lat`.
  double UnitsPerMeter(double lat) const;
  // Half the mesh's extent in map pixels (x, y).
  double halfTexturePxX() const { return texX_ / 2.0; }
  double halfTexturePxY() const { return texY_ / 2.0; }

 private:
  GeoPoint center_;
  double zoom_ = 1;
  double texX_ = 1024, texY_ = 1024, sizeX_ = 1024, sizeY_ = 1024;
  TilePoint centerPx_;  // map pixels of the centre at zoom_
};

}  // namespace engine
