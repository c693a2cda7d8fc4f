#pragma once
// The sample walk of the main job: stands in for route progress, which is not
// in this build yet. In the map scene it puts the sample route's buildings on
// the map as the route manager will (each at its real location, with its
// model, geo anchor, run-time component, dialogue and host character), lists
// them once the map is ready, has the first building's host say the turn gate
// line in the dialogue box, and walks the route's legs in turn: the guide
// leads from each building to the next and reports each route (its source and
// length), deviations, errors and every arrival.
//
// The route's legs are baked from door to door; the walk shows them as they
// are (the baked street network's own routes are switched off here).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/routes/route_building_instance.h"
#include "game/routes/route_definition.h"

namespace engine {
class Engine;
class Transform;
}  // namespace engine

namespace kemu {

class DialogueManager;
class RouteGuideManager;

class KemuPaseoDeMuestra : public engine::Component {
 public:
  static constexpr const char* RutaDeMuestra = "KeMuRoutes/ruta_monaco_ville";
  static constexpr const char* RaizDeEdificios = "RouteBuildings";
  static constexpr const char* HostChildName = "Host_Estatico";
  // Metres around a host within which the walker has arrived.
  static constexpr float ArriboMetros = 12;

  // Adds the sample route's buildings, a dialogue manager, the route guide and
  // the walk to the scene being built. A route that does not load is logged
  // and the map scene stays without them.
  static void Build(engine::Engine& engine);

  // --- read-outs ---------------------------------------------------------------
  const RouteDefinitionRef& ruta() const { return ruta_; }
  // One slot per building of the route, in order; empty for an empty entry.
  const std::vector<engine::Ref<RouteBuildingInstance>>& edificios() const { return edificios_; }
  // Slot of the building the guide leads to; -1 before the walk starts and after the last.
  int tramoActual() const { return tramo_; }

  // Points of a visit, until the minigames score the buildings.
  static constexpr std::int32_t PuntosPorVisita = 100;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // kemu_paseo_de_muestra_edificios.cpp: the buildings and their hosts.
  static engine::GameObject* CrearEdificio(engine::Engine& engine, engine::Transform& raiz,
                                           const BuildingDefinitionRef& definicion, engine::Component& dueno);
  static void CrearAnfitrion(engine::Engine& engine, engine::GameObject& edificio, const BuildingDefinition& definicion);
  static DialogueManager* CrearCuadroDeDialogo(engine::Engine& engine);

  // kemu_paseo_de_muestra_informe.cpp: what the main job prints.
  void InformarEdificios() const;
  void HablarAnfitrionDeSalida();
  void InformarCuadro() const;

  void Subscribe(RouteGuideManager& guide);
  void EmpezarPaseo(RouteGuideManager& guide);
  void SiguienteTramo(RouteGuideManager& guide);
  void ReportDeviation(RouteGuideManager& guide);
  // The arrival counts as the building's objective: for a signed-in player its
  // points go to the backend, whose total then becomes the score total.
  void AnotarVisita();
  // The next slot after `slot` that holds a building; -1 when none is left.
  int SiguienteEdificio(int slot) const;
  std::string NombreDe(int slot) const;

  RouteDefinitionRef ruta_;
  std::vector<engine::Ref<RouteBuildingInstance>> edificios_;
  engine::Ref<RouteGuideManager> guide_;
  engine::Ref<DialogueManager> dialogos_;
  int tramo_ = -1;
  bool started_ = false;
  bool siguientePendiente_ = false;
  bool offRoute_ = false;
  double inicioTramo_ = 0;  // real time the current leg began
  std::uint64_t calculated_ = 0, reached_ = 0, error_ = 0, lineaCompleta_ = 0;
};

}  // namespace kemu
