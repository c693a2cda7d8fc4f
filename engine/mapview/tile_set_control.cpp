#include "engine/mapview/tile_set_control.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/mapview/map_view.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

MapView* TileSetControl::View() const { return gameObject().GetComponent<MapView>(); }

void TileSetControl::Resize(int textureWidthPx, int textureHeightPx, float sizeX, float sizeZ) {
  texW_ = std::max(1, textureWidthPx);
  texH_ = std::max(1, textureHeightPx);
  sizeX_ = std::max(1e-3f, sizeX);
  sizeZ_ = std::max(1e-3f, sizeZ);
  dirty_ = true;
  if (auto* view = View()) view->SetVisibleHalfExtentPx(texW_ / 2.0, texH_ / 2.0);
}

TileSetProjection TileSetControl::projection() const {
  const MapView* view = View();
  const GeoPoint c = view ? view->center() : GeoPoint{};
  const double z = view ? view->zoom() : MapView::kAbsoluteMinZoom;
  return TileSetProjection(c, z, texW_, texH_, sizeX_, sizeZ_);
}

LocalPoint TileSetControl::GeoToLocal(double lon, double lat, double height) const {
  return projection().GeoToLocal({lon, lat}, height);
}

GeoPoint TileSetControl::LocalToGeo(LocalPoint local) const { return projection().LocalToGeo(local); }

Vector3 TileSetControl::GeoToWorld(double lon, double lat, float height) const {
  const LocalPoint l = GeoToLocal(lon, lat, height);
  return transform().TransformPoint({static_cast<float>(l.x), static_cast<float>(l.y), static_cast<float>(l.z)});
}

GeoPoint TileSetControl::WorldToGeo(Vector3 world) const {
  const Vector3 l = transform().InverseTransformPoint(world);
  return LocalToGeo({l.x, l.y, l.z});
}

TilePoint TileSetControl::WorldToTile(Vector3 world, double tileZoom) const {
  const Vector3 l = transform().InverseTransformPoint(world);
  return projection().LocalToTile({l.x, l.y, l.z}, tileZoom);
}

const DrawnTile* TileSetControl::DrawnAt(int zoom, int x, int y) const {
  for (const auto& d : drawn_)
    if (d.zoom == zoom && d.x == x && d.y == y) return &d;
  return nullptr;
}

TileSetControl::Slots TileSetControl::VisibleSlots(const MapView& view) const {
  Slots s;
  s.level = std::max(0, view.zoomLevel());
  // A tile of level L spans 256 * 2^(zoom - L) map pixels on the mesh.
  const double tilePx = WebMercator::kTileSizePx * std::exp2(view.zoom() - s.level);
  const TilePoint c = view.CenterTile(s.level);
  const double hx = texW_ / 2.0 / tilePx, hy = texH_ / 2.0 / tilePx;
  const auto count = WebMercator::TileCount(s.level);
  s.x0 = static_cast<int>(std::floor(c.x - hx));
  s.x1 = static_cast<int>(std::floor(c.x + hx));
  s.y0 = static_cast<int>(std::max<double>(0, std::floor(c.y - hy)));
  s.y1 = static_cast<int>(std::min<double>(static_cast<double>(count - 1), std::floor(c.y + hy)));
  return s;
}

void TileSetControl::RequestTiles(MapView& view) {
  Subscribe(view);
  if (view.center() != lastCenter_ || view.zoom() != lastZoom_) dirty_ = true;
  if (!dirty_ && !view.redrawRequested()) return;
  const Slots s = VisibleSlots(view);
  const auto count = WebMercator::TileCount(s.level);
  const TilePoint c = view.CenterTile(s.level);
  struct Cand { TileId id; double d2; };
  std::vector<Cand> own;
  for (int y = s.y0; y <= s.y1; ++y)
    for (int x = s.x0; x <= s.x1; ++x) {
      const int wx = static_cast<int>(((x % count) + count) % count);
      const double dx = x + 0.5 - c.x, dy = y + 0.5 - c.y;
      own.push_back({{s.level, wx, y}, dx * dx + dy * dy});
    }
  std::stable_sort(own.begin(), own.end(), [](const Cand& a, const Cand& b) { return a.d2 < b.d2; });
  wanted_.clear();
  for (const auto& cand : own) wanted_.push_back(cand.id);
  // Parents after the slot's own tiles: they only stand in.
  const int levels = std::clamp(view.parentLevels, 0, s.level);
  for (int k = 1; k <= levels; ++k)
    for (const auto& cand : own) {
      const TileId p{cand.id.zoom - k, cand.id.x >> k, cand.id.y >> k};
      if (std::none_of(wanted_.begin(), wanted_.end(),
                       [&](const TileId& w) { return w.zoom == p.zoom && w.x == p.x && w.y == p.y; }))
        wanted_.push_back(p);
    }
  view.tileManager().SetWanted(wanted_);
  dirty_ = true;  // draw at the end of the frame
}

void TileSetControl::Subscribe(MapView& view) {
  if (subscribedView_.get() == &view) return;
  subscribedView_.Reset(&view);
  tileChangedId_ = view.tileManager().tileChanged.Subscribe([this](MapTile&) { dirty_ = true; });
}

void TileSetControl::Start() {
  if (auto* view = View()) view->SetVisibleHalfExtentPx(texW_ / 2.0, texH_ / 2.0);
}

void TileSetControl::LateUpdate() {
  MapView* view = View();
  if (!view) return;
  const bool redraw = view->ConsumeRedraw();
  if (!dirty_ && !redraw) return;
  Draw(*view);
}

void TileSetControl::Draw(MapView& view) {
  dirty_ = false;
  lastCenter_ = view.center();
  lastZoom_ = view.zoom();
  std::unordered_map<std::uint64_t, Texture2D*> before;
  for (const auto& d : drawn_) before[MapTile::MakeKey(d.zoom, d.x, d.y)] = d.texture.get();
  drawn_.clear();
  const Slots s = VisibleSlots(view);
  const auto count = WebMercator::TileCount(s.level);
  TileManager& tm = view.tileManager();
  const int levels = std::clamp(view.parentLevels, 0, s.level);
  for (int y = s.y0; y <= s.y1; ++y)
    for (int x = s.x0; x <= s.x1; ++x) {
      DrawnTile d;
      d.zoom = s.level;
      d.x = static_cast<int>(((x % count) + count) % count);
      d.y = y;
      for (int k = 0; k <= levels && !d.source; ++k) {
        MapTile* t = tm.Find(s.level - k, d.x >> k, d.y >> k);
        if (!t || t->status() != TileStatus::Loaded || !t->texture()) continue;
        const float part = 1.0f / static_cast<float>(1 << k);
        const int ox = d.x - ((d.x >> k) << k), oy = d.y - ((d.y >> k) << k);
        d.source = t;
        d.texture = t->texture();
        // Texture rows run bottom-up while tile rows run north to south.
        d.uv = {ox * part, 1.0f - (oy + 1) * part, part, part};
      }
      drawn_.push_back(d);
    }
  for (auto& d : drawn_) {
    const auto it = before.find(MapTile::MakeKey(d.zoom, d.x, d.y));
    const Texture2D* old = it == before.end() ? nullptr : it->second;
    if (d.texture && d.texture.get() != old)
      materialTextureChanged.InvokeIsolated("[TileSetControl] materialTextureChanged", d.source, d.texture.get());
  }
}

void TileSetControl::OnDestroy() {
  if (auto* view = subscribedView_.get()) view->tileManager().tileChanged.Unsubscribe(tileChangedId_);
}

}  // namespace engine
