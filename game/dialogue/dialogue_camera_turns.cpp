// The dialogue camera's turns: the speaker faces the camera and turns back;
// the guide looks at another speaker, keeps looking, and turns back.
#include <algorithm>

#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "game/dialogue/dialogue_camera_director.h"
#include "game/routes/route_host_character.h"

namespace kemu {
namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr float kHorizontalMinimo2 = 0.0001f;  // squared length below which there is no heading
constexpr double kIntervaloMirada = 0.4;       // seconds between two checks of the guide's gaze
constexpr float kDesvioMiradaGrados = 8;       // gaze drift past which the guide turns again

Vector3 Horizontal(Vector3 v) { return {v.x, 0, v.z}; }

// The look rotation from `desde` toward `hacia` on the ground plane, or
// false when the two stand (nearly) on the same vertical.
bool MiradaHorizontal(const engine::Transform& desde, const engine::Transform& hacia, Quaternion& mirada) {
  const Vector3 v = Horizontal(hacia.position() - desde.position());
  if (v.sqrMagnitude() < kHorizontalMinimo2) return false;
  mirada = Quaternion::LookRotation(v.normalized(), Vector3::up());
  return true;
}

// The guide's turn, owned by the director (stopped with it).
engine::Routine GirarGuia(DialogueCameraDirector& director, engine::Ref<engine::Transform> guia, Quaternion destino) {
  const Quaternion desde = guia->rotation();
  float t = 0;
  for (;;) {
    t += static_cast<float>(engine::Time::unscaledDeltaTime()) /
         std::max(director.playerRotationDuration, 0.0001f);
    guia->SetRotation(Quaternion::SlerpUnclamped(desde, destino, DialogueCameraDirector::Suave(t)));
    co_await engine::NextFrame{};
    if (!guia || t >= 1) break;
  }
  if (guia) guia->SetRotation(destino);
  director.activePlayerRotation = {};
}

}  // namespace

void DialogueCameraDirector::IniciarGiroHaciaCamara(engine::Transform* speaker, float camYaw) {
  if (!speaker) return;
  engine::Transform* objetivo = speaker;
  RouteHostCharacter* host = nullptr;
  const bool esGuia = AsegurarJugador() && IsNubaro(speaker);
  if (esGuia) {
    objetivo = playerTransform.get();
  } else if ((host = RouteHostCharacter::FindOnOrAbove(speaker->gameObject()))) {
    objetivo = &host->transform();
  }

  if (giroActivo && giroObjetivo.get() != objetivo) TerminarGiroInmediato();
  if (esGuia) {
    activePlayerRotation.Stop();
    // The rotation from before a turn toward an earlier speaker is the one to come back to.
    if (!giroActivo) giroOriginal = hasPlayerOriginalRotation ? playerOriginalRotation : objetivo->rotation();
    hasPlayerOriginalRotation = false;
  } else if (!giroActivo) {
    giroOriginal = objetivo->rotation();
  }

  const Vector3 haciaCamara = Quaternion::Euler(0, camYaw + 180, 0) * Vector3::forward();
  const Vector3 frente = Horizontal(speaker->forward());
  if (frente.sqrMagnitude() < kHorizontalMinimo2) return;
  const float angulo = Vector3::SignedAngle(frente, haciaCamara, Vector3::up());

  giroObjetivo.Reset(objetivo);
  giroHost.Reset(host);
  giroDesde = objetivo->rotation();
  giroHasta = Quaternion::AngleAxis(angulo, Vector3::up()) * giroDesde;
  giroT = 0;
  giroActual = giroDesde;
  giroActivo = true;
  giroRegresando = false;
}

void DialogueCameraDirector::AvanzarRelojDeGiro() {
  if (!giroActivo || giroT >= 1) return;
  giroT = std::min(
      1.0f, giroT + static_cast<float>(engine::Time::unscaledDeltaTime()) / std::max(duracionGiroPersonaje, 0.0001f));
}

