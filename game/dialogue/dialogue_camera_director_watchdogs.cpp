// What repairs a camera left taken: the missed end of a dialogue, an override
// or a switched-off orbit without one, an exception in a sequence; and the
// re-check that moves the camera when something comes to hide the speaker.
#include <cmath>

#include "engine/base/log.h"
#include "engine/mapview/camera_orbit.h"
#include "engine/render/camera.h"
#include "engine/scene/time.h"
#include "game/dialogue/dialogue_camera_director.h"
#include "game/dialogue/dialogue_manager.h"

namespace kemu {
namespace {

constexpr double kEsperaSinAviso = 0.5;      // seconds focused without a dialogue before the end is assumed
constexpr double kIntervaloRevision = 0.75;  // seconds between occlusion re-checks
constexpr float kGiroMinimo = 1;             // degrees a new heading must differ by

bool HayDialogoActivo() {
  const DialogueManager* m = DialogueManager::Instance();
  return m != nullptr && m->IsDialogueActive();
}

}  // namespace

void DialogueCameraDirector::VigilarEstadoColgado() {
  const double ahora = engine::Time::unscaledTime();
  if (HayDialogoActivo() || !focusActive) {
    sinDialogoDesde = -1;
  } else if (sinDialogoDesde < 0) {
    sinDialogoDesde = ahora;
  } else if (ahora - sinDialogoDesde > kEsperaSinAviso) {
    engine::Log::Warning(
        "[DialogueCameraDirector] El dialogo termino sin avisar (OnDialogueEnded no llego): se regresa la camara al "
        "mapa.");
    sinDialogoDesde = -1;
    HandleDialogueEnded(nullptr);
  }
  if (focusActive || secuencia.IsRunning()) return;
  if (cameraOverrideActive) {
    engine::Log::Info("[DialogueCameraDirector] La camara seguia tomada sin dialogo: se regresa al mapa.");
    IniciarSecuencia(SecuenciaRegresar());
  } else if (orbitDisabledByUs) {
    engine::CameraOrbit* orbit = mapCameraOrbit.get();
    engine::Log::Warning("[DialogueCameraDirector] CameraOrbit seguia apagado sin dialogo: se reactiva.");
    SetMapOrbitEnabled(true);
    if (orbit != nullptr) orbit->UpdateCameraPosition();
    hayEstadoNormal = false;
  }
}

void DialogueCameraDirector::SoltarCamaraAlMapa() {
  cameraOverrideActive = false;
  blendSigueAlHablante = false;
  regresoSigueOrbita = false;
  if (!HayDialogoActivo()) {
    liveSpeaker = nullptr;
    focusActive = false;
  }
  SetMapOrbitEnabled(true);
  if (engine::CameraOrbit* orbit = mapCameraOrbit.get(); orbit != nullptr && orbit->enabled())
    orbit->UpdateCameraPosition();
  if (engine::Camera* camara = cam.get(); camara != nullptr && hayEstadoNormal) camara->fieldOfView = normalFieldOfView;
  hayEstadoNormal = false;
}

void DialogueCameraDirector::RevisarOclusion() {
  if (!evitarQueLoTapen || !focusActive || secuencia.IsRunning() || !cameraOverrideActive || !blendSigueAlHablante ||
      !liveSpeaker)
    return;
  const double ahora = engine::Time::unscaledTime();
  if (ahora < proximaRevisionOclusion_) return;
  proximaRevisionOclusion_ = ahora + kIntervaloRevision;
  engine::Transform* hablante = liveSpeaker.get();
  RecolectarOclusores(hablante);
  if (PuntosTapados(hablante, focusRotation) < 1) return;
  const engine::Vector3 euler = focusRotation.eulerAngles();
  const float yaw = ElegirYaw(hablante, euler.x);
  if (std::fabs(engine::DeltaAngle(euler.y, yaw)) <= kGiroMinimo) return;
  IniciarSecuencia(Reencuadrar(yaw, euler.x));
}

}  // namespace kemu
