#pragma once
// The guide's personal space. The guide's model (with its speaking-character
// component) is a child of the player's avatar (tagged "Player"); hosts,
// other characters, buildings and billboards can stand where it stands, and
// during a dialogue the guide can hide the speaker from the camera. A few
// times a second this chooses a free spot near the player, clear of
// obstacles and, in a dialogue, out of the camera's line to the speaker, and
// slides the model there (through an inserted pivot "NubaroEspacioPivote"),
// turned towards the speaker. It never moves the player itself.
//
// Aplicar runs once per frame, from the engine's before-render hook or from
// the dialogue camera's own before-render step, whichever comes first.
// Horizontal tests work in the ground plane (x, z).

#include <cstdint>
#include <vector>

#include "engine/base/bounds.h"
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/engine.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"

namespace engine {
class Renderer;
}  // namespace engine

namespace kemu {

class NubaroEspacioPersonal : public engine::Component {
 public:
  static constexpr const char* kNombrePivote = "NubaroEspacioPivote";

  struct Circulo {
    engine::Vector2 c;  // x and z of the character's visual centre
    float r = 0;
    engine::Ref<engine::Transform> dueno;
  };

  static NubaroEspacioPersonal* Instance();

  // --- settings ------------------------------------------------------------------------
  bool activo = true;
  float holgura = 0.25f;  // 0..1 of the guide's radius
  float suavizado = 8;    // per second
  float intervaloRevision = 0.2f;
  bool evitarEdificios = true;
  bool evitarEspectaculares = true;

  // Where the model is drawn relative to the player (the route line starts there).
  engine::Vector3 OffsetVisual() const { return offsetActual; }

  void Aplicar();

  // --- steps (public for tests and the benchmark) -----------------------------------------
  bool Preparar();
  void Soltar();
  void Revisar(const engine::Transform* speaker, bool forced);
  void MedirNubaro();
  void RecolectarObstaculos();
  bool Libre(engine::Vector3 q, float margin) const;
  bool EnLineaDeVista(engine::Vector3 q, const engine::Transform* speaker) const;
  float RadioDe(const engine::Transform* speaker) const;
  void AgregarCajas(const engine::Transform& root);

  // --- run-time state ------------------------------------------------------------------------
  engine::Ref<engine::Transform> player;
  engine::Ref<engine::Transform> modelo;
  engine::Ref<engine::Transform> pivote;
  float radioNubaro = 1;
  float altoNubaro = 2;
  engine::Vector3 offsetActual{};
  engine::Vector3 offsetObjetivo{};
  float yawActual = 0;
  float yawObjetivo = 0;
  double proximaRevision = 0;
  std::int64_t ultimoFrame = -1;
  engine::Ref<engine::Transform> ultimoHablante;
  std::vector<Circulo> circulos;
  std::vector<engine::Ref<engine::Renderer>> cajas;
  // Spots the last re-evaluation's ring search looked at, 0 when it needed none
  // (the search's cost, for tests and the benchmark).
  int candidatosExaminados = 0;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void AlRenderizar() { Aplicar(); }
  void Desenganchar();
  void LeerDireccionCamara();
  bool ObjetivoSeMantiene(engine::Vector3 p, float margin, const engine::Transform* speaker) const;
  void BuscarEnAnillos(engine::Vector3 p, float margin, const engine::Transform* speaker);
  float Costo(engine::Vector3 offset, engine::Vector3 q, const engine::Transform* speaker) const;
  void Seguir(const engine::Transform* speaker);
  void AgregarPersonaje(engine::Transform& personaje);

  engine::PhaseHookId hook_ = 0;
  bool ultimoHablanteVacio_ = true;  // the last re-evaluation saw no speaker
  // The camera's horizontal forward and right, read at each re-evaluation.
  engine::Vector3 camF_{0, 0, 1};
  engine::Vector3 camR_{1, 0, 0};
  // World boxes of `cajas`, taken when they were gathered: a re-evaluation
  // tests hundreds of spots against the same boxes.
  std::vector<engine::Bounds> cajasMundo_;
};

}  // namespace kemu
