/*
 * Keeps the guide model displaced from the player by a smoothed offset, stepped at most once per
 * frame. Aplicar finds the avatar and pivot, then on a timer or a change of speaker calls Revisar,
 * which picks offsetObjetivo; Seguir eases offsetActual and the yaw towards their targets. Revisar
 * keeps the held spot if it still serves, else prefers the player's own position, else runs a cost
 * search over rings around it. It measures the guide before gathering obstacles, because reach,
 * margins and ring spacing all scale with radioNubaro.
 */
#include "game/map/nubaro_espacio_personal.h"

#include <cmath>
#include <limits>

#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "game/core/scene_singleton.h"
#include "game/dialogue/character_animation_dialogue_connector.h"
#include "game/dialogue/dialogue_camera_director.h"

namespace kemu {

using engine::Vector3;

namespace {

// Compared with squared lengths, so it stands for a length of 0.001 units.
constexpr float kCasiCero = 1e-6f;
constexpr int kDireccionesPorAnillo = 24;  // every 15 degrees

// The first speaking character below `root` (not on it), inactive ones included.
CharacterAnimationDialogueConnector* PrimerHablanteDebajo(const engine::Transform& root) {
  for (const engine::Transform* child : root.children())
    if (auto* c = child->gameObject().GetComponentInChildren<CharacterAnimationDialogueConnector>(true)) return c;
  return nullptr;
}

}  // namespace

NubaroEspacioPersonal* NubaroEspacioPersonal::Instance() { return SceneSingleton<NubaroEspacioPersonal>::Instance(); }

void NubaroEspacioPersonal::Awake() { SceneSingleton<NubaroEspacioPersonal>::Claim(*this, SecondInstance::DestroysItself); }

void NubaroEspacioPersonal::OnEnable() {
  // A second component is on its way out; only the instance steps the guide.
  if (Instance() != this || hook_ != 0) return;
  hook_ = gameObject().engine().AddPhaseHook(engine::FramePhase::BeforeRender, [this] { AlRenderizar(); });
}

void NubaroEspacioPersonal::OnDisable() { Desenganchar(); }

void NubaroEspacioPersonal::OnDestroy() {
  Desenganchar();
  SceneSingleton<NubaroEspacioPersonal>::Release(*this);
}

void NubaroEspacioPersonal::Desenganchar() {
  // OnDisable and OnDestroy both come here; the zeroed id makes a second call harmless and lets
  // OnEnable hook again.
  if (hook_ == 0) return;
  gameObject().engine().RemovePhaseHook(hook_);
  hook_ = 0;
}

bool NubaroEspacioPersonal::Preparar() {
  if (pivote && modelo && player) return true;
  engine::Engine& engine = gameObject().engine();
  engine::GameObject* avatar = engine.FindWithTag("Player");
  if (avatar == nullptr) return false;
  player.Reset(&avatar->transform());
  CharacterAnimationDialogueConnector* guia = PrimerHablanteDebajo(avatar->transform());
  if (guia == nullptr) return false;
  modelo.Reset(&guia->transform());
  engine::Transform* padre = modelo->parent();
  // A pivot is already in place, so it is adopted; wrapping the model again would nest one pivot
  // in another.
  if (padre->gameObject().name() == kNombrePivote) {
    pivote.Reset(padre);
    return true;
  }
  // The pivot is an identity step between the model and its old parent, so the model's unchanged
  // local pose still draws it in the same place.
  engine::GameObject* nuevo = engine.CreateObjectAt(kNombrePivote, padre, modelo->GetSiblingIndex());
  engine::Transform& t = nuevo->transform();
  t.SetLocalPosition({});
  t.SetLocalRotation(engine::Quaternion::identity());
  t.SetLocalScale(Vector3::one());
  modelo->SetParent(&t, false);
  pivote.Reset(&t);
  return true;
}

void NubaroEspacioPersonal::Soltar() {
  // Eased and target values are cleared together, so switching activo back on starts from home and
  // not from a stale spot.
  offsetActual = offsetObjetivo = {};
  yawActual = yawObjetivo = 0;
  if (engine::Transform* t = pivote.get()) {
    t->SetLocalPosition({});
    t->SetLocalRotation(engine::Quaternion::identity());
  }
}

void NubaroEspacioPersonal::Aplicar() {
  // Seguir eases by the frame's delta time, so a second call in one frame would count that time
  // twice.
  const std::int64_t frame = engine::Time::frameCount();
  if (frame == ultimoFrame) return;
  ultimoFrame = frame;
  if (!activo) {
    Soltar();
    return;
  }
  if (!Preparar()) return;

  const DialogueCameraDirector* camara = DialogueCameraDirector::Instance();
  engine::Transform* speaker = camara != nullptr ? camara->HablanteActual() : nullptr;
  // The guide looks at nobody when it speaks itself or the camera frames a building.
  const bool mirar = speaker != nullptr && !speaker->IsChildOf(player.get()) && !camara->enfoqueEdificio;
  // A speaker destroyed since the last look reads as none, yet it is a change.
  const bool cambio = speaker != ultimoHablante.get() || (speaker == nullptr && !ultimoHablanteVacio_);
  const double ahora = engine::Time::unscaledTime();
  if (ahora >= proximaRevision || cambio) {
    proximaRevision = ahora + intervaloRevision;
    ultimoHablante.Reset(speaker);
    ultimoHablanteVacio_ = speaker == nullptr;
    Revisar(mirar ? speaker : nullptr, cambio);
  }
  Seguir(mirar ? speaker : nullptr);
}

void NubaroEspacioPersonal::Seguir(const engine::Transform* speaker) {
  const auto dt = static_cast<float>(engine::Time::unscaledDeltaTime());
  // Exponential easing covers the same share of the gap in a given time at any frame rate. With
  // suavizado 8 and dt 0.02, t is 1 - e^-0.16, about 0.15.
  const float t = engine::Clamp01(1 - std::exp(-suavizado * dt));
  offsetActual = Vector3::Lerp(offsetActual, offsetObjetivo, t);
  if ((offsetActual - offsetObjetivo).sqrMagnitude() < kCasiCero) offsetActual = offsetObjetivo;

  const Vector3 base = player->position();
  yawObjetivo = 0;
  // A guide whose target is home gets yaw 0 and turns back to its own pose; only a displaced one
  // turns to the speaker.
  if (speaker != nullptr && offsetObjetivo.sqrMagnitude() > kCasiCero) {
    Vector3 d = speaker->position() - (base + offsetActual);
    Vector3 f = player->forward();
    d.y = f.y = 0;
    if (d.sqrMagnitude() > kCasiCero && f.sqrMagnitude() > kCasiCero)
      yawObjetivo = Vector3::SignedAngle(f.normalized(), d.normalized(), Vector3::up());
  }
  // DeltaAngle takes the short way round: from 170 to -170 it gives +20, not -340.
  yawActual += engine::DeltaAngle(yawActual, yawObjetivo) * t;

  // The offset is applied in world space, so a turn of the player does not swing the guide around
  // with it.
  pivote->SetPosition(base + offsetActual);
  pivote->SetLocalRotation(engine::Quaternion::AngleAxis(yawActual, Vector3::up()));
}

void NubaroEspacioPersonal::Revisar(const engine::Transform* speaker, bool forced) {
  if (!Preparar()) return;
  MedirNubaro();
  RecolectarObstaculos();
  LeerDireccionCamara();
  const Vector3 p = player->position();
  // With radius 1 and holgura 0.25 the margin is 0.25, so Libre asks for 1.25 units between the
  // guide's centre and an obstacle's edge.
  const float margin = radioNubaro * holgura;
  candidatosExaminados = 0;
  if (!forced && ObjetivoSeMantiene(p, margin, speaker)) return;
  if (Libre(p, margin) && !EnLineaDeVista(p, speaker)) {
    offsetObjetivo = {};
    return;
  }
  BuscarEnAnillos(p, margin, speaker);
}

void NubaroEspacioPersonal::LeerDireccionCamara() {
  Vector3 f = Vector3::forward();
  const DialogueCameraDirector* camara = DialogueCameraDirector::Instance();
  if (camara != nullptr && camara->focusActive) {
    f = camara->focusRotation * Vector3::forward();
  } else if (const engine::Camera* principal = engine::Camera::main()) {
    f = principal->transform().forward();
  }
  // A camera looking straight down leaves no ground direction, so world forward stands in before
  // normalizing.
  f.y = 0;
  if (f.sqrMagnitude() < kCasiCero) f = Vector3::forward();
  camF_ = f.normalized();
  camR_ = Vector3::Cross(Vector3::up(), camF_);
}

// The current spot is kept while it stays clear (with half the margin, so the
// guide does not hop at the edge) and out of sight; a displaced guide still
// goes home when home has become free.
bool NubaroEspacioPersonal::ObjetivoSeMantiene(Vector3 p, float margin, const engine::Transform* speaker) const {
  const Vector3 q = p + offsetObjetivo;
  if (!Libre(q, margin * 0.5f) || EnLineaDeVista(q, speaker)) return false;
  return offsetObjetivo.sqrMagnitude() < kCasiCero || !Libre(p, margin);
}

void NubaroEspacioPersonal::BuscarEnAnillos(Vector3 p, float margin, const engine::Transform* speaker) {
  // The search reaches 3 radii past the largest circle, but at least 4 and at most 14 radii. With
  // radius 1 and a largest circle of 2.5 the limit is 5.5, which is ring 11 at steps of 0.5; the
  // added 0.001 keeps that last ring in despite rounding.
  float exterior = 4 * radioNubaro;
  for (const Circulo& c : circulos) exterior = std::max(exterior, c.r + 3 * radioNubaro);
  exterior = std::min(exterior, 14 * radioNubaro) + 0.001f;
  const float paso = 0.5f * radioNubaro;

  float mejor = std::numeric_limits<float>::max();
  Vector3 elegido{};
  bool hay = false;
  // No ring farther than the best cost can cost less: the ring radius is its floor.
  for (int anillo = 1;; ++anillo) {
    const float rho = paso * static_cast<float>(anillo);
    if (rho > exterior || rho > mejor) break;
    for (int k = 0; k < kDireccionesPorAnillo; ++k) {
      const float a = static_cast<float>(k) * (360.0f / kDireccionesPorAnillo) * engine::kDeg2Rad;
      const Vector3 offset{rho * std::cos(a), 0, rho * std::sin(a)};
      const Vector3 q = p + offset;
      ++candidatosExaminados;
      if (!Libre(q, margin)) continue;
      const float costo = rho + Costo(offset, q, speaker);
      // The strict test leaves ties with the earlier candidate, so the result does not depend on
      // later equals.
      if (costo < mejor) {
        mejor = costo;
        elegido = offset;
        hay = true;
      }
    }
  }
  // When no candidate is free the previous target stays.
  if (hay) offsetObjetivo = elegido;
}

// What a free candidate costs beyond its ring: being in the camera's way, left
// of or behind the speaker as the camera sees it, and moving far from the spot held.
float NubaroEspacioPersonal::Costo(Vector3 offset, Vector3 q, const engine::Transform* speaker) const {
  float costo = 0;
  // Costs are in distance units, so this weight trades against the ring radius: with radius 1, a
  // spot in the line of sight on the ring at 2 costs 8 and loses to a clear one at 7, before the
  // smaller terms.
  if (EnLineaDeVista(q, speaker)) costo += 6 * radioNubaro;
  if (speaker != nullptr) {
    const Vector3 d = q - speaker->position();
    if (Vector3::Dot(camR_, d) < 0) costo += 0.4f * radioNubaro;
    if (Vector3::Dot(camF_, d) > radioNubaro) costo += 0.8f * radioNubaro;
  }
  return costo + 0.05f * Vector3::Distance(offset, offsetObjetivo);
}

bool NubaroEspacioPersonal::EnLineaDeVista(Vector3 q, const engine::Transform* speaker) const {
  if (speaker == nullptr) return false;
  const Vector3 s = speaker->position();
  // Ground distance from q to the line through the speaker along camF_, which extends both ways.
  // With camF_ (0, 0, 1) and q 1.5 to the side it is 1.5, in the way when both radii are 1.
  const float lateral = std::fabs(camF_.z * (q.x - s.x) - camF_.x * (q.z - s.z));
  return lateral < RadioDe(speaker) + radioNubaro;
}

float NubaroEspacioPersonal::RadioDe(const engine::Transform* speaker) const {
  if (speaker != nullptr)
    for (const Circulo& c : circulos)
      if (const engine::Transform* dueno = c.dueno.get(); dueno != nullptr && speaker->IsChildOf(dueno)) return c.r;
  return radioNubaro;
}

}  // namespace kemu
