#pragma once
// Keeps the map's tiles of the allowed zoom levels loaded around the view, so
// that a zoom step finds the other level's tiles still there: twice a second
// it pins, in the map view's tile manager, every tile of levels zoomMin..
// zoomMax within radioDeRetencion tiles (at the tile's own level) of the
// view's centre, and unpins those that left that neighbourhood. A pinned
// tile survives TileManager::UnloadUnusedTiles. The pins exist only while the
// component is enabled; the memory guardian releases them all under hard
// pressure, and the next revision pins again what is near.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/base/recycling_allocator.h"
#include "engine/mapview/map_tile.h"
#include "engine/mapview/map_view.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace kemu {

class KemuRetencionNivelesZoom : public engine::Component {
 public:
  int zoomMin = 18;            // farthest tile level kept; the map set-up's minZoom, floored, when one exists
  int zoomMax = 20;            // nearest tile level kept; the map set-up's maxZoom, floored, when one exists
  int radioDeRetencion = 6;    // radius in tiles, at each tile's own level, around the view's centre
  float intervalo = 0.5f;      // seconds between revisions (at least 0.1)
  bool registrarEnLog = false; // log how many tiles are pinned after each revision

  // The live component (the last one created), or nullptr.
  static KemuRetencionNivelesZoom* Instance();
  int Retenidos() const { return static_cast<int>(retenidos_.size()); }

  // Unpins every retained tile and forgets them.
  void SoltarTodo();
  // Suspends retention (releasing everything) or resumes it; no change when
  // already in that state.
  void Suspender(bool suspender);
  bool suspendido() const { return suspendido_; }

  // Whether `tile` lies within the radius of the view centre (cx, cy), given
  // in tile coordinates at the view's integer zoom `zoomActual`.
  bool CercaDeLaVista(const engine::MapTile& tile, int zoomActual, double centroTx, double centroTy) const;
  bool DentroDelRango(const engine::MapTile& tile) const;

  // One revision now; the component runs one every `intervalo` by itself.
  // Nothing while suspended or disabled: those states hold no pins.
  void Revisar();

  int executionOrder() const override { return 100; }

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // Unpins the retained tiles that are gone, disposed, out of range or no
  // longer near the centre (cx, cy) at view level z.
  void SoltarLosQueSalieron(int z, double centroTx, double centroTy);

  engine::Ref<engine::MapView> map_;
  // Tiles are pinned and released as the view moves: the entries' nodes are
  // recycled, so a walk across the map allocates nothing once warm.
  using MapaDeRetenidos = std::map<std::uint64_t, std::weak_ptr<engine::MapTile>, std::less<std::uint64_t>,
                              engine::RecyclingAllocator<std::pair<const std::uint64_t, std::weak_ptr<engine::MapTile>>>>;
  MapaDeRetenidos retenidos_;
  std::vector<std::uint64_t> aSoltar_;  // reused: a revision allocates nothing once steady
  double proximaRevision_ = 0;          // unscaled s
  bool suspendido_ = false;
};

}  // namespace kemu
