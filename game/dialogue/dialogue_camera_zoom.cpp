// The dialogue camera's zoom: one fixed dialogue zoom (limited for far
// targets), the wait for its tiles, the hold during the dialogue and the
// player's taking of the zoom.
#include <algorithm>
#include <cmath>

#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "game/core/kemu_touch_guard.h"
#include "game/dialogue/dialogue_camera_director.h"
#include "game/map/kemu_tile_texture_optimizer.h"
#include "game/map/rumbal_map_setup.h"

namespace kemu {
namespace {

constexpr float kZoomMasCercano = 20;
// A zoom further than this from the one expected was moved by someone else.
constexpr float kDerivaZoom = 0.02f;
// Zooms near 20 carry a few millionths of float rounding: a drift written as
// exactly 0.02 must not read as more.
constexpr float kRedondeoZoom = 1e-5f;
constexpr int kFramesListosSeguidos = 3;

bool SeAparta(float zoom, float esperado) { return std::fabs(zoom - esperado) > kDerivaZoom + kRedondeoZoom; }

engine::GameObject* MapaDeLaEscena() {
  engine::Engine* e = engine::Engine::CurrentOrNull();
  return e ? e->FindWithTag("Map") : nullptr;
}

engine::MapView* VistaDeLaEscena() {
  engine::GameObject* mapa = MapaDeLaEscena();
  return mapa ? mapa->GetComponent<engine::MapView>() : nullptr;
}

}  // namespace

float DialogueCameraDirector::Suave(float t) { return engine::SmoothStep01(engine::Clamp01(t)); }

float DialogueCameraDirector::LeerZoom() {
  const engine::MapView* vista = VistaDeLaEscena();
  return vista ? vista->zoom() : -1;
}

void DialogueCameraDirector::EscribirZoom(float z) {
  engine::MapView* vista = VistaDeLaEscena();
  if (!vista) return;
  vista->SetZoom(z);
  // What the view kept after its clamping: that value is ours, not the player's.
  ultimoZoomEscrito = vista->zoom();
}

bool DialogueCameraDirector::ElJugadorTomoElZoom() {
  if (KemuTouchGuard::DedosReales() > 0) return true;
  if (ultimoZoomEscrito < 0) return false;
  const float z = LeerZoom();
  return z >= 0 && SeAparta(z, ultimoZoomEscrito);
}

float DialogueCameraDirector::ZoomObjetivo() {
  float z = std::min(zoomDeDialogo, kZoomMasCercano);
  if (!mapSetup) mapSetup.Reset(gameObject().engine().FindObjectOfType<RumbalMapSetup>());
  if (const RumbalMapSetup* setup = mapSetup.get()) z = std::min(z, setup->maxZoom);
  return z;
}

float DialogueCameraDirector::ZoomObjetivoPara(const engine::Transform* objetivo) {
  const float dialogo = ZoomObjetivo();
  const float actual = LeerZoom();
  engine::Vector3 centro;
  float mitad = 0;
  if (actual < 0 || !objetivo || !TryGetMapMesh(centro, mitad)) return dialogo;
  const engine::Vector3 p = objetivo->position();
  const float d = std::hypot(p.x - centro.x, p.z - centro.z);
  if (d < 0.001f || mitad <= 0) return dialogo;
  // Each zoom level doubles distances on the mesh: L keeps the target within
  // the safe share of the drawn half mesh.
  const float limite = actual + std::log2(mitad * fraccionMallaSegura / d);
  return std::max(std::min(dialogo, limite), std::min(actual, dialogo));
}

engine::Routine DialogueCameraDirector::AnimarZoom(float desde, float hasta, bool ignorarJugador) {
  float t = 0;
  for (;;) {
    t += static_cast<float>(engine::Time::unscaledDeltaTime()) / std::max(duracionZoom, 0.0001f);
    if (!ignorarJugador && ElJugadorTomoElZoom()) co_return;
    EscribirZoom(desde + (hasta - desde) * Suave(t));
    co_await engine::NextFrame{};
    if (t >= 1) {
      // A pinch in the very last frame still wins over the final write.
      if (ignorarJugador || !ElJugadorTomoElZoom()) EscribirZoom(hasta);
      co_return;
    }
  }
}

engine::Routine DialogueCameraDirector::EsperarTilesDelNuevoZoom(engine::Transform* speaker) {
  if (esperaTilesTrasZoom <= 0) co_return;
  // The speaker may be destroyed during the wait: hold it weakly.
  const engine::Ref<engine::Transform> hablante(speaker);
  const double inicio = engine::Time::unscaledTime();
  int listos = 0;
  for (;;) {
    if (engine::Time::unscaledTime() - inicio >= esperaTilesTrasZoom || !focusActive) co_return;
    if (!TilesDelEncuadreListos(hablante.get())) {
      listos = 0;
    } else if (++listos >= kFramesListosSeguidos) {
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

bool DialogueCameraDirector::TilesDelEncuadreListos(const engine::Transform* speaker) const {
  try {
    const engine::Transform* raiz = MapaRaiz();
    const engine::GameObject* mapa = raiz ? &raiz->gameObject() : nullptr;
    const engine::MapView* vista = mapa ? mapa->GetComponent<engine::MapView>() : nullptr;
    const engine::TileSetControl* tiles = mapa ? mapa->GetComponent<engine::TileSetControl>() : nullptr;
    if (!vista || !tiles || !speaker) return TilesPendientes() == 0;

    const int nivel = static_cast<int>(std::floor(vista->zoom()));
    const engine::Vector3 p = speaker->position();
    const double paso = std::fabs(tiles->WorldToTile(p + engine::Vector3{10, 0, 0}, nivel).x -
                                  tiles->WorldToTile(p, nivel).x);
    const float ancho = paso <= 1e-6 ? 50.0f : static_cast<float>(10.0 / paso);
    const int r = std::clamp(radioTilesEncuadre, 1, 4);
    const engine::TileManager& manager = vista->tileManager();
    for (int i = -r; i <= r; ++i) {
      for (int j = -r; j <= r; ++j) {
        const engine::TilePoint tp =
            tiles->WorldToTile(p + engine::Vector3{ancho * static_cast<float>(i), 0, ancho * static_cast<float>(j)},
                               nivel);
        const engine::MapTile* tile =
            manager.Find(nivel, static_cast<int>(std::floor(tp.x)), static_cast<int>(std::floor(tp.y)));
        // A failed tile will not come: waiting for it would only hold the camera.
        const bool listo = tile && (tile->status() == engine::TileStatus::Error ||
                                    (tile->status() == engine::TileStatus::Loaded && tile->texture()));
        if (!listo) return false;
      }
    }
    return true;
  } catch (...) {
    return TilesPendientes() == 0;
  }
}

int DialogueCameraDirector::TilesPendientes() {
  int pendientes = 0;
  try {
    pendientes += KemuTileTextureOptimizer::Pendientes();
    if (const engine::MapView* vista = VistaDeLaEscena()) {
      for (const auto& tile : vista->tileManager().tiles())
        if (tile && tile->status() == engine::TileStatus::Loading) ++pendientes;
    }
  } catch (...) {
    // The count reached so far stands.
  }
  return pendientes;
}

void DialogueCameraDirector::MantenerZoomDeDialogo() {
  if (!focusActive || !normalizarZoomEnDialogo || !zoomDialogoListo || zoomObjetivoActivo < 0) return;
  const float z = LeerZoom();
  if (z >= 0 && SeAparta(z, zoomObjetivoActivo)) EscribirZoom(zoomObjetivoActivo);
}

void DialogueCameraDirector::ResetStatics() { ultimoZoomEscrito = -1; }

}  // namespace kemu
