#pragma once
// The dialogue camera of the map scene: every dialogue becomes a close-up of
// whoever speaks. When the dialogue manager starts a dialogue the director
// finds the speaking character (or, for a speaker without a model, the
// building the route guide leads to), brings the map to the dialogue zoom,
// waits for that zoom's tiles, takes the main camera from the map's orbit and
// blends it to a framing of the speaker above the dialogue box; the speaker
// turns to the camera and the guide to the speaker. At the end the camera
// blends back to the orbit, the zoom returns to the player's unless the player
// took it meanwhile, and the orbit gets the camera back. Watchdogs release a
// camera left taken.
//
// One class, four files: dialogue_camera_director.cpp (life cycle, sequences,
// the pose written before every frame, watchdogs), dialogue_camera_framing.cpp
// (measuring the speaker, the unblocked heading, placing the camera above the
// box, the map mesh), dialogue_camera_zoom.cpp (dialogue zoom and tile wait)
// and dialogue_camera_turns.cpp (the speaker's and the guide's turns).
//
// Times are unscaled real seconds; zooms are the map view's fractional levels;
// Euler(p, y, 0) is the rotation of pitch p and yaw y in degrees. Everything
// runs on the main thread.

#include <cstdint>
#include <vector>

#include "engine/base/bounds.h"
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/engine.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "engine/scene/transform.h"
#include "game/dialogue/character_dialogue_so.h"

namespace engine {
class Camera;
class CameraOrbit;
class MeshRenderer;
class Renderer;
class Transform;
}  // namespace engine

namespace kemu {

class DialogueManager;
class RouteHostCharacter;
class RumbalMapSetup;

class DialogueCameraDirector : public engine::Component {
 public:
  // The scene's director, or nullptr.
  static DialogueCameraDirector* Instance();

  // --- settings (set in the scene; code defaults) -------------------------------------
  float focusDistance = 70;          // world units when the speaker cannot be measured
  float focusHeightOffset = 14;      // framed point above the feet when not measured
  float zoomFieldOfView = 42;        // vertical, degrees, during the close-up
  float transitionDuration = 0.65f;  // seconds of each camera blend
  engine::Vector2 speakerViewportAnchor{0.5f, 0.62f};  // x always; y when the box cannot be measured
  bool frameAboveDialoguePanel = true;
  bool autoFitSpeaker = true;
  float speakerHeightFraction = 0.84f;  // 0.2..1
  bool normalizarZoomEnDialogo = true;
  float zoomDeDialogo = 20;
  float duracionZoom = 0.45f;
  bool restaurarZoomAlTerminar = true;
  bool girarPersonajeHaciaCamara = true;
  float duracionGiroPersonaje = 0.35f;
  bool evitarQueLoTapen = true;
  float pasoAnguloGrados = 20;  // 10..60
  float pitchDeDialogo = -1;    // negative: the pitch the map camera had
  bool nubaroAjustesPropios = true;
  float nubaroSpeakerHeightFraction = 0.41f;  // 0.1..1
  bool nubaroGirarHaciaCamara = true;
  bool rotatePlayerToSpeaker = true;
  float playerRotationDuration = 0.35f;
  float esperaTilesTrasZoom = 3;  // 0..6; 0 no wait
  int radioTilesEncuadre = 2;     // 1..4
  float fraccionMallaSegura = 0.55f;  // 0.2..0.95
  float anfitrionAlejamiento = 1.5f;  // 1..4
  float anfitrionGiro = 0;            // -90..90
  float fraccionEdificio = 0.7f;      // 0.2..1
  float distanciaMaxEdificioMetros = 90;
  bool encuadrarParejaConNubaro = true;

  // --- read-outs ------------------------------------------------------------------------
  bool EnDialogo() const { return focusActive; }
  engine::Transform* HablanteActual() const;  // liveSpeaker while focused
  engine::Quaternion RotacionEncuadre() const { return focusRotation; }
  bool EnfocaEdificio() const { return enfoqueEdificio; }
  bool ZoomBloqueadoPorDialogo() const { return focusActive && normalizarZoomEnDialogo; }
  bool ControlaLaCamara() const;  // focused, the override active or a sequence running

  // --- handlers of the dialogue manager ---------------------------------------------
  void HandleDialogueStarted(const CharacterDialogueRef& dialogue);
  void HandleDialogueEnded(const CharacterDialogueRef& dialogue);

