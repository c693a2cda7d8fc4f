/*
 * Holds the map's zoom and centre and passes every change through a clamp before storing it. The
 * allowed centre depends on zoom and visible extent when the border is limited, so a change to
 * either fits the stored centre again. Each frame, Update copies the public settings into the tile
 * manager, lets the tile-set request its tiles and only then runs the manager, so downloads start
 * with current settings.
 */
#include "engine/mapview/map_view.h"

#include <algorithm>
#include <cmath>

#include "engine/mapview/tile_cache.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"

namespace engine {

MapView::MapView() : tiles_(std::make_unique<TileManager>()) {}
MapView::~MapView() = default;

void MapView::Awake() { tiles_->SetCache(gameObject().GetComponent<TileCache>()); }

int MapView::zoomLevel() const { return static_cast<int>(std::floor(zoom_)); }

float MapView::ClampZoom(float z) const {
  float lo = kAbsoluteMinZoom, hi = kAbsoluteMaxZoom;
  if (zoomRange_) {
    lo = std::max(lo, zoomRange_->absoluteMin);
    hi = std::min(hi, zoomRange_->absoluteMax);
    const float rlo = std::clamp(zoomRange_->minZoom, lo, hi);
    // Using rlo as the lower bound keeps the pair ordered when the range is reversed: minZoom 12
    // with maxZoom 8 gives 12 for both.
    const float rhi = std::clamp(zoomRange_->maxZoom, rlo, hi);
    lo = rlo;
    hi = rhi;
  }
  // NaN or infinity yields the current zoom, so SetZoom sees no change and raises nothing.
  if (!std::isfinite(z)) return zoom_;
  return std::clamp(z, lo, hi);
}

void MapView::SetZoom(float z) {
  const float old = zoom_;
  zoom_ = ClampZoom(z);
  if (zoom_ == old) return;
  center_ = ClampCenter(center_);  // a wider view may cross the border
  zoomChanged.InvokeIsolated("[MapView] zoomChanged", old, zoom_);
}

void MapView::SetZoomRange(std::optional<ZoomRange> range) {
  zoomRange_ = range;
  // Applies the new range to the current zoom at once; zoomChanged fires only if that moves it.
  SetZoom(zoom_);
}

void MapView::SetLocationRange(std::optional<LocationRange> range) {
  locationRange_ = range;
  SetCenter(center_.lon, center_.lat);
}

GeoPoint MapView::ClampCenter(GeoPoint c) const {
  c.lat = WebMercator::ClampLatitude(c.lat);
  if (!locationRange_) return c;
  const LocationRange& r = *locationRange_;
  if (!r.limitsBorder)
    return {std::clamp(c.lon, std::min(r.minLon, r.maxLon), std::max(r.minLon, r.maxLon)),
            std::clamp(c.lat, std::min(r.minLat, r.maxLat), std::max(r.minLat, r.maxLat))};
  // In normalised Mercator units the visible half extent is the same everywhere.
  const double world = WebMercator::WorldSizePx(zoom_);
  const double hx = halfExtentPxX_ / world, hy = halfExtentPxY_ / world;
  // Normalised y grows southwards, so the greatest latitude belongs to the low corner.
  const TilePoint lo = WebMercator::GeoToNormalized({std::min(r.minLon, r.maxLon), std::max(r.minLat, r.maxLat)});
  const TilePoint hi = WebMercator::GeoToNormalized({std::max(r.minLon, r.maxLon), std::min(r.minLat, r.maxLat)});
  TilePoint n = WebMercator::GeoToNormalized(c);
  auto fit = [](double v, double a, double b, double half) {
    // With a range of 0.2 to 0.3, a half extent of 0.1 gives the middle, 0.25, while 0.02 allows
    // 0.22 to 0.28. Without this case the clamp bounds would cross.
    if (b - a <= 2 * half) return (a + b) / 2;  // the range is narrower than the view: centre it
    return std::clamp(v, a + half, b - half);
  };
  n.x = fit(n.x, lo.x, hi.x, hx);
  n.y = fit(n.y, lo.y, hi.y, hy);
  return WebMercator::NormalizedToGeo(n);
}

void MapView::SetCenter(double lon, double lat) {
  if (!std::isfinite(lon) || !std::isfinite(lat)) return;
  const GeoPoint next = ClampCenter({WebMercator::WrapLongitude(lon), lat});
  // Compared after clamping, so pushing against the border raises no event.
  if (next == center_) return;
  center_ = next;
  centerChanged.InvokeIsolated("[MapView] centerChanged");
}

void MapView::SetVisibleHalfExtentPx(double x, double y) {
  halfExtentPxX_ = std::max(0.0, x);
  halfExtentPxY_ = std::max(0.0, y);
  // Refits the centre without raising centerChanged, as SetZoom does.
  center_ = ClampCenter(center_);
}

void MapView::Redraw() { redrawRequested_ = true; }

// Reading clears the request, so several Redraw calls before one read count as a single redraw.
bool MapView::ConsumeRedraw() {
  if (!redrawRequested_) return false;
  redrawRequested_ = false;
  ++redrawCount_;
  return true;
}

void MapView::Update() {
  tiles_->source.urlTemplate = providerUrl;
  tiles_->source.userAgent = userAgent;
  tiles_->SetCache(gameObject().GetComponent<TileCache>());  // the cache may be added after the view
  if (auto* tileSet = gameObject().GetComponent<TileSetControl>()) {
    tiles_->source.mipMaps = tileSet->useMipmaps;
    tiles_->source.compressTextures = tileSet->compressTextures;
    tileSet->RequestTiles(*this);
  }
  tiles_->Update(Time::unscaledTime());
}

}  // namespace engine
