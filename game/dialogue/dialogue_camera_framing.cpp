// The dialogue camera's geometry: measuring the speaker, the unblocked
// heading, placing the camera above the dialogue box, the map mesh.
#include "game/dialogue/dialogue_camera_director.h"

namespace kemu {

bool DialogueCameraDirector::IsNubaro(const engine::Transform*) const { return false; }
void DialogueCameraDirector::MedirHablante(engine::Transform*) {}
engine::Vector3 DialogueCameraDirector::CentroHablante(const engine::Transform*) const { return {}; }
float DialogueCameraDirector::AltoHablante(const engine::Transform*) const { return 0; }
float DialogueCameraDirector::HeightFractionFor(const engine::Transform*) const { return speakerHeightFraction; }
void DialogueCameraDirector::LeerConfigCamara(const engine::Transform*) {}
float DialogueCameraDirector::PanelTopViewportY() { return 0; }
float DialogueCameraDirector::ResolveAnchorY() { return speakerViewportAnchor.y; }
engine::Vector3 DialogueCameraDirector::ResolveFocusCameraPosition(const engine::Transform*, engine::Quaternion) {
  return {};
}
engine::Vector3 DialogueCameraDirector::ComputeFramedCameraPosition(engine::Vector3 p, float, engine::Quaternion) {
  return p;
}
void DialogueCameraDirector::AjustarParaPareja(const engine::Transform*, engine::Quaternion, engine::Vector3&,
                                               float&) const {}
bool DialogueCameraDirector::BoundsVisibles(const engine::Transform*, engine::Bounds&) { return false; }
float DialogueCameraDirector::ElegirYaw(const engine::Transform*, float) { return 0; }
void DialogueCameraDirector::RecolectarOclusores(const engine::Transform*) {}
int DialogueCameraDirector::PuntosTapados(const engine::Transform*, engine::Quaternion) { return 0; }
bool DialogueCameraDirector::SegmentoTapado(engine::Vector3, engine::Vector3) const { return false; }
bool DialogueCameraDirector::TryGetMapMesh(engine::Vector3&, float&) { return false; }

}  // namespace kemu