  // --- framing geometry (dialogue_camera_framing.cpp) ----------------------------------
  bool IsNubaro(const engine::Transform* speaker) const;
  void MedirHablante(engine::Transform* speaker);
  engine::Vector3 CentroHablante(const engine::Transform* speaker) const;
  float AltoHablante(const engine::Transform* speaker) const;
  float HeightFractionFor(const engine::Transform* speaker) const;
  void LeerConfigCamara(const engine::Transform* speaker);
  // Locks the box top for the current dialogue: the one place that does.
  float PanelTopViewportY();
  float ResolveAnchorY();
  engine::Vector3 ResolveFocusCameraPosition(const engine::Transform* speaker, engine::Quaternion rot);
  engine::Vector3 ComputeFramedCameraPosition(engine::Vector3 focusPoint, float distance, engine::Quaternion rot);
  void AjustarParaPareja(const engine::Transform* speaker, engine::Quaternion rot, engine::Vector3& focusPoint,
                         float& distance) const;
  static bool BoundsVisibles(const engine::Transform* raiz, engine::Bounds& b);
  float ElegirYaw(const engine::Transform* speaker, float pitch);
  void RecolectarOclusores(const engine::Transform* speaker);
  int PuntosTapados(const engine::Transform* speaker, engine::Quaternion rot);
  bool SegmentoTapado(engine::Vector3 desde, engine::Vector3 hasta) const;
  bool TryGetMapMesh(engine::Vector3& centro, float& mitad);

  // --- zoom and tile wait (dialogue_camera_zoom.cpp) -----------------------------------
  static float LeerZoom();
  static void EscribirZoom(float z);
  static bool ElJugadorTomoElZoom();
  float ZoomObjetivo();
  float ZoomObjetivoPara(const engine::Transform* objetivo);
  engine::Routine AnimarZoom(float desde, float hasta, bool ignorarJugador);
  engine::Routine EsperarTilesDelNuevoZoom(engine::Transform* speaker);
  bool TilesDelEncuadreListos(const engine::Transform* speaker) const;
  static int TilesPendientes();
  void MantenerZoomDeDialogo();
  static float UltimoZoomEscrito() { return ultimoZoomEscrito; }
  // First use of the class in a process (a start hook): ultimoZoomEscrito = -1.
  static void ResetStatics();

  // --- turns (dialogue_camera_turns.cpp) -------------------------------------------------
  void IniciarGiroHaciaCamara(engine::Transform* speaker, float camYaw);
  void AplicarGiroPersonaje();
  void TerminarGiroInmediato();
  void IniciarRegresoDeGiro();
  void FacePlayerToward(const engine::Transform* speaker);
  void RestorePlayerRotation();
  void MantenerMiradaDeNubaro();
  void StartPlayerRotation(engine::Quaternion targetRot);
  bool AsegurarJugador();
  void AvanzarRelojDeGiro();  // the turn clock, once per frame
  // Read-outs for the tests and the main job's report.
  bool GiroActivo() const { return giroActivo; }
  bool GiroRegresando() const { return giroRegresando; }
  bool GiroDelJugadorActivo() const { return activePlayerRotation.IsRunning(); }

  // --- sequencing (dialogue_camera_director.cpp) -----------------------------------------
  void ApplyOverrides();  // the pose, before every frame is drawn
  void SetMapOrbitEnabled(bool on);
  float Blend() const { return blend; }
  float ZoomDelJugador() const { return zoomDelJugador; }
  float ZoomObjetivoActivo() const { return zoomObjetivoActivo; }
  bool ZoomDialogoListo() const { return zoomDialogoListo; }
  bool CameraOverrideActive() const { return cameraOverrideActive; }
  // What the last approach decided, for the main job's report: the zoom
  // reached, the seconds the tile wait took (-1 none), the yaw and its
  // blocked sight lines.
  struct UltimoAcercamiento {
    float zoom = -1;
    double esperaTiles = -1;
    float yaw = 0;
    int lineasTapadas = 0;
  };
  const UltimoAcercamiento& ultimoAcercamiento() const { return ultimo_; }

  // --- zoom ---
  // The ease of every zoom, turn and blend: t clamped to 0..1, then t·t·(3 - 2t).
  static float Suave(float t);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // sequencing helpers (dialogue_camera_director.cpp)
  void AplicarReducirMovimiento();
  engine::Transform* ResolveSpeakerTransform(const CharacterDialogueRef& dialogue) const;
  engine::Transform* EdificioActualCercano() const;
  void IniciarSecuencia(engine::Routine raiz);
  engine::Routine SecuenciaAcercar(engine::Transform* speaker);
  engine::Routine SecuenciaRegresar();
  engine::Routine Reencuadrar(float yaw, float pitch);
  engine::Routine BlendHasta(double duracion);
  void SoltarCamaraAlMapa();
  void VigilarEstadoColgado();
  void RevisarOclusion();
  void DetenerSecuencia();
  void BuscarEscena();
  // --- seq ---
  engine::Routine Protegida(engine::Routine raiz, std::uint64_t id);
  // One frame of a blend: advances t by this frame's share of `duracion` and
  // sets `blend`; false once t had reached 1 (blend then 1).
  bool PasoDeBlend(float& t, double duracion);
  void TomarPoseInicialDelBlend();
  void Suscribir();
  void Desuscribir();

