// The dialogue camera's heading: which renderers can hide the speaker, how
// many sight lines they block, and the yaw that shows the speaker unhidden.
#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "engine/base/ray.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "game/dialogue/cuerpos_visibles.h"
#include "game/dialogue/dialogue_camera_director.h"
#include "game/routes/route_host_character.h"

namespace kemu {
namespace {

constexpr float kRadAGrados = 180.0f / std::numbers::pi_v<float>;

// Where a ray along the segment enters `caja`, no farther than the segment's end.
bool EntraEnTramo(const engine::Bounds& caja, const engine::Ray& rayo, float largo) {
  float d = 0;
  return caja.IntersectRay(rayo, d) && d <= largo;
}

// The same, first turning away at once the boxes that do not even meet the
// segment's own box (most of a crowded map).
bool EntraEnTramo(const engine::Bounds& caja, const engine::Bounds& cajaTramo, const engine::Ray& rayo, float largo) {
  return caja.Intersects(cajaTramo) && EntraEnTramo(caja, rayo, largo);
}

// The segment carried into the renderer's own space against its own box: a
// rotated, thin object does not block through the empty corners of its world box.
bool TapaEnSuEspacio(const engine::Renderer& r, engine::Vector3 desde, engine::Vector3 hasta) {
  const engine::Transform& t = r.transform();
  const engine::Vector3 a = t.InverseTransformPoint(desde);
  const engine::Vector3 tramo = t.InverseTransformPoint(hasta) - a;
  const float largo = tramo.magnitude();
  if (largo < 1e-6f) return false;
  return EntraEnTramo(r.localBounds(), engine::Ray(a, tramo / largo), largo);
}

}  // namespace

float DialogueCameraDirector::YawPreferido(const engine::Transform* speaker) const {
  const bool guiaMiraLaCamara = nubaroAjustesPropios && nubaroGirarHaciaCamara && IsNubaro(speaker);
  engine::Vector3 frente = speaker ? speaker->forward() : engine::Vector3{};
  frente.y = 0;
  if (guiaMiraLaCamara || enfoqueEdificio || frente.sqrMagnitude() < 1e-4f) return normalRotation.eulerAngles().y;
  // The camera in front of the speaker, looking against its forward.
  return std::atan2(-frente.x, -frente.z) * kRadAGrados + configGiro;
}

// Tries the preferred yaw, then steps to either side of it in turn, and last
// the opposite view; the first clear one wins, else the least blocked (the
// earliest on a tie).
float DialogueCameraDirector::ElegirYaw(const engine::Transform* speaker, float pitch) {
  const float preferido = YawPreferido(speaker);
  if (!evitarQueLoTapen) return preferido;
  RecolectarOclusores(speaker);
  if (oclusores.empty()) return preferido;
  const float paso = std::clamp(pasoAnguloGrados, 10.0f, 60.0f);
  const int n = static_cast<int>(std::ceil(180.0f / paso));
  float mejor = preferido;
  int menos = INT_MAX;
  auto probar = [&](float desvio) {
    const float yaw = preferido + desvio;
    const int tapados = PuntosTapados(speaker, engine::Quaternion::Euler(pitch, yaw, 0));
    if (tapados < menos) {
      menos = tapados;
      mejor = yaw;
    }
    return tapados == 0;
  };
  if (probar(0)) return mejor;
  for (int k = 1; k < n; ++k)
    if (probar(static_cast<float>(k) * paso) || probar(-static_cast<float>(k) * paso)) return mejor;
  probar(std::min(static_cast<float>(n) * paso, 180.0f));
  return mejor;
}

void DialogueCameraDirector::RecolectarOclusores(const engine::Transform* speaker) {
  AsegurarJugador();
  oclusores.clear();
  cajasOclusores_.clear();
  frameCajasOclusores_ = engine::Time::frameCount();
  const float h = AltoHablante(speaker);
  const RouteHostCharacter* host = speaker ? RouteHostCharacter::FindOnOrAbove(speaker->gameObject()) : nullptr;
  const engine::Transform* sujeto = host ? &host->transform() : speaker;
  const engine::Transform* guia = Guia();
  const engine::Transform* mapa = MapaRaiz();
  const float altoMin = std::max(0.12f * h, 0.05f);
  const float diagonalMin = std::max(0.35f * h, 0.1f);
  gameObject().engine().ForEachObjectOfType<engine::Renderer>([&](engine::Renderer* r) {
    if (!r->enabled() || !CuerposVisibles::EsCuerpo(*r)) return;
    const engine::Transform& t = r->transform();
    if (&t == mapa || (sujeto && t.IsChildOf(sujeto)) || (guia && t.IsChildOf(guia))) return;
    const engine::Bounds caja = r->bounds();
    const engine::Vector3 size = caja.size();
    if (size.y < altoMin || size.magnitude() < diagonalMin) return;
    oclusores.emplace_back(r);
    cajasOclusores_.push_back({r, caja});
  });
  cajasPersonajes.clear();
  engine::Bounds cuerpoGuia;
  // The guide blocks another speaker's view, with a 15 percent tolerance.
  if (!IsNubaro(speaker) && BoundsVisibles(guia, cuerpoGuia))
    cajasPersonajes.push_back(engine::Bounds::FromCenterExtents(cuerpoGuia.center, cuerpoGuia.extents * 0.85f));
}

int DialogueCameraDirector::PuntosTapados(const engine::Transform* speaker, engine::Quaternion rot) {
  const engine::Vector3 camara = ResolveFocusCameraPosition(speaker, rot);
  const engine::Vector3 c = CentroHablante(speaker);
  float h = AltoHablante(speaker);
  if (h < 0.01f) h = 2 * focusHeightOffset;
  const engine::Vector3 up = engine::Vector3::up();
  const engine::Vector3 objetivos[] = {c, c + up * (0.4f * h), c - up * (0.35f * h), c - up * (0.15f * h)};
  return static_cast<int>(
      std::count_if(std::begin(objetivos), std::end(objetivos),
                    [&](engine::Vector3 objetivo) { return SegmentoTapado(camara, objetivo); }));
}

bool DialogueCameraDirector::SegmentoTapado(engine::Vector3 desde, engine::Vector3 hasta) const {
  const engine::Vector3 tramo = hasta - desde;
  const float largo = tramo.magnitude();
  if (largo < 0.001f) return false;
  const engine::Ray rayo(desde, tramo / largo);
  engine::Bounds cajaTramo = engine::Bounds::FromMinMax(desde, desde);
  cajaTramo.Encapsulate(hasta);
  for (const engine::Bounds& caja : cajasPersonajes)
    if (EntraEnTramo(caja, rayo, largo)) return true;
  const bool mismoFrame = frameCajasOclusores_ == engine::Time::frameCount();
  for (std::size_t i = 0; i < oclusores.size(); ++i) {
    const engine::Renderer* r = oclusores[i].get();
    if (!r) continue;
    const bool guardada = mismoFrame && i < cajasOclusores_.size() && cajasOclusores_[i].renderer == r;
    if (!EntraEnTramo(guardada ? cajasOclusores_[i].caja : r->bounds(), cajaTramo, rayo, largo)) continue;
    if (dynamic_cast<const engine::SkinnedMeshRenderer*>(r) || TapaEnSuEspacio(*r, desde, hasta)) return true;
  }
  return false;
}

}  // namespace kemu
