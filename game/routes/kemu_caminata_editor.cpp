/*
 * Walks a simulated position towards one chosen building and can feed it to the location service
 * as its source. Seleccionar picks the destination and takes the starting point from the GPS
 * service; Update then finds the building's instance, stops if it is near enough, and otherwise
 * takes one step. The step aims at the building or, when the guide leads to that same building, at
 * the next point of its route. Position and route index carry over between frames, and estado
 * tells the outcome of the latest step.
 */
#include "game/routes/kemu_caminata_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/base/log.h"
#include "engine/location/location_service.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "game/map/geo_anchored_building.h"
#include "game/map/gps_location_service.h"
#include "game/routes/route_building_instance.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_manager.h"

namespace kemu {
namespace {

// Metres from (lat, lon) to (tLat, tLon) on the local flat plane: x east, y north.
struct Desplazamiento {
  double x, y;
  double largo() const { return std::hypot(x, y); }
};

// The longitude scale is the cosine at the starting latitude, so this suits short distances only;
// at 60 degrees a degree east counts half a degree north.
Desplazamiento Hacia(double lat, double lon, double tLat, double tLon) {
  const double cosLat = std::cos(lat * std::numbers::pi / 180);
  return {(tLon - lon) * cosLat * KemuCaminataEditor::MetersPerDegLat,
          (tLat - lat) * KemuCaminataEditor::MetersPerDegLat};
}

std::string Metros(float d) {
  char texto[32];
  std::snprintf(texto, sizeof texto, "%.0f", static_cast<double>(d));
  return texto;
}

// Climbs the parents, so a target that is a child of the building counts too; a null target gives
// false.
bool EsDeEdificio(const engine::GameObject* objetivo, const engine::GameObject& edificio) {
  for (const engine::Transform* t = objetivo ? &objetivo->transform() : nullptr; t != nullptr; t = t->parent())
    if (&t->gameObject() == &edificio) return true;
  return false;
}

}  // namespace

void KemuCaminataEditor::Seleccionar(int indice) {
  // Runs before the early return, so the marks are made exclusive even when the active index is
  // chosen again.
  for (std::size_t i = 0; i < destinos.size(); ++i) destinos[i].ir = static_cast<int>(i) == indice;
  if (indice == indiceActivo) return;
  indiceActivo = indice;
  // The cached instance and the route index belong to the previous destination and would mislead
  // the first step of the new one.
  destinoInstancia.Reset();
  segmentoRuta = 0;
  estado = indice == -1 ? "Quieto" : "Buscando edificio...";
  if (indice == -1) return;
  // Without a GPS service the walk keeps its last coordinates.
  if (const GPSLocationService* gps = GPSLocationService::Instance()) {
    lat = gps->Latitude();
    lon = gps->Longitude();
    *posicion_ = {lat, lon, true};
  }
  if (alimentarUbicacion) InstalarFuente();
}

void KemuCaminataEditor::AlEditarDestinos() {
  // A mark other than the active one is taken as the new choice: with 0 active and 2 just marked,
  // 2 wins and Seleccionar unmarks 0. Only when no other is marked can clearing the active mark
  // stop the walk.
  for (std::size_t i = 0; i < destinos.size(); ++i) {
    if (destinos[i].ir && static_cast<int>(i) != indiceActivo) {
      Seleccionar(static_cast<int>(i));
      return;
    }
  }
  const bool activoMarcado = indiceActivo >= 0 && indiceActivo < static_cast<int>(destinos.size()) &&
                             destinos[static_cast<std::size_t>(indiceActivo)].ir;
  if (indiceActivo != -1 && !activoMarcado) Seleccionar(-1);
}

void KemuCaminataEditor::InstalarFuente() {
  // Installs once per component, and not before there is a position to report.
  if (fuenteInstalada_ || !posicion_->valida) return;
  // The service restarts on the new source when it was running on the old one.
  engine::LocationService* antes = engine::LocationService::Current();
  // Must be read before Install puts the new service in place.
  const bool activo = antes != nullptr && antes->status() != engine::LocationServiceStatus::Stopped;
  engine::LocationService& servicio =
      engine::LocationService::Install(gameObject().engine(), std::make_unique<KemuCaminataFuente>(posicion_));
  if (activo) servicio.Start(servicio.startRequest());
  fuenteInstalada_ = true;
  engine::Log::Info("[KemuCaminataEditor] La posicion simulada alimenta el servicio de ubicacion.");
}

void KemuCaminataEditor::Update() {
  if (indiceActivo < 0 || indiceActivo >= static_cast<int>(destinos.size())) return;
  if (GPSLocationService::Instance() == nullptr) {
    estado = "Sin GPSLocationService";
    return;
  }
  if (!routeManager) routeManager = gameObject().engine().FindObjectOfType<RouteManager>();
  if (!routeManager) {
    estado = "Sin RouteManager";
    return;
  }
  if (!BuscarDestino()) return;
  const GeoAnchoredBuilding* ancla = destinoInstancia->Anchor.get();
  if (ancla == nullptr || !ancla->hasTarget) {
    estado = "Edificio sin coordenadas todavia";
    return;
  }
  const float d = routeManager->DistanciaAlEdificioMetros(destinoInstancia.get());
  // A negative distance means it is not known, so it never counts as arrival and the walk goes on.
  if (d >= 0 && d <= detenerseAMetros) {
    estado = "Llego (a " + Metros(d) + " m del borde)";
    return;
  }
  // The anchor is the default target; Objetivo overwrites it only when a usable route exists.
  double tLat = ancla->targetLat, tLon = ancla->targetLon;
  Objetivo(tLat, tLon);
  Caminar(tLat, tLon, d);
}

bool KemuCaminataEditor::BuscarDestino() {
  const BuildingDefinitionRef& edificio = destinos[static_cast<std::size_t>(indiceActivo)].edificio;
  // The cached instance is kept while it still exists and matches the chosen definition; otherwise
  // the scene is searched again, which also covers buildings that appear later.
  if (destinoInstancia && destinoInstancia->Definition == edificio) return true;
  destinoInstancia.Reset();
  gameObject().engine().ForEachObjectOfType<RouteBuildingInstance>([&](RouteBuildingInstance* b) {
    if (!destinoInstancia && b->Definition == edificio) destinoInstancia = b;
  });
  if (!destinoInstancia) estado = "Edificio aun no esta en el mapa";
  return static_cast<bool>(destinoInstancia);
}

void KemuCaminataEditor::Objetivo(double& tLat, double& tLon) {
  if (!seguirRutaDelMapa) return;
  if (!guide) guide = RouteGuideManager::Find();
  if (!guide || !EsDeEdificio(guide->targetBuilding.get(), destinoInstancia->gameObject())) return;
  const auto puntos = guide->RouteGeoPointsReadOnly();
  if (puntos.size() < 2) return;
  segmentoRuta = SiguientePunto(puntos, segmentoRuta, lat, lon);
  tLat = puntos[static_cast<std::size_t>(segmentoRuta)].lat;
  tLon = puntos[static_cast<std::size_t>(segmentoRuta)].lon;
}

int KemuCaminataEditor::SiguientePunto(std::span<const GeoPoint> puntos, int segmento, double lat, double lon) {
  if (puntos.empty()) return 0;
  const int ultimo = static_cast<int>(puntos.size()) - 1;
  // The route may have become shorter since the last frame: index 7 on a route of 3 points becomes
  // 2.
  segmento = std::clamp(segmento, 0, ultimo);
  while (segmento < ultimo) {
    const GeoPoint& p = puntos[static_cast<std::size_t>(segmento)];
    // Skips every consecutive point already within reach, but never the last: from 1, with 1 and 2
    // reached and 3 not, the result is 3.
    if (Hacia(lat, lon, p.lat, p.lon).largo() > kPuntoAlcanzadoMetros) break;
    ++segmento;
  }
  return segmento;
}

void KemuCaminataEditor::Caminar(double tLat, double tLon, float d) {
  const Desplazamiento hacia = Hacia(lat, lon, tLat, tLon);
  const double largo = hacia.largo();
  // Also keeps the division below away from zero.
  if (largo > 0.01) {
    // Capped at 1 so a long frame lands on the target instead of passing it: at 5 m/s, 0.1 s
    // covers 0.5 m, which is 0.05 of a 10 m gap.
    const double fraccion = std::min(1.0, velocidadMetrosPorSegundo * engine::Time::unscaledDeltaTime() / largo);
    lat += (tLat - lat) * fraccion;
    lon += (tLon - lon) * fraccion;
    *posicion_ = {lat, lon, true};
  }
  estado = "Caminando a " + destinos[static_cast<std::size_t>(indiceActivo)].edificio->assetName;
  if (d >= 0) estado += " (" + Metros(d) + " m del borde)";
}

}  // namespace kemu
