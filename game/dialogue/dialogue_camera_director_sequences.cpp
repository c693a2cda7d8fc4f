// The director's camera sequences: the approach to a speaker, the return to
// the orbit, the re-framing, and the guard every one of them runs under.
#include <cmath>
#include <exception>
#include <string>

#include "engine/base/log.h"
#include "engine/mapview/camera_orbit.h"
#include "engine/render/camera.h"
#include "engine/scene/routine_stack.h"
#include "engine/scene/time.h"
#include "game/dialogue/dialogue_camera_director.h"

namespace kemu {
namespace {

constexpr float kZoomIgual = 0.01f;  // zooms closer than this count as the same

bool ZoomDistinto(float actual, float objetivo) { return actual >= 0 && std::fabs(actual - objetivo) > kZoomIgual; }

}  // namespace

void DialogueCameraDirector::IniciarSecuencia(engine::Routine raiz) {
  ++idSecuencia;
  secuencia = StartRoutine(Protegida(std::move(raiz), idSecuencia));
}

void DialogueCameraDirector::DetenerSecuencia() {
  if (secuencia.IsRunning()) StopRoutine(secuencia);
  secuencia = {};
}

// The sequences run on a stack this routine steps, so that an exception in any
// of them ends here, where the camera can be given back, and not in the
// scheduler. Only the guard of the current id clears the handle: a replaced
// sequence must not clear its successor's.
engine::Routine DialogueCameraDirector::Protegida(engine::Routine raiz, std::uint64_t id) {
  engine::RoutineStack pila(std::move(raiz));
  std::string fallo;
  try {
    while (pila.Step()) co_await engine::NextFrame{};
  } catch (const std::exception& e) {
    fallo = e.what();
    if (fallo.empty()) fallo = "(sin mensaje)";
  } catch (...) {
    fallo = "(excepcion desconocida)";
  }
  if (idSecuencia == id) secuencia = {};
  if (fallo.empty()) co_return;
  engine::Log::Error("[DialogueCameraDirector] " + fallo);
  engine::Log::Warning("[DialogueCameraDirector] Una secuencia de camara fallo: se devuelve la camara al mapa.");
  SoltarCamaraAlMapa();
}

bool DialogueCameraDirector::PasoDeBlend(float& t, double duracion) {
  if (t >= 1) {
    blend = 1;
    return false;
  }
  t += static_cast<float>(engine::Time::unscaledDeltaTime()) / static_cast<float>(std::max(duracion, 0.0001));
  blend = Suave(t);
  return true;
}

void DialogueCameraDirector::TomarPoseInicialDelBlend() {
  blendFromPos = camTransform->position();
  blendFromRot = camTransform->rotation();
  blendFromFov = cam->fieldOfView;
  blend = 0;
}

engine::Routine DialogueCameraDirector::BlendHasta(double duracion) {
  float t = 0;
  while (PasoDeBlend(t, duracion)) co_await engine::NextFrame{};
  secuencia = {};
}

engine::Routine DialogueCameraDirector::SecuenciaAcercar(engine::Transform* speaker) {
  const engine::Ref<engine::Transform> hablante(speaker);
  ultimo_ = {};
  if (normalizarZoomEnDialogo) {
    const float objetivo = ZoomObjetivoPara(speaker);
    zoomObjetivoActivo = objetivo;
    zoomDialogoListo = false;
    const float actual = LeerZoom();
    if (ZoomDistinto(actual, objetivo)) {
      co_await AnimarZoom(actual, objetivo, true);
      co_await engine::NextFrame{};
      const double desde = engine::Time::unscaledTime();
      co_await EsperarTilesDelNuevoZoom(hablante.get());
      ultimo_.esperaTiles = engine::Time::unscaledTime() - desde;
    }
  }
  zoomDialogoListo = true;
  ultimo_.zoom = LeerZoom();
  if (!hablante || !focusActive) co_return;
  MedirHablante(hablante.get());
  LeerConfigCamara(hablante.get());
  float pitch = pitchDeDialogo >= 0 ? pitchDeDialogo : normalRotation.eulerAngles().x;
  if (configInclinacion > 0) pitch = configInclinacion;
  const float yaw = ElegirYaw(hablante.get(), pitch);
  focusRotation = engine::Quaternion::Euler(pitch, yaw, 0);
  ultimo_.yaw = yaw;
  ultimo_.lineasTapadas = PuntosTapados(hablante.get(), focusRotation);
  if (girarPersonajeHaciaCamara && !enfoqueEdificio) IniciarGiroHaciaCamara(hablante.get(), yaw);
  SetMapOrbitEnabled(false);
  TomarPoseInicialDelBlend();
  blendSigueAlHablante = true;
  cameraOverrideActive = true;
  co_await BlendHasta(transitionDuration);
}

engine::Routine DialogueCameraDirector::Reencuadrar(float yaw, float pitch) {
  if (girarPersonajeHaciaCamara && !enfoqueEdificio) IniciarGiroHaciaCamara(liveSpeaker.get(), yaw);
  TomarPoseInicialDelBlend();
  focusRotation = engine::Quaternion::Euler(pitch, yaw, 0);
  co_await BlendHasta(transitionDuration);
}

engine::Routine DialogueCameraDirector::SecuenciaRegresar() {
  IniciarRegresoDeGiro();
  const float zoomInicial = LeerZoom();
  bool restaurando =
      normalizarZoomEnDialogo && restaurarZoomAlTerminar && zoomDelJugador >= 0 && ZoomDistinto(zoomInicial, zoomDelJugador);
  if (cameraOverrideActive) {
    TomarPoseInicialDelBlend();
    blendToPos = normalPosition;
    blendToRot = normalRotation;
    blendToFov = normalFieldOfView;
    blendSigueAlHablante = false;
    regresoSigueOrbita = static_cast<bool>(mapCameraOrbit);
    float t = 0;
    while (PasoDeBlend(t, transitionDuration)) {
      // A pinch during the return is the player's: the zoom stays where it was put.
      if (restaurando && ElJugadorTomoElZoom()) restaurando = false;
      if (restaurando) EscribirZoom(zoomInicial + (zoomDelJugador - zoomInicial) * blend);
      co_await engine::NextFrame{};
    }
    if (restaurando && !ElJugadorTomoElZoom()) EscribirZoom(zoomDelJugador);
    ApplyOverrides();
    cameraOverrideActive = false;
    regresoSigueOrbita = false;
    restaurando = false;
  }
  SetMapOrbitEnabled(true);
  if (engine::CameraOrbit* orbit = mapCameraOrbit.get()) orbit->UpdateCameraPosition();
  // The camera never took over (the dialogue ended during the zoom or the
  // tile wait): the zoom still goes back, giving way to the player.
  if (restaurando && !ElJugadorTomoElZoom() && ZoomDistinto(LeerZoom(), zoomDelJugador))
    co_await AnimarZoom(LeerZoom(), zoomDelJugador, false);
  hayEstadoNormal = false;
  zoomDelJugador = -1;
  secuencia = {};
}

}  // namespace kemu
