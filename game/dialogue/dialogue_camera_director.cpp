// The director's life cycle, the dialogue manager's handlers, the orbit switch
// and the pose written before every frame is drawn.
#include "game/dialogue/dialogue_camera_director.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/mapview/camera_orbit.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "game/core/kemu_accessibility.h"
#include "game/core/scene_singleton.h"
#include "game/dialogue/character_animation_dialogue_connector.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/map/geo_anchored_building.h"
#include "game/map/map_input_gate.h"
#include "game/map/nubaro_espacio_personal.h"
#include "game/routes/route_guide_manager.h"

namespace kemu {
namespace {

// Lends the main camera to dialogues and gives it back to the map's orbit. The dialogue manager's
// events save the pose the camera had, set the focus state and start a sequence; the sequence
// advances the blend, and a hook before each render turns that blend into the camera's pose.
// Ending a dialogue clears the focus first and then starts the return sequence. The orbit stays
// off while the camera is taken, and its earlier enabled state is put back afterwards.
constexpr float kDuracionReducida = 0.1f;  // longest animation with reduced motion

}  // namespace

DialogueCameraDirector* DialogueCameraDirector::Instance() { return SceneSingleton<DialogueCameraDirector>::Instance(); }

engine::Transform* DialogueCameraDirector::HablanteActual() const { return focusActive ? liveSpeaker.get() : nullptr; }

// Focus alone is not enough: during the return focusActive is already false while the sequence
// still moves the camera.
bool DialogueCameraDirector::ControlaLaCamara() const {
  return focusActive || cameraOverrideActive || secuencia.IsRunning();
}

// --- life cycle --------------------------------------------------------------------------------

void DialogueCameraDirector::Awake() {
  // A rejected second instance leaves here, before it can replace the probe.
  if (!SceneSingleton<DialogueCameraDirector>::Claim(*this, SecondInstance::DestroysItsObject)) return;
  // Read through Instance, so the gate never reaches a director that is gone.
  MapInputGate::SetFramingProbe([] {
    const DialogueCameraDirector* d = Instance();
    return d != nullptr && d->EnDialogo();
  });
}

void DialogueCameraDirector::OnEnable() {
  hook_ = gameObject().engine().AddPhaseHook(engine::FramePhase::BeforeRender, [this] { ApplyOverrides(); });
}

void DialogueCameraDirector::OnDisable() {
  gameObject().engine().RemovePhaseHook(hook_);
  hook_ = 0;
  // The sequence is stopped before the flags are cleared, so it cannot go on blending; the orbit
  // then returns at once, without a return blend.
  DetenerSecuencia();
  focusActive = false;
  cameraOverrideActive = false;
  SetMapOrbitEnabled(true);
}

void DialogueCameraDirector::Start() {
  BuscarEscena();
  if (!cam) {
    engine::Log::Warning(
        "[DialogueCameraDirector] No hay camara principal (MainCamera) en la escena -- el acercamiento de camara "
        "queda desactivado.");
    // Returning before Suscribir also means that no dialogue event reaches a director without a
    // camera.
    SetEnabled(false);
    return;
  }
  if (NubaroEspacioPersonal::Instance() == nullptr) gameObject().AddComponent<NubaroEspacioPersonal>();
  Suscribir();
}

void DialogueCameraDirector::OnDestroy() {
  Desuscribir();
  // A rejected duplicate is destroyed too, and must not remove the probe of the director that
  // holds the claim. The test therefore comes before Release.
  if (Instance() == this) MapInputGate::SetFramingProbe(nullptr);
  SceneSingleton<DialogueCameraDirector>::Release(*this);
}

void DialogueCameraDirector::BuscarEscena() {
  engine::Engine& e = gameObject().engine();
  cam = engine::Camera::main();
  camTransform = cam ? &cam->transform() : nullptr;
  if (engine::GameObject* map = e.FindWithTag("Map")) {
    mapTransform = &map->transform();
    mapCameraOrbit = map->GetComponent<engine::CameraOrbit>();
  }
  if (engine::GameObject* player = e.FindWithTag("Player")) playerTransform = &player->transform();
}

void DialogueCameraDirector::Suscribir() {
  DialogueManager* m = DialogueManager::Instance();
  if (m == nullptr) {
    engine::Log::Info(
        "[DialogueCameraDirector] DialogueManager no encontrado -- el acercamiento de camara no se activara para esta "
        "escena.");
    return;
  }
  // Remembers the manager subscribed to, so Desuscribir removes the ids from that same object and
  // skips it if it is gone.
  suscrito_ = m;
  startedId_ = m->OnDialogueStarted.Subscribe([this](const CharacterDialogueRef& d) { HandleDialogueStarted(d); });
  endedId_ = m->OnDialogueEnded.Subscribe([this](const CharacterDialogueRef& d) { HandleDialogueEnded(d); });
}

void DialogueCameraDirector::Desuscribir() {
  if (DialogueManager* m = suscrito_.get()) {
    m->OnDialogueStarted.Unsubscribe(startedId_);
    m->OnDialogueEnded.Unsubscribe(endedId_);
  }
  suscrito_ = nullptr;
}

// --- the dialogue manager's handlers -----------------------------------------------------------

void DialogueCameraDirector::HandleDialogueStarted(const CharacterDialogueRef& dialogue) {
  if (!cam) return;
  AplicarReducirMovimiento();
  engine::Transform* speaker = ResolveSpeakerTransform(dialogue);
  enfoqueEdificio = false;
  if (speaker == nullptr) {
    speaker = EdificioActualCercano();
    if (speaker == nullptr) return;  // nothing to frame: the dialogue runs with the map as it is
    enfoqueEdificio = true;
  }
  // A return still running would otherwise keep writing the zoom and, at its end, clear the saved
  // state this dialogue relies on.
  DetenerSecuencia();
  if (!hayEstadoNormal) {
    // A dialogue that starts during a return keeps the pose from before the first one.
    normalPosition = camTransform->position();
    normalRotation = camTransform->rotation();
    normalFieldOfView = cam->fieldOfView;
    zoomDelJugador = LeerZoom();
    hayEstadoNormal = true;
    ultimoZoomEscrito = -1;
  }
  // Focus and speaker are set before the sequence starts, because SecuenciaAcercar gives up after
  // the zoom when focusActive is false.
  focusActive = true;
  liveSpeaker = speaker;
  // Negative means not locked yet, so the box top is measured afresh for this dialogue.
  lockedPanelTop = -1;
  if (!IsNubaro(speaker)) FacePlayerToward(speaker);
  IniciarSecuencia(SecuenciaAcercar(speaker));
}

void DialogueCameraDirector::HandleDialogueEnded(const CharacterDialogueRef&) {
  RestorePlayerRotation();
  // Makes a second end harmless: when the watchdog has already ended the dialogue, a late event
  // starts no second return. hayEstadoNormal stays set until the return finishes.
  if (!focusActive) return;
  liveSpeaker = nullptr;
  focusActive = false;
  lockedPanelTop = -1;
  DetenerSecuencia();
  zoomDialogoListo = false;
  IniciarSecuencia(SecuenciaRegresar());
}

void DialogueCameraDirector::AplicarReducirMovimiento() {
  if (!basesCopiadas_) {
    _baseTransicion = transitionDuration;
    _baseZoomDur = duracionZoom;
    _baseGiroDur = duracionGiroPersonaje;
    _baseGiroPlayer = playerRotationDuration;
    basesCopiadas_ = true;
  }
  const bool reducir = KemuAccessibility::ReducirMovimiento();
  const auto duracion = [reducir](float base) { return reducir ? std::min(base, kDuracionReducida) : base; };
  transitionDuration = duracion(_baseTransicion);
  duracionZoom = duracion(_baseZoomDur);
  duracionGiroPersonaje = duracion(_baseGiroDur);
  playerRotationDuration = duracion(_baseGiroPlayer);
}

engine::Transform* DialogueCameraDirector::ResolveSpeakerTransform(const CharacterDialogueRef& dialogue) const {
  for (auto* c : gameObject().engine().FindObjectsOfType<CharacterAnimationDialogueConnector>()) {
    if (c->isActiveAndEnabled() && c->IsOwnDialogue(dialogue)) return &c->transform();
  }
  return nullptr;
}

// Gives the route's target building only when the player is near it, measured on the ground plane
// so height does not count. Offsets of 30 and 40 units make 50; at 2 units per metre that is 25 m,
// inside the default 90.
engine::Transform* DialogueCameraDirector::EdificioActualCercano() const {
  const auto* guia = gameObject().engine().FindObjectOfType<RouteGuideManager>();
  engine::GameObject* edificio = guia ? guia->targetBuilding.get() : nullptr;
  const engine::Transform* jugador = playerTransform.get();
  if (edificio == nullptr || jugador == nullptr) return nullptr;
  const engine::Vector3 d = edificio->transform().position() - jugador->position();
  const auto* ancla = edificio->GetComponent<GeoAnchoredBuilding>();
  float unidadesPorMetro = ancla ? ancla->UnitsPerMeter() : 1.0f;
  // Written as a negation so that NaN is caught along with zero and negative scales before the
  // division.
  if (!(unidadesPorMetro > 0)) unidadesPorMetro = 1;
  const float metros = std::sqrt(d.x * d.x + d.z * d.z) / unidadesPorMetro;
  return metros <= distanciaMaxEdificioMetros ? &edificio->transform() : nullptr;
}

// --- the orbit and the pose ---------------------------------------------------------------------

void DialogueCameraDirector::SetMapOrbitEnabled(bool on) {
  engine::CameraOrbit* orbit = mapCameraOrbit.get();
  if (orbit == nullptr) return;
  // The orbit's state is recorded only on the first switch-off. A repeated call would otherwise
  // record false, and the orbit would never come back.
  if (!on && !orbitDisabledByUs) {
    orbitWasEnabled = orbit->enabled();
    orbit->SetEnabled(false);
    orbitDisabledByUs = true;
  } else if (on && orbitDisabledByUs) {
    // An orbit someone else had switched off stays off.
    orbit->SetEnabled(orbitWasEnabled);
    orbitDisabledByUs = false;
  }
}

void DialogueCameraDirector::ApplyOverrides() {
  // The turns and the personal space are applied before the early return, so they also work while
  // the orbit holds the camera.
  AplicarGiroPersonaje();
  if (NubaroEspacioPersonal* espacio = NubaroEspacioPersonal::Instance()) espacio->Aplicar();
  engine::Camera* camara = cam.get();
  if (!cameraOverrideActive || camara == nullptr) return;
  engine::Transform& t = camara->transform();
  engine::Vector3 pos = blendToPos;
  engine::Quaternion rot = blendToRot;
  float fov = blendToFov;
  // The target is worked out again every frame, so the camera keeps following a moving speaker
  // even after blend has reached 1.
  if (blendSigueAlHablante && focusActive && liveSpeaker) {
    pos = ResolveFocusCameraPosition(liveSpeaker.get(), focusRotation);
    rot = focusRotation;
    fov = zoomFieldOfView;
  } else if (engine::CameraOrbit* orbit = mapCameraOrbit.get(); regresoSigueOrbita && orbit != nullptr) {
    // The orbit places the camera itself, and that pose is read back as the target. The return
    // thus ends where the orbit is now, not at the pose saved before the dialogue; the field of
    // view still goes to the saved one.
    orbit->UpdateCameraPosition();
    pos = t.position();
    rot = t.rotation();
  }
  t.SetPositionAndRotation(blendFromPos + (pos - blendFromPos) * blend,
                           engine::Quaternion::SlerpUnclamped(blendFromRot, rot, blend));
  // From 60 to 42 degrees, a blend of 0.5 gives 51.
  camara->fieldOfView = blendFromFov + (fov - blendFromFov) * blend;
}

void DialogueCameraDirector::Update() {
  // Runs first because it may end a stuck dialogue; RevisarOclusion then finds the focus cleared
  // and does not replace the return with a re-framing.
  VigilarEstadoColgado();
  MantenerZoomDeDialogo();
  MantenerMiradaDeNubaro();
  AvanzarRelojDeGiro();
  RevisarOclusion();
}

}  // namespace kemu
