// The dialogue camera's zoom: one fixed dialogue zoom (limited for far
// targets), the wait for its tiles, the hold during the dialogue and the
// player's taking of the zoom.
#include "game/dialogue/dialogue_camera_director.h"

namespace kemu {

float DialogueCameraDirector::LeerZoom() { return -1; }
void DialogueCameraDirector::EscribirZoom(float) {}
bool DialogueCameraDirector::ElJugadorTomoElZoom() { return false; }
float DialogueCameraDirector::ZoomObjetivo() { return zoomDeDialogo; }
float DialogueCameraDirector::ZoomObjetivoPara(const engine::Transform*) { return ZoomObjetivo(); }
engine::Routine DialogueCameraDirector::AnimarZoom(float, float, bool) { co_return; }
engine::Routine DialogueCameraDirector::EsperarTilesDelNuevoZoom(engine::Transform*) { co_return; }
bool DialogueCameraDirector::TilesDelEncuadreListos(const engine::Transform*) const { return true; }
int DialogueCameraDirector::TilesPendientes() { return 0; }
void DialogueCameraDirector::MantenerZoomDeDialogo() {}
void DialogueCameraDirector::ResetStatics() { ultimoZoomEscrito = -1; }

}  // namespace kemu
