#pragma once
// The tile-set mesh control: draws the map view's tiles on a square mesh in
// its object's local x/z plane and converts between geographic and world
// positions (tile_set_projection.h gives the geometry and world scale).
//
// Drawing, headless: drawnTiles() lists, for every tile slot the mesh shows,
// which texture fills it — the slot's own tile, a loaded parent-level tile
// (with the part of it that covers the slot) or nothing (the empty-tile
// colour). The tiles are drawn again, in LateUpdate, when the visible slots
// change, a tile of the manager changes, the mesh is resized or the view asks
// for a redraw; materialTextureChanged is then raised for every slot whose
// texture changed since the last draw.
//
// A steady frame allocates nothing: the wanted list, the drawing and the
// previous drawing live in storage kept from frame to frame, and the
// projection is built only when the view's centre or zoom changed.

#include <memory>
#include <vector>

#include "engine/base/event.h"
#include "engine/base/math.h"
#include "engine/mapview/map_tile.h"
#include "engine/mapview/tile_manager.h"
#include "engine/mapview/tile_set_projection.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {

class MapView;

enum class TileSetDrawingMode { Meshes, Overlay };

struct DrawnTile {
  int zoom = 0, x = 0, y = 0;          // the slot
  MapTile* source = nullptr;           // the tile whose texture fills it; nullptr = empty
  std::shared_ptr<Texture2D> texture;  // the material's main texture
  Rect uv{0, 0, 1, 1};                 // part of the texture that covers the slot
  bool fromParent() const { return source && source->zoom() != zoom; }
};

class TileSetControl : public Component {
 public:
  TileSetDrawingMode drawingMode = TileSetDrawingMode::Meshes;
  bool useMipmaps = true;        // decoded tiles get mip maps; default true
  bool compressTextures = true;  // decoded tiles are compressed to the GPU format; default true

  // The mesh shows textureWidth x textureHeight map pixels over sizeX x sizeZ
  // world units (before the object's scale). Defaults 1024 px over 1024 units.
  void Resize(int textureWidthPx, int textureHeightPx, float sizeX, float sizeZ);
  int textureWidth() const { return texW_; }
  int textureHeight() const { return texH_; }
  float sizeX() const { return sizeX_; }
  float sizeZ() const { return sizeZ_; }

  // Geometry at the view's current centre and zoom.
  TileSetProjection projection() const;
  // Local-space conversions in double precision.
  LocalPoint GeoToLocal(double lon, double lat, double height = 0) const;
  GeoPoint LocalToGeo(LocalPoint local) const;
  // World-space conversions through the object's transform.
  Vector3 GeoToWorld(double lon, double lat, float height = 0) const;
  GeoPoint WorldToGeo(Vector3 world) const;
  // Fractional tile coordinates at `tileZoom` under a world position.
  TilePoint WorldToTile(Vector3 world, double tileZoom) const;

  const std::vector<DrawnTile>& drawnTiles() const { return drawn_; }
  const DrawnTile* DrawnAt(int zoom, int x, int y) const;

  // (tile, material's main texture) for every slot that got a new texture.
  Event<MapTile*, Texture2D*> materialTextureChanged;

  // Called by the map view each frame: hands the wanted tiles to its manager,
  // nearest the centre first, then parents. The list is made again when the
  // slots change or the centre has moved an eighth of a tile since.
  void RequestTiles(MapView& view);

 protected:
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  // The slots of one level the mesh shows; x is not wrapped around the world.
  struct Slots {
    int level = 0;
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    int parentLevels = 0;
    bool operator==(const Slots&) const = default;
    int width() const { return x1 - x0 + 1; }
  };
  struct Candidate {
    TileId id;
    double d2 = 0;  // squared distance to the centre, in tiles
    int order = 0;  // row-major place among the slots: equal distances keep it
  };
  MapView* View() const;
  Slots VisibleSlots(const MapView& view) const;
  void ListWanted(const MapView& view, const Slots& s);
  void AddParents(int levels, const Slots& s);
  void Draw(MapView& view, const Slots& s);
  void RaiseTextureChanges(const Slots& before);
  void Subscribe(MapView& view);

  int texW_ = 1024, texH_ = 1024;
  float sizeX_ = 1024, sizeZ_ = 1024;
  std::vector<DrawnTile> drawn_;
  std::vector<DrawnTile> previous_;  // the drawing before the last one, for texture changes
  Slots drawnSlots_;                 // what drawn_ covers
  std::vector<Candidate> candidates_;
  std::vector<TileId> wanted_;
  std::vector<unsigned char> parentSeen_;
  Ref<MapView> subscribedView_;
  mutable Ref<MapView> view_;
  ListenerId tileChangedId_ = 0;
  bool requestDirty_ = true;  // the wanted list must be made again
  bool drawDirty_ = true;     // the tiles must be drawn again
  GeoPoint requestedCenter_{1e9, 1e9};
  float requestedZoom_ = -1;
  Slots requestedSlots_;  // what the wanted list covers
  TilePoint listCenter_;  // the centre, in tiles of the slots' level, when it was made
  GeoPoint drawnCenter_{1e9, 1e9};
  float drawnZoom_ = -1;
  mutable TileSetProjection projection_;
  mutable bool projectionValid_ = false;
};

}  // namespace engine
