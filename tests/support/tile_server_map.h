#pragma once
// A map object with view, tile-set and cache in a fresh test world, pointed
// at a loopback tile server.

#include <memory>
#include <string>

#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_cache.h"
#include "engine/mapview/tile_manager.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/scene/engine.h"
#include "tests/support/test_world.h"
#include "tests/support/tile_server.h"

namespace kemu::test {

struct MapFixture {
  explicit MapFixture(const std::string& urlTemplate, std::string dataPath = {}, int texturePx = 200,
                      int parentLevels = 0)
      : world(TestWorldOptions{dataPath}) {
    obj = world.engine().CreateObject("Map");
    cache = obj->AddComponent<engine::TileCache>();
    cache->SetStorageFolder(world.dataPath() + "/tiles");
    view = obj->AddComponent<engine::MapView>();
    view->providerUrl = urlTemplate;
    view->parentLevels = parentLevels;
    tileSet = obj->AddComponent<engine::TileSetControl>();
    tileSet->compressTextures = false;
    tileSet->Resize(texturePx, texturePx, static_cast<float>(texturePx), static_cast<float>(texturePx));
    view->SetZoom(16);
    CentreOnTile(16, kX, kY);
  }
  // Puts the view's centre in the middle of tile (x, y) at `zoom`.
  void CentreOnTile(int zoom, int x, int y) {
    const engine::GeoPoint g = engine::WebMercator::TileToGeo({x + 0.5, y + 0.5}, zoom);
    view->SetCenter(g.lon, g.lat);
  }
  engine::MapTile* Tile(int z, int x, int y) const { return view->tileManager().Find(z, x, y); }
  bool Loaded(int z, int x, int y) const {
    auto* t = Tile(z, x, y);
    return t && t->status() == engine::TileStatus::Loaded;
  }
  engine::TileStatus StatusOf(int z, int x, int y) const {
    auto* t = Tile(z, x, y);
    return t ? t->status() : engine::TileStatus::Disposed;
  }

  // A tile of Monaco at zoom 16.
  static constexpr int kX = 34118, kY = 23898;

  TestWorld world;
  engine::GameObject* obj = nullptr;
  engine::TileCache* cache = nullptr;
  engine::MapView* view = nullptr;
  engine::TileSetControl* tileSet = nullptr;
};

}  // namespace kemu::test
