/*
 * Pins map tiles with Block and releases them with Unblock, passing the component itself as the
 * holder. LateUpdate paces Revisar, which pins tiles that are in range and near the centre, then
 * SoltarLosQueSalieron releases those that no longer pass the same two tests. Each pin has an
 * entry in retenidos_ until it is released, which lets SoltarTodo undo them all on suspend,
 * disable and destroy. The entries are weak pointers, so the map does not itself keep a tile
 * alive.
 */
#include "game/map/kemu_retencion_niveles_zoom.h"

#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/mapview/tile_manager.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "game/map/rumbal_map_setup.h"

namespace kemu {
namespace {

KemuRetencionNivelesZoom* instancia = nullptr;

constexpr float kIntervaloMinimo = 0.1f;  // s

bool Vigente(engine::TileStatus status) {
  return status != engine::TileStatus::Error && status != engine::TileStatus::Disposed;
}

template <typename T>
T* EnElObjetoOEnLaEscena(const engine::Component& c) {
  if (auto* propio = c.gameObject().GetComponent<T>()) return propio;
  return c.gameObject().engine().FindObjectOfType<T>();
}

}  // namespace

KemuRetencionNivelesZoom* KemuRetencionNivelesZoom::Instance() { return instancia; }

void KemuRetencionNivelesZoom::Awake() {
  instancia = this;
  map_.Reset(EnElObjetoOEnLaEscena<engine::MapView>(*this));
  if (const auto* setup = EnElObjetoOEnLaEscena<RumbalMapSetup>(*this)) {
    // Replaces the range set on the component; a minZoom of 17.5 gives 17.
    zoomMin = static_cast<int>(std::floor(setup->minZoom));
    zoomMax = static_cast<int>(std::floor(setup->maxZoom));
  }
}

void KemuRetencionNivelesZoom::LateUpdate() {
  if (!map_) return;
  const double ahora = engine::Time::unscaledTime();
  if (ahora < proximaRevision_) return;
  // Written so that a NaN interval still means the shortest one.
  proximaRevision_ = ahora + (intervalo >= kIntervaloMinimo ? intervalo : kIntervaloMinimo);
  // The deadline moves on while suspended too, so resuming pins again at the next due revision,
  // not at once.
  if (!suspendido_) Revisar();
}

bool KemuRetencionNivelesZoom::CercaDeLaVista(const engine::MapTile& tile, int zoomActual, double centroTx,
                                              double centroTy) const {
  // Converts the centre to the tile's own level, where each zoom step doubles the coordinates.
  // With the view at zoom 19 and centroTx 1000.5, a level 20 tile is compared with 2001, so radius
  // 6 keeps x 1995 to 2007; a level 18 tile is compared with 500.25, which keeps 495 to 506. Each
  // axis is tested alone, so the area is a square.
  const double escala = std::exp2(tile.zoom() - zoomActual);
  return std::abs(tile.x() - escala * centroTx) <= radioDeRetencion &&
         std::abs(tile.y() - escala * centroTy) <= radioDeRetencion;
}

bool KemuRetencionNivelesZoom::DentroDelRango(const engine::MapTile& tile) const {
  return tile.zoom() >= zoomMin && tile.zoom() <= zoomMax;
}

void KemuRetencionNivelesZoom::Revisar() {
  // Pins made while suspended or disabled would outlive the release that
  // suspending or disabling did.
  auto* view = map_.get();
  if (!view || suspendido_ || !isActiveAndEnabled()) return;
  const auto& tiles = view->tileManager().tiles();
  const int z = view->zoomLevel();
  const engine::TilePoint centro = view->CenterTile(z);
  // Every distance to a non-finite centre fails the radius test, so going on would release all the
  // pins; returning keeps them as they are.
  if (!std::isfinite(centro.x) || !std::isfinite(centro.y)) return;

  for (const auto& tile : tiles) {
    // A tile whose key still has an expired entry is passed over here; the sweep below removes the
    // entry and the next revision pins the tile.
    if (!tile || !tile->isMapTile() || !Vigente(tile->status()) || retenidos_.contains(tile->key())) continue;
    if (!DentroDelRango(*tile) || !CercaDeLaVista(*tile, z, centro.x, centro.y)) continue;
    tile->Block(this);
    retenidos_.emplace(tile->key(), tile);
  }
  SoltarLosQueSalieron(z, centro.x, centro.y);

  if (registrarEnLog && !retenidos_.empty())
    engine::Log::Info("[KemuRetencion] retenidos=" + std::to_string(retenidos_.size()) + " de " +
                      std::to_string(tiles.size()) + " tiles, zoom=" + std::to_string(z) +
                      " rango=" + std::to_string(zoomMin) + "-" + std::to_string(zoomMax));
}

// A retained tile that failed stays pinned while it is near: the tile manager
// retries it, and the zoom step it is kept for still wants it.
void KemuRetencionNivelesZoom::SoltarLosQueSalieron(int z, double centroTx, double centroTy) {
  if (retenidos_.empty()) return;
  // Keys are gathered first and erased afterwards, since erasing inside the range loop would
  // invalidate its iterator.
  aSoltar_.clear();
  for (const auto& [key, debil] : retenidos_) {
    const auto tile = debil.lock();
    if (!tile || tile->status() == engine::TileStatus::Disposed || !DentroDelRango(*tile) ||
        !CercaDeLaVista(*tile, z, centroTx, centroTy))
      aSoltar_.push_back(key);
  }
  for (const std::uint64_t key : aSoltar_) {
    const auto it = retenidos_.find(key);
    if (const auto tile = it->second.lock()) tile->Unblock(this);
    retenidos_.erase(it);
  }
}

void KemuRetencionNivelesZoom::SoltarTodo() {
  for (const auto& [key, debil] : retenidos_)
    if (const auto tile = debil.lock()) tile->Unblock(this);
  retenidos_.clear();
}

void KemuRetencionNivelesZoom::Suspender(bool suspender) {
  if (suspender == suspendido_) return;
  suspendido_ = suspender;
  if (suspendido_) SoltarTodo();
}

void KemuRetencionNivelesZoom::OnDisable() { SoltarTodo(); }

void KemuRetencionNivelesZoom::OnDestroy() {
  SoltarTodo();
  // A newer component may have taken the slot in its Awake, so only the current holder clears it.
  if (instancia == this) instancia = nullptr;
}

}  // namespace kemu
