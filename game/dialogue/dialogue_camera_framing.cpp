// The dialogue camera's geometry: measuring the speaker, the camera's
// configuration for a host, placing the camera above the dialogue box, the
// guide beside another speaker and the map mesh. The heading search lives in
// dialogue_camera_occlusion.cpp.
#include "game/dialogue/dialogue_camera_director.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "game/dialogue/cuerpos_visibles.h"
#include "game/dialogue/dialogue_toolkit_presenter.h"
#include "game/dialogue/encuadre_dialogo.h"
#include "game/routes/building_definition.h"
#include "game/routes/route_building_instance.h"
#include "game/routes/route_host_character.h"

namespace kemu {
namespace {

// Bounds on the distances computed by the automatic fit and by the widening for the pair. The
// pull-back factor of a host is applied after the first of these clamps.
constexpr float kDistanciaMin = 0.5f;
constexpr float kDistanciaMax = 600;

// |world vertical scale|, or 0 when it is too small to divide by.
float EscalaVertical(const engine::Transform& t) {
  const float sy = std::abs(t.lossyScale().y);
  return sy > 1e-6f ? sy : 0;
}

}  // namespace

// --- who is who ------------------------------------------------------------------------------

bool DialogueCameraDirector::IsNubaro(const engine::Transform* speaker) const {
  const engine::Transform* guia = Guia();
  return speaker && guia && speaker->IsChildOf(guia);
}

engine::Transform* DialogueCameraDirector::MapaRaiz() const {
  if (engine::Transform* t = mapTransform.get()) return t;
  engine::GameObject* mapa = gameObject().engine().FindWithTag("Map");
  return mapa ? &mapa->transform() : nullptr;
}

// A transform found by tag is not stored here, so the search repeats on every call until
// AsegurarJugador fills playerTransform.
engine::Transform* DialogueCameraDirector::Guia() const {
  if (engine::Transform* t = playerTransform.get()) return t;
  engine::GameObject* guia = gameObject().engine().FindWithTag("Player");
  return guia ? &guia->transform() : nullptr;
}

engine::Camera* DialogueCameraDirector::Camara() const {
  if (engine::Camera* c = cam.get()) return c;
  return engine::Camera::main();
}

// Half the view's height at distance 1, taken from zoomFieldOfView and not from the camera's
// current field. At 60 degrees it is about 0.577, so at distance 10 the view is about 11.5 high.
float DialogueCameraDirector::TanMedioCampo() const {
  return std::tan(zoomFieldOfView * 0.5f * std::numbers::pi_v<float> / 180.0f);
}

float DialogueCameraDirector::AspectoCamara() const {
  const engine::Camera* c = Camara();
  return std::max(c ? c->aspect() : 1.0f, 0.1f);
}

// --- the speaker's size --------------------------------------------------------------------

void DialogueCameraDirector::MedirHablante(engine::Transform* speaker) {
  AsegurarJugador();
  engine::Bounds caja;
  const EncuadreDialogo* encuadre = EncuadreDialogo::DeHablante(speaker);
  // Renderers that the speaker's EncuadreDialogo ignores stay out of the box; without that
  // component every body counts.
  const bool hay = speaker && CuerposVisibles::Unir(*speaker, caja, [encuadre](const engine::Renderer& r) {
                     return !encuadre || !encuadre->Ignora(&r);
                   });
  // A missing or nearly flat box leaves the speaker unmeasured: AltoHablante then gives 0, the
  // automatic fit is skipped and focusDistance stands.
  speakerMedido = hay && caja.size().y > 0.01f;
  if (!speakerMedido) return;
  const engine::Vector3 size = caja.size();
  // A wide, low building is framed by its footprint.
  const float alto = enfoqueEdificio ? std::max(size.y, 0.75f * std::max(size.x, size.z)) : size.y;
  speakerCentroLocal = speaker->InverseTransformPoint(caja.center);
  // The height is stored divided by the scale, so AltoHablante can multiply it back after the
  // map's zoom changes. A speaker 2 high at scale 0.5 is stored as 4 and reads 4 once its scale is
  // 1.
  const float sy = EscalaVertical(*speaker);
  speakerAltoLocal = alto / (sy > 0 ? sy : 1);
  // The height in world units, used when the scale is too small to divide by.
  speakerAltoFallback = alto;
}

// The measured middle follows the speaker as it moves and scales with the zoom.
engine::Vector3 DialogueCameraDirector::CentroHablante(const engine::Transform* speaker) const {
  if (!speaker) return {};
  // The stored middle belongs to the live speaker alone; for another transform it would give a
  // wrong point, so that one gets its position raised by focusHeightOffset.
  if (speakerMedido && speaker == liveSpeaker.get()) return speaker->TransformPoint(speakerCentroLocal);
  return speaker->position() + engine::Vector3::up() * focusHeightOffset;
}

// Unlike CentroHablante, this does not compare the transform with liveSpeaker: pass the speaker
// that was measured last. A result of 0 means there is no measurement.
float DialogueCameraDirector::AltoHablante(const engine::Transform* speaker) const {
  if (!speakerMedido) return 0;
  const float sy = speaker ? EscalaVertical(*speaker) : 0;
  return sy > 0 ? speakerAltoLocal * sy : speakerAltoFallback;
}

float DialogueCameraDirector::HeightFractionFor(const engine::Transform* speaker) const {
  // A building's fraction is final: neither the guide's own fraction nor escalaFraccion touches
  // it.
  if (enfoqueEdificio) return fraccionEdificio;
  float fraccion = nubaroAjustesPropios && IsNubaro(speaker) ? nubaroSpeakerHeightFraction : speakerHeightFraction;
  if (const EncuadreDialogo* e = EncuadreDialogo::EnOSobre(speaker); e && e->escalaFraccion > 0)
    fraccion *= e->escalaFraccion;
  return fraccion;
}

// --- a host's camera settings ----------------------------------------------------------------

void DialogueCameraDirector::LeerConfigCamara(const engine::Transform* speaker) {
  // Reset before any early return, so that the settings of an earlier host do not carry over to
  // this speaker. An inclination of -1 means the host sets none.
  configAlejamiento = 1;
  configGiro = 0;
  configInclinacion = -1;
  if (!speaker || enfoqueEdificio || IsNubaro(speaker)) return;
  const RouteHostCharacter* host = RouteHostCharacter::FindOnOrAbove(speaker->gameObject());
  if (!host) return;
  // The general host values come first; the building's definition then replaces them one by one,
  // only where it sets a value.
  configGiro = anfitrionGiro;
  configAlejamiento = anfitrionAlejamiento;
  const engine::GameObject* edificio = host->building.get();
  const RouteBuildingInstance* instancia = edificio ? edificio->GetComponent<RouteBuildingInstance>() : nullptr;
  if (!instancia || !instancia->Definition) return;
  const BuildingDefinition& d = *instancia->Definition;
  // The turn may be negative, hence the absolute value. A turn of zero in the definition reads as
  // unset and leaves anfitrionGiro in force.
  if (std::abs(d.camaraDialogoGiro) > 0.01f) configGiro = d.camaraDialogoGiro;
  if (d.camaraDialogoInclinacion > 0) configInclinacion = d.camaraDialogoInclinacion;
  // Below 1 would cut the character itself.
  if (d.camaraDialogoAlejamiento > 0) configAlejamiento = std::max(1.0f, d.camaraDialogoAlejamiento);
}

// --- the free space above the dialogue box --------------------------------------------------

// The first good reading is held while focused, so the framing does not follow
// the box's own animations.
float DialogueCameraDirector::PanelTopViewportY() {
  // Zero means no box to avoid: the whole height is free and ResolveAnchorY falls back to
  // speakerViewportAnchor.
  if (!frameAboveDialoguePanel) return 0;
  if (lockedPanelTop >= 0) return lockedPanelTop;
  const DialogueToolkitPresenter* box = DialogueToolkitPresenter::Instance();
  float top = 0;
  // A failed or out-of-range reading returns the last good one and locks nothing, so a later call
  // can still take a proper reading.
  if (!box || !box->TryGetPanelTopViewportY(top) || !(top > 0.02f && top < 0.95f)) return ultimoPanelTop;
  if (focusActive) lockedPanelTop = top;
  ultimoPanelTop = top;
  return top;
}

float DialogueCameraDirector::ResolveAnchorY() {
  const float top = PanelTopViewportY();
  // The middle of the strip above the box: a top at 0.3 gives 0.65, while a top at 0.8 gives 0.9,
  // held down to 0.85.
  if (top > 0) return std::clamp(top + (1 - top) * 0.5f, 0.5f, 0.85f);
  return std::clamp(speakerViewportAnchor.y, 0.0f, 1.0f);
}

// --- where the camera stands -----------------------------------------------------------------

engine::Vector3 DialogueCameraDirector::ResolveFocusCameraPosition(const engine::Transform* speaker,
                                                                   engine::Quaternion rot) {
  engine::Vector3 punto = CentroHablante(speaker);
  float distancia = focusDistance;
  const float h = AltoHablante(speaker);
  if (autoFitSpeaker && h > 0.01f) {
    // At least a quarter of the screen counts as free, so a tall box cannot push the camera away
    // without limit.
    const float libre = std::clamp(1 - PanelTopViewportY(), 0.25f, 1.0f);
    const float share = std::max(libre * HeightFractionFor(speaker), 0.05f);
    // The distance at which the height fills its share of the view. With h = 2, a free part of
    // 0.7, a fraction of 0.5 and a 60 degree field, the share is 0.35 and the distance about 4.95.
    distancia = std::clamp(h / std::max(2 * TanMedioCampo() * share, 1e-4f), kDistanciaMin, kDistanciaMax);
  }
  if (!enfoqueEdificio && !IsNubaro(speaker)) {
    if (configAlejamiento > 1.001f) {
      // Pulled back, the point rises so that more of the host's building shows above it.
      distancia *= configAlejamiento;
      punto += engine::Vector3::up() * (h * 0.18f * (configAlejamiento - 1));
    }
    // Runs after the pull-back because it starts from that distance and point, and widens the shot
    // only if the pair still does not fit.
    if (encuadrarParejaConNubaro) AjustarParaPareja(speaker, rot, punto, distancia);
  }
  return ComputeFramedCameraPosition(punto, distancia, rot);
}

engine::Vector3 DialogueCameraDirector::ComputeFramedCameraPosition(engine::Vector3 focusPoint, float distance,
                                                                    engine::Quaternion rot) {
  const float t = TanMedioCampo();
  const float ax = std::clamp(speakerViewportAnchor.x, 0.0f, 1.0f);
  const float ay = ResolveAnchorY();
  const float horizontal = (ax - 0.5f) * 2 * AspectoCamara() * t * distance;
  const float vertical = (ay - 0.5f) * 2 * t * distance;
  return focusPoint - rot * engine::Vector3::forward() * distance - rot * engine::Vector3::right() * horizontal -
         rot * engine::Vector3::up() * vertical;
}

// The guide close beside the speaker: the point moves halfway toward it and the
// shot widens until both fit with a margin.
void DialogueCameraDirector::AjustarParaPareja(const engine::Transform* speaker, engine::Quaternion rot,
                                               engine::Vector3& focusPoint, float& distance) const {
  engine::Bounds guia;
  if (!BoundsVisibles(Guia(), guia)) return;
  const float h = std::max(AltoHablante(speaker), 0.01f);
  engine::Vector3 haciaGuia = guia.center - focusPoint;
  // Nearness is judged on the ground plane: for a speaker 2 high, a guide more than 4.4 away
  // leaves the framing unchanged.
  if (engine::Vector3(haciaGuia.x, 0, haciaGuia.z).magnitude() > 2.2f * h) return;
  const engine::Vector3 derecha = rot * engine::Vector3::right();
  // Only the offset across the view counts; a guide straight in front of or behind the point gives
  // 0 and does not shift it.
  const float s = engine::Vector3::Dot(haciaGuia, derecha);
  focusPoint += derecha * (s * 0.5f);
  // Half the width needed from the new midpoint. With h = 2, guide extents of 0.5 and s = 3, it is
  // 0.6 + 1.5 = 2.1; the 12 percent margin makes it 2.352.
  const float ancho = std::max(0.3f * h, std::max(guia.extents.x, guia.extents.z)) + std::abs(s) * 0.5f;
  const float necesaria = ancho * 1.12f / std::max(TanMedioCampo() * AspectoCamara(), 1e-4f);
  distance = std::clamp(std::max(distance, necesaria), kDistanciaMin, kDistanciaMax);
}

bool DialogueCameraDirector::BoundsVisibles(const engine::Transform* raiz, engine::Bounds& b) {
  // Read the box only when this returns true; a null root gives false.
  return raiz && CuerposVisibles::Unir(*raiz, b, [](const engine::Renderer& r) { return r.enabled(); });
}

// --- the map mesh ----------------------------------------------------------------------------

// Found once and remembered; a map without a mesh yet is looked at again.
bool DialogueCameraDirector::TryGetMapMesh(engine::Vector3& centro, float& mitad) {
  if (!mapMeshRenderer) {
    const engine::Transform* mapa = MapaRaiz();
    if (!mapa) return false;
    mapMeshRenderer.Reset(mapa->gameObject().GetComponentInChildren<engine::MeshRenderer>());
    mapMeshBuscado_ = mapMeshRenderer.isValid();
    if (!mapMeshBuscado_) return false;
  }
  // The renderer is remembered but its bounds are read on each call, so changes in the mesh's size
  // or place are seen.
  const engine::Bounds b = mapMeshRenderer->bounds();
  const engine::Vector3 size = b.size();
  if (size.x < 0.01f || size.z < 0.01f) return false;
  centro = b.center;
  // Half the shorter side, so the distance holds in every direction from the centre: a 100 by 80
  // mesh gives 40. ZoomObjetivoPara measures its safe share against it.
  mitad = 0.5f * std::min(size.x, size.z);
  return true;
}

}  // namespace kemu
