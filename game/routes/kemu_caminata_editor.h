#pragma once
// A development aid for the map scene: walks a simulated position towards a
// chosen building of the route, along the route the guide has drawn when
// there is one, and reports its progress in a one-line status ("Caminando a
// ...", "Llego (a 9 m del borde)").
//
// On its own it changes nothing of the game. With `alimentarUbicacion` on (a
// development setting of the map scene, off by default) the first walk puts
// the simulated position behind the device location service, so the avatar,
// the guide and the visits follow it.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/routes/building_definition.h"
#include "game/routes/geo_point.h"
#include "game/routes/kemu_caminata_fuente.h"

namespace kemu {

class RouteBuildingInstance;
class RouteGuideManager;
class RouteManager;

class KemuCaminataEditor : public engine::Component {
 public:
  struct Destino {
    BuildingDefinitionRef edificio;
    bool ir = false;  // walk to this building now
  };
  static constexpr double MetersPerDegLat = 111320;
  static constexpr double kPuntoAlcanzadoMetros = 2;  // a route point this near is passed

  std::vector<Destino> destinos;
  float velocidadMetrosPorSegundo = 5;  // a real walk is about 1.5
  float detenerseAMetros = 12;          // arrival: metres from the footprint's edge
  bool seguirRutaDelMapa = true;
  int indiceActivo = -1;  // -1 none
  std::string estado = "Quieto";
  double lat = 0, lon = 0;  // the simulated position, degrees
  engine::Ref<RouteBuildingInstance> destinoInstancia;
  engine::Ref<RouteManager> routeManager;
  engine::Ref<RouteGuideManager> guide;
  int segmentoRuta = 0;  // the next point of the drawn route to walk to
  bool alimentarUbicacion = false;

  // Makes `indice` the active destination; -1 stops.
  void Seleccionar(int indice);
  // After the destination list was edited: a newly ticked destination is
  // selected (the others' ticks cleared); an untick of the active one stops.
  void AlEditarDestinos();

  // The index of the route point to walk to from (lat, lon), starting at
  // `segmento`: points within kPuntoAlcanzadoMetros are passed, the last never.
  static int SiguientePunto(std::span<const GeoPoint> puntos, int segmento, double lat, double lon);

 protected:
  void Start() override { AlEditarDestinos(); }
  void Update() override;

 private:
  bool BuscarDestino();
  // The point walked to: the building, or the next point of the drawn route.
  void Objetivo(double& tLat, double& tLon);
  void Caminar(double tLat, double tLon, float distancia);
  void InstalarFuente();

  std::shared_ptr<PosicionSimulada> posicion_ = std::make_shared<PosicionSimulada>();
  bool fuenteInstalada_ = false;
};

}  // namespace kemu
