/*
 * Chooses the map tiles that cover a rectangular mesh and the texture that fills each slot.
 * RequestTiles turns the view's centre and zoom into a list of wanted tiles for the tile manager;
 * LateUpdate draws from whatever that manager has loaded, falling back on parent tiles. Both work
 * from VisibleSlots, but each keeps its own record of the last centre, zoom and slots to skip
 * frames that change nothing. A tile change reported by the manager only sets drawDirty_, and the
 * drawing itself waits for LateUpdate.
 */
#include "engine/mapview/tile_set_control.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/mapview/map_view.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

// The lookup is repeated while the cached reference yields nothing, so a view added to the object
// later is still found.
MapView* TileSetControl::View() const {
  if (MapView* view = view_.get()) return view;
  MapView* view = gameObject().GetComponent<MapView>();
  view_.Reset(view);
  return view;
}

// The lower bounds keep the later divisions by these sizes away from zero. Both dirty flags are
// set because neither the request nor the drawing compares sizes when it decides to skip.
void TileSetControl::Resize(int textureWidthPx, int textureHeightPx, float sizeX, float sizeZ) {
  texW_ = std::max(1, textureWidthPx);
  texH_ = std::max(1, textureHeightPx);
  sizeX_ = std::max(1e-3f, sizeX);
  sizeZ_ = std::max(1e-3f, sizeZ);
  requestDirty_ = drawDirty_ = true;
  projectionValid_ = false;
  if (auto* view = View()) view->SetVisibleHalfExtentPx(texW_ / 2.0, texH_ / 2.0);
}