void DialogueCameraDirector::AplicarGiroPersonaje() {
  if (!giroActivo) return;
  engine::Transform* objetivo = giroObjetivo.get();
  if (!objetivo) {
    giroActivo = false;
    giroRegresando = false;
    giroHost.Reset();
    return;
  }
  giroActual = Quaternion::SlerpUnclamped(giroDesde, giroHasta, Suave(giroT));
  RouteHostCharacter* host = giroHost.get();
  if (host) {
    // The host places and rotates itself every frame: it takes the turn as its own.
    host->rotacionForzadaMundo = giroActual;
    host->rotacionForzadaActiva = true;
  }
  objetivo->SetRotation(giroActual);
  if (giroRegresando && giroT >= 1) {
    if (host) host->rotacionForzadaActiva = false;
    giroActivo = false;
    giroRegresando = false;
    giroObjetivo.Reset();
    giroHost.Reset();
  }
}

void DialogueCameraDirector::TerminarGiroInmediato() {
  if (RouteHostCharacter* host = giroHost.get()) {
    host->rotacionForzadaActiva = false;
  } else if (engine::Transform* objetivo = giroObjetivo.get()) {
    objetivo->SetRotation(giroOriginal);
  }
  giroActivo = false;
  giroRegresando = false;
  giroObjetivo.Reset();
  giroHost.Reset();
}

void DialogueCameraDirector::IniciarRegresoDeGiro() {
  if (!giroActivo || !giroObjetivo) return;
  giroT = 0;
  giroDesde = giroActual;
  giroHasta = giroOriginal;
  giroRegresando = true;
}

void DialogueCameraDirector::FacePlayerToward(const engine::Transform* speaker) {
  if (!rotatePlayerToSpeaker || !speaker || !AsegurarJugador()) return;
  engine::Transform& guia = *playerTransform;
  Quaternion mirada;
  if (!MiradaHorizontal(guia, *speaker, mirada)) return;
  if (giroActivo && giroObjetivo.get() == &guia) {
    // The guide's own turn (or its turn back) stops where it is; its start is
    // what the guide comes back to after this speaker.
    if (!hasPlayerOriginalRotation) {
      playerOriginalRotation = giroOriginal;
      hasPlayerOriginalRotation = true;
    }
    giroActivo = false;
    giroRegresando = false;
    giroObjetivo.Reset();
    giroHost.Reset();
  }
  if (!hasPlayerOriginalRotation) {
    playerOriginalRotation = guia.rotation();
    hasPlayerOriginalRotation = true;
  }
  StartPlayerRotation(mirada);
}

void DialogueCameraDirector::RestorePlayerRotation() {
  if (!rotatePlayerToSpeaker || !hasPlayerOriginalRotation || !AsegurarJugador()) return;
  StartPlayerRotation(playerOriginalRotation);
  hasPlayerOriginalRotation = false;
}

void DialogueCameraDirector::MantenerMiradaDeNubaro() {
  if (!rotatePlayerToSpeaker || !focusActive) return;
  const engine::Transform* speaker = liveSpeaker.get();
  if (!speaker || IsNubaro(speaker) || !AsegurarJugador() || activePlayerRotation.IsRunning()) return;
  const double ahora = engine::Time::unscaledTime();
  if (ahora < _proximaRevisionMirada) return;
  _proximaRevisionMirada = ahora + kIntervaloMirada;
  Quaternion mirada;
  if (!MiradaHorizontal(*playerTransform, *speaker, mirada)) return;
  if (Quaternion::Angle(playerTransform->rotation(), mirada) > kDesvioMiradaGrados) StartPlayerRotation(mirada);
}

void DialogueCameraDirector::StartPlayerRotation(Quaternion targetRot) {
  activePlayerRotation.Stop();
  activePlayerRotation = {};
  if (!AsegurarJugador()) return;
  activePlayerRotation = StartRoutine(GirarGuia(*this, playerTransform, targetRot));
}

bool DialogueCameraDirector::AsegurarJugador() {
  if (!playerTransform) {
    if (engine::GameObject* jugador = gameObject().engine().FindWithTag("Player")) playerTransform.Reset(&jugador->transform());
  }
  return static_cast<bool>(playerTransform);
}

}  // namespace kemu
