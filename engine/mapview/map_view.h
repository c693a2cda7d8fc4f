#pragma once
// The tiled-map view: a component on the map object that holds the map's
// provider, zoom and centre, owns its tile manager and drives the tile-set
// control on the same object.
//
// Zoom is fractional and always within the absolute bounds 1..20.999; a
// zoom range narrows that further. A location range keeps the centre (or,
// with limitsBorder, the whole visible border) inside a box of degrees.
// Per frame (Update): the tile-set tells the manager which tiles it needs and
// the manager starts downloads; the tile-set redraws in LateUpdate.

#include <memory>
#include <optional>
#include <string>

#include "engine/base/event.h"
#include "engine/base/math.h"
#include "engine/mapview/tile_manager.h"
#include "engine/mapview/web_mercator.h"
#include "engine/scene/component.h"

namespace engine {

class TileSetControl;

struct ZoomRange {
  float minZoom = 1;            // lowest zoom allowed; default 1
  float maxZoom = 20.999f;      // highest zoom allowed; default 20.999
  float absoluteMin = 1;        // the view never goes below this; default 1
  float absoluteMax = 20.999f;  // nor above this; default 20.999
};

struct LocationRange {
  double minLat = -90, maxLat = 90;    // degrees; default the whole world
  double minLon = -180, maxLon = 180;  // degrees; default the whole world
  bool limitsBorder = true;            // keep the visible border inside, not only the centre; default true
};

class MapView : public Component {
 public:
  static constexpr float kAbsoluteMinZoom = 1.0f;
  static constexpr float kAbsoluteMaxZoom = 20.999f;

  MapView();
  ~MapView() override;

  // The provider's address template with {z}, {x} and {y}. OpenStreetMap's
  // standard tiles by default; their usage policy asks for a clear user agent,
  // few parallel downloads and caching, which the tile manager does.
  std::string providerUrl = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
  std::string userAgent = "Kemu/0.1 (city-exploration game for children)";
  Color emptyTileColor{0.5f, 0.5f, 0.5f, 1.0f};  // drawn where no tile (nor parent) is loaded
  int parentLevels = 2;                          // lower zoom levels that stand in for a missing tile; default 2

  float zoom() const { return zoom_; }
  int zoomLevel() const;  // the integer level whose tiles are drawn
  // Clamped to the zoom range and the absolute bounds; raises zoomChanged.
  void SetZoom(float zoom);

  ZoomRange* zoomRange() { return zoomRange_ ? &*zoomRange_ : nullptr; }
  const ZoomRange* zoomRange() const { return zoomRange_ ? &*zoomRange_ : nullptr; }
  void SetZoomRange(std::optional<ZoomRange> range);

  LocationRange* locationRange() { return locationRange_ ? &*locationRange_ : nullptr; }
  void SetLocationRange(std::optional<LocationRange> range);

  GeoPoint center() const { return center_; }
  void SetCenter(double lon, double lat);
  // The centre's fractional tile coordinates at `zoom`.
  TilePoint CenterTile(int zoom) const { return WebMercator::GeoToTile(center_, zoom); }

  // Asks for the tiles to be drawn again at the end of this frame, even if
  // nothing they show changed (a texture replaced in place). A new centre or
  // zoom needs no request: the tile-set sees it.
  void Redraw();
  int redrawCount() const { return redrawCount_; }
  bool redrawRequested() const { return redrawRequested_; }

  TileManager& tileManager() { return *tiles_; }
  const TileManager& tileManager() const { return *tiles_; }

  // (old zoom, new zoom), raised by SetZoom when the zoom changed.
  Event<float, float> zoomChanged;
  Event<> centerChanged;

  // Used by the tile-set: the view's half extent in map pixels, for the border limit.
  void SetVisibleHalfExtentPx(double x, double y);
  bool ConsumeRedraw();

 protected:
  void Awake() override;
  void Update() override;

 private:
  float ClampZoom(float z) const;
  GeoPoint ClampCenter(GeoPoint c) const;

  float zoom_ = 16;
  GeoPoint center_{0, 0};
  std::optional<ZoomRange> zoomRange_;
  std::optional<LocationRange> locationRange_;
  std::unique_ptr<TileManager> tiles_;
  double halfExtentPxX_ = 0, halfExtentPxY_ = 0;
  bool redrawRequested_ = true;
  int redrawCount_ = 0;
};

}  // namespace engine