TileSetProjection TileSetControl::projection() const {
  const MapView* view = View();
  const GeoPoint c = view ? view->center() : GeoPoint{};
  const double z = view ? view->zoom() : MapView::kAbsoluteMinZoom;
  // Only centre and zoom are compared here; a new size counts because Resize clears
  // projectionValid_.
  if (!projectionValid_ || projection_.center() != c || projection_.zoom() != z) {
    projection_ = TileSetProjection(c, z, texW_, texH_, sizeX_, sizeZ_);
    projectionValid_ = true;
  }
  return projection_;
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

// Here x is the column wrapped into the world. On a mesh wider than the world a tile can fill
// several slots, and the first is returned. The pointer leads into drawn_, so it lasts only until
// the next Draw.
const DrawnTile* TileSetControl::DrawnAt(int zoom, int x, int y) const {
  for (const auto& d : drawn_)
    if (d.zoom == zoom && d.x == x && d.y == y) return &d;
  return nullptr;
}

// Columns are left unwrapped, so x0 may be negative and x1 may pass the last column, while rows
// are cut off at the world's edges. Example: level 3 at zoom 3.5 makes a tile 362 px wide, so a
// 1024 px mesh reaches 1.41 tiles to either side; a centre at x = 4.2 gives columns 2 to 5.
TileSetControl::Slots TileSetControl::VisibleSlots(const MapView& view) const {
  Slots s;
  s.level = std::max(0, view.zoomLevel());
  // A tile of level L spans 256 * 2^(zoom - L) map pixels on the mesh.
  const double tilePx = WebMercator::kTileSizePx * std::exp2(view.zoom() - static_cast<float>(s.level));
  const TilePoint c = view.CenterTile(s.level);
  const double hx = texW_ / 2.0 / tilePx, hy = texH_ / 2.0 / tilePx;
  const auto count = WebMercator::TileCount(s.level);
  s.x0 = static_cast<int>(std::floor(c.x - hx));
  s.x1 = static_cast<int>(std::floor(c.x + hx));
  s.y0 = static_cast<int>(std::max<double>(0, std::floor(c.y - hy)));
  s.y1 = static_cast<int>(std::min<double>(static_cast<double>(count - 1), std::floor(c.y + hy)));
  // Capped at the level itself, so that level - k never falls below 0.
  s.parentLevels = std::clamp(view.parentLevels, 0, s.level);
  return s;
}

namespace {

// The remainder takes the sign of x in C++, hence the second step: Wrap(-1, 8) goes from -1 to 7,
// and Wrap(9, 8) gives 1.
int Wrap(long long x, long long count) { return static_cast<int>(((x % count) + count) % count); }

}  // namespace

void TileSetControl::RequestTiles(MapView& view) {
  Subscribe(view);
  if (view.center() == requestedCenter_ && view.zoom() == requestedZoom_ && !requestDirty_ && !view.redrawRequested())
    return;
  // These follow every move, whereas listCenter_ changes only when a list is made, so small steps
  // add up until they reach the eighth of a tile.
  requestedCenter_ = view.center();
  requestedZoom_ = view.zoom();
  const Slots s = VisibleSlots(view);
  // The same slots, the centre within an eighth of a tile of where the list
  // was made: the order nearest first would hardly change, so it stays.
  const TilePoint c = view.CenterTile(s.level);
  if (!requestDirty_ && !view.redrawRequested() && s == requestedSlots_ && std::abs(c.x - listCenter_.x) < 0.125 &&
      std::abs(c.y - listCenter_.y) < 0.125)
    return;
  requestDirty_ = false;
  requestedSlots_ = s;
  listCenter_ = c;
  ListWanted(view, s);
  AddParents(s.parentLevels, s);
  view.tileManager().SetWanted(wanted_);
}

// The slots' own tiles, nearest the centre first.
void TileSetControl::ListWanted(const MapView& view, const Slots& s) {
  const auto count = WebMercator::TileCount(s.level);
  const TilePoint c = view.CenterTile(s.level);
  candidates_.clear();
  for (int y = s.y0; y <= s.y1; ++y)
    for (int x = s.x0; x <= s.x1; ++x) {
      // Measured to the tile's middle with the unwrapped x, so tiles across the antimeridian still
      // count as near; only the id is wrapped. The list's size before the push is the slot's
      // row-major index, which AddParents later turns back into a column.
      const double dx = x + 0.5 - c.x, dy = y + 0.5 - c.y;
      candidates_.push_back({{s.level, Wrap(x, count), y}, dx * dx + dy * dy, static_cast<int>(candidates_.size())});
    }
  // std::sort is not stable; the index settles equal distances, so the same slots and centre give
  // the same order.
  std::sort(candidates_.begin(), candidates_.end(),
            [](const Candidate& a, const Candidate& b) { return a.d2 != b.d2 ? a.d2 < b.d2 : a.order < b.order; });
  wanted_.clear();
  for (const Candidate& cand : candidates_) wanted_.push_back(cand.id);
}

// Parents after the slots' own tiles, as they only stand in: each level's in
// the order of the first slot they cover, each parent once.
void TileSetControl::AddParents(int levels, const Slots& s) {
  for (int k = 1; k <= levels; ++k) {
    // The shift rounds down for negative columns too: -1 >> 1 is -1, which still lies one parent
    // west of column 0.
    const int px0 = s.x0 >> k, py0 = s.y0 >> k;
    const long long count = WebMercator::TileCount(s.level - k);
    // Wider than the world, columns repeat: one column per parent then.
    const int cols = static_cast<int>(std::min<long long>((s.x1 >> k) - px0 + 1, count));
    const int rows = (s.y1 >> k) - py0 + 1;
    parentSeen_.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
    for (const Candidate& cand : candidates_) {
      // Recovers the unwrapped column: with x0 = -1 and a width of 4, order 5 gives -1 + 1 = 0.
      const int raw = s.x0 + cand.order % s.width();
      // Wrapping matters only when cols was cut to the world's width; columns one world apart then
      // share a mark. Otherwise the difference already lies within 0 to cols - 1.
      const int col = Wrap((raw >> k) - px0, cols);
      const int row = (cand.id.y >> k) - py0;
      unsigned char& seen =
          parentSeen_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(col)];
      if (seen) continue;
      seen = 1;
      wanted_.push_back({cand.id.zoom - k, cand.id.x >> k, cand.id.y >> k});
    }
  }
}
void TileSetControl::Subscribe(MapView& view) {
  if (subscribedView_.get() == &view) return;
  subscribedView_.Reset(&view);
  tileChangedId_ = view.tileManager().tileChanged.Subscribe([this](MapTile&) { drawDirty_ = true; });
}

// Repeats what Resize tells the view, for a mesh left at its default size or resized while no view
// was found.
void TileSetControl::Start() {
  if (auto* view = View()) view->SetVisibleHalfExtentPx(texW_ / 2.0, texH_ / 2.0);
}