 public:
  // --- state (declaration order of the design) ---------------------------------------
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::Transform> camTransform;
  engine::Ref<engine::CameraOrbit> mapCameraOrbit;
  engine::Ref<engine::Transform> mapTransform;
  bool orbitWasEnabled = false;
  bool orbitDisabledByUs = false;
  engine::Ref<engine::Transform> playerTransform;
  engine::Vector3 normalPosition{};
  engine::Quaternion normalRotation = engine::Quaternion::identity();
  float normalFieldOfView = 60;
  float zoomDelJugador = -1;
  float zoomObjetivoActivo = -1;
  bool zoomDialogoListo = false;
  bool hayEstadoNormal = false;
  bool focusActive = false;
  engine::Ref<engine::Transform> liveSpeaker;
  bool speakerMedido = false;
  engine::Vector3 speakerCentroLocal{};
  float speakerAltoLocal = 0;
  float speakerAltoFallback = 0;
  engine::Quaternion focusRotation = engine::Quaternion::identity();
  float lockedPanelTop = -1;
  bool cameraOverrideActive = false;
  engine::Vector3 blendFromPos{};
  engine::Quaternion blendFromRot = engine::Quaternion::identity();
  float blendFromFov = 60;
  engine::Vector3 blendToPos{};
  engine::Quaternion blendToRot = engine::Quaternion::identity();
  float blendToFov = 60;
  float blend = 0;
  bool blendSigueAlHablante = false;
  bool regresoSigueOrbita = false;
  engine::RoutineHandle secuencia;
  engine::Ref<engine::Transform> giroObjetivo;
  engine::Ref<RouteHostCharacter> giroHost;
  engine::Quaternion giroOriginal = engine::Quaternion::identity();
  engine::Quaternion giroDesde = engine::Quaternion::identity();
  engine::Quaternion giroHasta = engine::Quaternion::identity();
  engine::Quaternion giroActual = engine::Quaternion::identity();
  float giroT = 1;
  bool giroActivo = false;
  bool giroRegresando = false;
  engine::Quaternion playerOriginalRotation = engine::Quaternion::identity();
  bool hasPlayerOriginalRotation = false;
  engine::RoutineHandle activePlayerRotation;
  std::vector<engine::Ref<engine::Renderer>> oclusores;
  engine::Ref<RumbalMapSetup> mapSetup;
  engine::Ref<engine::Renderer> mapMeshRenderer;
  bool mapMeshBuscado_ = false;  // found once and remembered
  float configGiro = 0;
  float configInclinacion = -1;
  float configAlejamiento = 1;
  inline static float ultimoZoomEscrito = -1;
  bool enfoqueEdificio = false;
  float ultimoPanelTop = 0.3f;
  std::vector<engine::Bounds> cajasPersonajes;

 private:
  // --- own bookkeeping -------------------------------------------------------------------
  float _baseTransicion = -1, _baseZoomDur = -1, _baseGiroDur = -1, _baseGiroPlayer = -1;
  bool basesCopiadas_ = false;
  std::uint64_t idSecuencia = 0;
  double sinDialogoDesde = -1;
  double proximaRevisionOclusion_ = 0;
  double _proximaRevisionMirada = 0;
  UltimoAcercamiento ultimo_;
  engine::PhaseHookId hook_ = 0;
  engine::Ref<DialogueManager> suscrito_;
  std::uint64_t startedId_ = 0, endedId_ = 0;

  // --- framing ---
  // mapTransform, or the object tagged "Map" before it is found.
  engine::Transform* MapaRaiz() const;
  // playerTransform, or the object tagged "Player" before it is held.
  engine::Transform* Guia() const;
  // cam, or the main camera before it is found.
  engine::Camera* Camara() const;
  float TanMedioCampo() const;  // tan(zoomFieldOfView / 2)
  float AspectoCamara() const;  // at least 0.1
  float YawPreferido(const engine::Transform* speaker) const;
  // The occluders' world boxes as they were gathered, for the sight lines
  // tried in the same frame (nothing moves within it); an entry whose
  // renderer no longer matches is measured again.
  struct CajaOclusor {
    const engine::Renderer* renderer = nullptr;
    engine::Bounds caja;
  };
  std::vector<CajaOclusor> cajasOclusores_;
  std::int64_t frameCajasOclusores_ = -1;
};

}  // namespace kemu
