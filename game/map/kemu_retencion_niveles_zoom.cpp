#include "game/map/kemu_retencion_niveles_zoom.h"

namespace kemu {

KemuRetencionNivelesZoom* KemuRetencionNivelesZoom::Instance() { return nullptr; }
void KemuRetencionNivelesZoom::SoltarTodo() {}
void KemuRetencionNivelesZoom::Suspender(bool suspender) { suspendido_ = suspender; }
bool KemuRetencionNivelesZoom::CercaDeLaVista(const engine::MapTile&, int, double, double) const { return false; }
bool KemuRetencionNivelesZoom::DentroDelRango(const engine::MapTile& tile) const {
  return tile.zoom() >= zoomMin && tile.zoom() <= zoomMax;
}
void KemuRetencionNivelesZoom::Revisar() {}
void KemuRetencionNivelesZoom::Awake() {}
void KemuRetencionNivelesZoom::LateUpdate() {}
void KemuRetencionNivelesZoom::OnDisable() {}
void KemuRetencionNivelesZoom::OnDestroy() {}

}  // namespace kemu