void TileSetControl::LateUpdate() {
  MapView* view = View();
  if (!view) return;
  const bool redraw = view->ConsumeRedraw();
  if (!redraw && !drawDirty_ && view->center() == drawnCenter_ && view->zoom() == drawnZoom_) return;
  // Recorded before the slot test, so that a view that comes to rest within the same slots stops
  // at the cheaper test above from then on.
  drawnCenter_ = view->center();
  drawnZoom_ = view->zoom();
  const Slots s = VisibleSlots(*view);
  if (!redraw && !drawDirty_ && s == drawnSlots_) return;  // moved within the same slots
  Draw(*view, s);
}

void TileSetControl::Draw(MapView& view, const Slots& s) {
  // Cleared first: if a materialTextureChanged listener causes a tile change, the flag is set
  // again and the next LateUpdate draws once more.
  drawDirty_ = false;
  // The swap keeps the last drawing for comparison and reuses the storage of the one before it;
  // its slots are copied before drawnSlots_ is overwritten.
  std::swap(drawn_, previous_);
  const Slots before = drawnSlots_;
  drawnSlots_ = s;
  drawn_.clear();
  const auto count = WebMercator::TileCount(s.level);
  TileManager& tm = view.tileManager();
  for (int y = s.y0; y <= s.y1; ++y)
    for (int x = s.x0; x <= s.x1; ++x) {
      DrawnTile& d = drawn_.emplace_back();
      d.zoom = s.level;
      d.x = Wrap(x, count);
      d.y = y;
      // Starts with the slot's own tile and climbs one level at a time, stopping at the first
      // loaded texture. If none is found the slot stays in the list without a source, so that
      // drawn_ keeps one entry per slot.
      for (int k = 0; k <= s.parentLevels && !d.source; ++k) {
        MapTile* t = tm.Find(s.level - k, d.x >> k, d.y >> k);
        if (!t || t->status() != TileStatus::Loaded || !t->texture()) continue;
        const float part = 1.0f / static_cast<float>(1 << k);
        // Example two levels up: tile (13, 6) lies in parent (3, 1) at offset (1, 2), so uv starts
        // at (0.25, 1 - 3 * 0.25 = 0.25) and is 0.25 wide and high.
        const int ox = d.x - ((d.x >> k) << k), oy = d.y - ((d.y >> k) << k);
        d.source = t;
        d.texture = t->texture();
        // Texture rows run bottom-up while tile rows run north to south.
        d.uv = {static_cast<float>(ox) * part, 1.0f - static_cast<float>(oy + 1) * part, part, part};
      }
    }
  RaiseTextureChanges(before);
  previous_.clear();  // the old drawing keeps no texture alive
}

// Compares each slot with the same tile's slot of the drawing before, if
// that drawing showed it (columns compared around the world).
void TileSetControl::RaiseTextureChanges(const Slots& before) {
  const bool sameLevel = before.level == drawnSlots_.level && !previous_.empty();
  const auto count = WebMercator::TileCount(drawnSlots_.level);
  for (const DrawnTile& d : drawn_) {
    if (!d.texture) continue;
    const Texture2D* old = nullptr;
    if (sameLevel && d.y >= before.y0 && d.y <= before.y1) {
      // Counts columns eastward from the old left edge: with x0 = -1 and 8 columns in the world,
      // tile 7 gives 8, wrapped to 0, the first column. previous_ is row-major, so row and column
      // give the index directly.
      const int col = Wrap(static_cast<long long>(d.x) - before.x0, count);
      if (col < before.width()) {
        const auto row = static_cast<std::size_t>(d.y - before.y0);
        old = previous_[row * static_cast<std::size_t>(before.width()) + static_cast<std::size_t>(col)].texture.get();
      }
    }
    if (d.texture.get() != old)
      materialTextureChanged.InvokeIsolated("[TileSetControl] materialTextureChanged", d.source, d.texture.get());
  }
}

// The handler captures this, so the subscription has to end before the control does.
void TileSetControl::OnDestroy() {
  if (auto* view = subscribedView_.get()) view->tileManager().tileChanged.Unsubscribe(tileChangedId_);
}

}  // namespace engine
